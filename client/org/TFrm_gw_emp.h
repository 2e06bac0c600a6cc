// The post list (mode "1") and the staff list (mode "2") of the
// organisation: browse, add, edit, delete, search, import and export.
#pragma once

#include "list_window.h"

#include <QList>
#include <QStringList>

#include <utility>

// The list window's worker modes.
namespace Tgw_Thread {
using namespace rw::client::ListRequest;
inline constexpr int Purge = Tidy;
}

class TFrm_gw_emp : public rw::client::ListWindow {
    Q_OBJECT
public:
    explicit TFrm_gw_emp(QWidget* parent = nullptr);

    QString mode() const { return kind(); } // "1" posts, "2" staff

    void refresh() override;    // "刷新": full reload, no row forced
    // A reload that selects this grid row again (after its record was edited).
    void reloadSelecting(int row);
    // Fills the grid with records of the mode (7 strings a post, 9 a
    // person), as a load or a search answered them.
    void showRecords(const QStringList& records);

    void addRecord(); // 增加
    void editSelected(); // 修改
    void deleteSelected(); // 删除
    void reload(); // 刷新
    void searchRecords(); // 查询
    void importRecords(); // 导入
    void exportRecords(); // 导出

protected:
    void FormShow() override;
    void setColumnWidths() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    int idColumn() const;
    // Says which records stayed because projects use them: (id, projects).
    void namesRecordsInUse(const QList<std::pair<QString, QStringList>>& kept);

    int m_reselectRow = -1; // the grid row to select again after a reload; -1 for none
};
