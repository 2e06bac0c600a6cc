// The evaluation templates of one kind ("1" job evaluation, "2" competency
// assessment): each with the dimensions and elements it covers; add, edit,
// delete and search.
#pragma once

#include "list_window.h"

// The window's worker modes.
namespace Ttpl_Thread {
using namespace rw::client::ListRequest;
}

class TFrm_gw_emp_tpl : public rw::client::ListWindow {
    Q_OBJECT
public:
    explicit TFrm_gw_emp_tpl(QWidget* parent = nullptr);

    void refresh() override;    // reloads both lists and fills the grid
    void End_tpl_asg();         // fills the grid from tpl_list and tpl_item_list

    void ToolButton1Click();    // 增加
    void ToolButton2Click();    // 修改
    void ToolButton3Click();    // 删除
    void ToolButton4Click();    // 刷新
    void ToolButton5Click();    // 查询

protected:
    void FormShow() override;
    void setColumnWidths() override;
};
