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
    void zb_dy();               // reload that selects the edited indicator again
    void End_kpi_asg();         // fills the grid from kpi_list

    void ToolButton1Click();    // 增加
    void ToolButton2Click();    // 修改
    void ToolButton3Click();    // 删除
    void ToolButton4Click();    // 刷新
    void ToolButton5Click();    // 查询
    void ToolButton6Click();    // 导入
    void ToolButton7Click();    // 导出

    int idColumn() const;       // 6 for kind "1", 7 for kind "2"

protected:
    void FormShow() override;
    void setColumnWidths() override;

private:
    void load();
    int rowHeightFor(int row) const;
};
