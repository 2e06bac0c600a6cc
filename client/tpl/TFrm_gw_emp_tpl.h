// The evaluation templates of one kind ("1" job evaluation, "2" competency
// assessment): each with the dimensions and elements it covers; add, edit,
// delete and search.
#pragma once

#include "list_window.h"

#include <QStringList>

// The window's worker modes.
namespace Ttpl_Thread {
using namespace rw::client::ListRequest;
}

// What the template list shows, as one load or search answered it.
struct TemplateLists {
    QStringList templates; // name, id
    QStringList items;     // item records of the kind's templates (TemplateRows::kItemStride each)

    // The templates of the kind whose name holds the text (all for an
    // empty one), with the items of all the kind's templates.
    static TemplateLists load(const QString& name, const QString& kind);
};

class TFrm_gw_emp_tpl : public rw::client::ListWindow {
    Q_OBJECT
public:
    explicit TFrm_gw_emp_tpl(QWidget* parent = nullptr);

    void refresh() override;    // reloads both lists and fills the grid
    void showTemplates(const TemplateLists& lists);

    void addTemplate(); // 增加
    void editSelected(); // 修改
    void deleteSelected(); // 删除
    void reload(); // 刷新
    void searchTemplates(); // 查询

protected:
    void FormShow() override;
    void setColumnWidths() override;
};
