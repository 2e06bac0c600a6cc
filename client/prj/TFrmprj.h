// The evaluation projects of one kind: each with its evaluated objects and
// judges; add, edit, delete (with the project's scores) and search.
#pragma once

#include "list_window.h"

// The window's worker modes.
namespace Tprj_Thread {
using namespace rw::client::ListRequest;
}

class TFrmprj : public rw::client::ListWindow {
    Q_OBJECT
public:
    explicit TFrmprj(QWidget* parent = nullptr);

    void refresh() override;   // reload, no row forced
    void prj_dy();             // reload that selects the saved project again
    void End_prj_asg();        // fills the grid from the four lists

    void ToolButton1Click();   // 增加
    void ToolButton2Click();   // 修改
    void ToolButton3Click();   // 删除
    void ToolButton4Click();   // 刷新
    void ToolButton5Click();   // 查询

    static constexpr int kTemplateColumn = 3;
    static constexpr int kIdColumn = 4;

protected:
    void FormShow() override;
    void setColumnWidths() override;

private:
    void load();
};
