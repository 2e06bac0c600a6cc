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
    void gw_dy();               // reload that selects gw_row again
    void End_Fillasg();         // fills the grid from gw_list

    void ToolButton1Click();    // 增加
    void ToolButton2Click();    // 修改
    void ToolButton3Click();    // 删除
    void ToolButton4Click();    // 刷新
    void ToolButton5Click();    // 查询
    void ToolButton6Click();    // 导入
    void ToolButton7Click();    // 导出

protected:
    void FormShow() override;
    void setColumnWidths() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    int idColumn() const;
    // Says which records stayed because projects use them: (id, projects).
    void namesRecordsInUse(const QList<std::pair<QString, QStringList>>& kept);
};
