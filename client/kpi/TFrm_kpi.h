// An indicator library (kind "1" post evaluation, "2" competency): browse,
// add, edit, delete, search, import and export its levels.
#pragma once

#include "list_window.h"

// The window's worker modes.
namespace Tkpi_Thread {
using namespace rw::client::ListRequest;
}

class TFrm_kpi : public rw::client::ListWindow {
    Q_OBJECT
public:
    explicit TFrm_kpi(QWidget* parent = nullptr);

    void refresh() override;    // "刷新": full reload, no row forced
    // A reload that selects this indicator again (after it was edited).
    void reloadSelecting(const QString& id);
    // Fills the grid with records of the kind (8 or 9 strings each), as a
    // load or a search answered them.
    void showIndicators(const QStringList& records);

    void addIndicator(); // 增加
    void editSelected(); // 修改
    void deleteSelected(); // 删除
    void reload(); // 刷新
    void searchIndicators(); // 查询
    void importIndicators(); // 导入
    void exportIndicators(); // 导出

    int idColumn() const;       // 6 for kind "1", 7 for kind "2"

protected:
    void FormShow() override;
    void setColumnWidths() override;

private:
    void load();
    int rowHeightFor(int row) const;
    QString m_reselectId; // the indicator to select again after a reload; empty for none
};
