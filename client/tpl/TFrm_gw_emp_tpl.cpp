/*
 * Lists the templates of the window's kind, with the dimensions and elements each covers, and
 * opens the add, edit and search dialogs over it. refresh starts a background load into a shared
 * TemplateLists and hands the result to showTemplates when it completes. The search dialog calls
 * showTemplates with its own narrowed lists. Each template's id sits in the zero-width column 3,
 * and idOfRow reads it there for editing, for deleting and for matching item records to rows.
 */
#include "TFrm_gw_emp_tpl.h"

#include "Itpl.h"
#include "Public_s.h"
#include "TFrm_add_tpl.h"
#include "TFrm_s_tpl.h"
#include "grid.h"
#include "messages.h"
#include "template_rows.h"

#include <QHash>
#include <QLineEdit>

#include <atomic>
#include <memory>

namespace {
// Each template's id is kept in this column, which setColumnWidths gives a width of 0.
constexpr int kIdColumn = 3;
// The width the dimension and element texts are measured in.
constexpr int kTextWidth = 300;
} // namespace

TFrm_gw_emp_tpl::TFrm_gw_emp_tpl(QWidget* parent) : ListWindow(QStringLiteral("Frm_gw_emp_tpl"), parent)
{
    addCommands({
        {QStringLiteral("增加"), [this] { addTemplate(); }},
        {QStringLiteral("修改"), [this] { editSelected(); }},
        {QStringLiteral("删除"), [this] { deleteSelected(); }},
        {QStringLiteral("刷新"), [this] { reload(); }},
        {QStringLiteral("查询"), [this] { searchTemplates(); }},
    });
    connect(asg, &QTableWidget::cellDoubleClicked, this, [this] { editSelected(); });
}

TemplateLists TemplateLists::load(const QString& name, const QString& kind)
{
    // Only the templates are narrowed by name. The items are always fetched with an empty name, so
    // they cover every template of the kind, and showTemplates picks out the ones belonging to the
    // rows shown.
    return {Itpl::Get_tpl_Bydata(name, kind), Itpl::Get_tpl_Bydata1(QString(), kind)};
}

void TFrm_gw_emp_tpl::FormShow()
{
    // There are four columns: name, dimensions, elements and the hidden id. Only the first three
    // get a caption in header row 0.
    asg->setColCount(4);
    const QStringList headers{"模板名称", "纬度", "要素"};
    for (int col = 0; col < headers.size(); ++col)
        asg->setCell(col, 0, QStringLiteral("\r") + headers[col]);
    // This leaves the header row and one data row for the fill to start from.
    asg->setRowCount(2);
    setColumnWidths();
    refresh();
}

void TFrm_gw_emp_tpl::setColumnWidths()
{
    // Column 3 at width 0 keeps the id out of sight. The colCount bound stops writes past a grid
    // that has fewer columns.
    const int widths[] = {200, 300, 300, 0};
    for (int col = 0; col < 4 && col < asg->colCount(); ++col)
        asg->setColWidth(col, widths[col]);
}

void TFrm_gw_emp_tpl::refresh()
{
    const QString which = kind();
    // The load's own answer: one that fails shows nothing, never the lists
    // before it.
    auto lists = std::make_shared<TemplateLists>();
    startLoad([which, lists] { *lists = TemplateLists::load(QString(), which); },
              [this, lists] { showTemplates(*lists); });
}

void TFrm_gw_emp_tpl::showTemplates(const TemplateLists& lists)
{
    // Template records are two strings each (name, id). The map {0, -1, -1, 1} has one entry per
    // column, leaving the dimension and element columns (-1) to the loop below. records is the
    // number of rows filled.
    const int records = fillGrid(lists.templates, 2, {0, -1, -1, 1});
    // The item records of each template, by its id (record field 2).
    const QStringList& items = lists.items;
    const int stride = TemplateRows::kItemStride;
    QHash<QString, QList<int>> itemsOf;
    // Only whole records are indexed, and a trailing partial one is skipped. For example, 25
    // strings with a stride of 10 index offsets 0 and 10.
    for (int at = 0; at + stride <= items.size(); at += stride)
        itemsOf[Public_s::Trimmed(items[at + 2])].append(at);
    for (int row = 1; row <= records; ++row) {
        // Each dimension once, each element once (by its identifier).
        QStringList dimensions, elements, elementKeys;
        // A template with no item records gets empty dimension and element texts.
        for (const int at : itemsOf.value(idOfRow(kIdColumn, row))) {
            if (!Public_s::In_list(items[at + 1], dimensions))
                dimensions.append(Public_s::Trimmed(items[at + 1]));
            // Elements are deduplicated by their id (field 4) but shown by their name (field 3).
            // Two elements that share a name but have different ids therefore both appear.
            if (!Public_s::In_list(items[at + 4], elementKeys)) {
                elementKeys.append(Public_s::Trimmed(items[at + 4]));
                elements.append(items[at + 3]);
            }
        }
        const QString dimensionText = dimensions.join(QLatin1Char(','));
        const QString elementText = elements.join(QLatin1Char(','));
        asg->setCell(1, row, dimensionText);
        asg->setCell(2, row, elementText);
        // The taller of the two texts sets the row; 22 pixels a line.
        const int lines = qMax(asg->wrappedLinesIn(kTextWidth, dimensionText), asg->wrappedLinesIn(kTextWidth, elementText));
        // For example, a text that wraps to 3 lines gives a row height of 66. A single line gives
        // 21.
        asg->setRowHeightOf(row, lines > 1 ? 22 * lines : 21);
    }
    finishFill(records);
}

void TFrm_gw_emp_tpl::addTemplate()
{
    // WA_DeleteOnClose frees each editor once it closes, so repeated adds do not pile up hidden
    // windows.
    auto* editor = new TFrm_add_tpl(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->prepareAdd(kind());
    editor->open();
}

void TFrm_gw_emp_tpl::editSelected()
{
    // Nothing opens unless oneRecordSelected holds.
    if (!oneRecordSelected())
        return;
    const int row = asg->currentRowNumber();
    auto* editor = new TFrm_add_tpl(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The editor gets the trimmed name from column 0 and the id from the hidden column.
    editor->prepareEdit(kind(), Public_s::Trimmed(asg->cell(0, row)), idOfRow(kIdColumn, row));
    editor->open();
}

void TFrm_gw_emp_tpl::deleteSelected()
{
    // This flag is shared by the per-id delete callback and the completion callback. An in-use
    // answer for any row is then reported once, after all rows are done.
    auto inUse = std::make_shared<std::atomic<bool>>(false);
    deleteSelectedRows(
        kIdColumn, QStringLiteral("删除模板，确定吗？"),
        [inUse](const QString& id) {
            // An answer of 1 counts as deleted. An answer of 0 marks the template as in use. For
            // example, answers 1 and 0 delete the first template and show the message once.
            const int answer = Itpl::I_del_tpl(id);
            if (answer == 0)
                *inUse = true;
            return answer == 1;
        },
        nullptr,
        [inUse] {
            if (*inUse)
                rw::client::Messages::info(QStringLiteral("模板已被项目使用，不能删除！"), QStringLiteral("系统提示"));
        });
}

void TFrm_gw_emp_tpl::reload()
{
    refresh();
}

void TFrm_gw_emp_tpl::searchTemplates()
{
    auto* search = new TFrm_s_tpl(this);
    search->setAttribute(Qt::WA_DeleteOnClose);
    // The search dialog receives the window's kind through its Edit1 field.
    search->Edit1->setText(kind());
    search->open();
}
