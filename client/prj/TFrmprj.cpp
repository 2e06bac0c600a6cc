/*
 * Shows the evaluation projects of one kind in a five-column grid: name, objects, judges, and
 * zero-width template and id columns. Each load or search runs on a worker into a shared
 * ProjectLists, and showProjects then fills the grid, joins each project's object and judge names
 * into its row and selects a remembered id again. Add, edit and search open dialogs that delete
 * themselves on close, and delete goes through the project library row by row.
 */
#include "TFrmprj.h"

#include "Iprj.h"
#include "Public_s.h"
#include "TFrm_add_prj.h"
#include "TFrm_s_prj.h"
#include "grid.h"
#include "kind.h"

#include <QHash>
#include <QLineEdit>

#include <memory>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

namespace {

// The names of the records of each project (field 1), by project id.
QHash<QString, QStringList> namesByProject(const QStringList& list, int stride)
{
    QHash<QString, QStringList> names;
    // Only whole records of stride fields are read, so a trailing partial record is skipped: with
    // stride 3 and 7 items, records start at 0 and 3 and the seventh item is ignored.
    for (int at = 0; at + stride <= list.size(); at += stride)
        names[Public_s::Trimmed(list[at])].append(list[at + 1]);
    return names;
}

} // namespace

TFrmprj::TFrmprj(QWidget* parent) : ListWindow(QStringLiteral("Frmprj"), parent)
{
    addCommands({
        {QStringLiteral("增加"), [this] { addProject(); }},
        {QStringLiteral("修改"), [this] { editSelected(); }},
        {QStringLiteral("删除"), [this] { deleteSelected(); }},
        {QStringLiteral("刷新"), [this] { reload(); }},
        {QStringLiteral("查询"), [this] { searchProjects(); }},
    });
    asg->setDefaultRowHeight(25);
    // A double-click on any cell edits the selected record, the same as the 修改 command.
    connect(asg, &QTableWidget::cellDoubleClicked, this, [this] { editSelected(); });
}

ProjectLists ProjectLists::load(const QString& name, const QString& kind)
{
    return {Iprj::Get_prj_Bydata(name, kind), Iprj::Get_prj_gw_Bydata(kind), Iprj::Get_bcf_emp_Bydata(kind)};
}

void TFrmprj::FormShow()
{
    asg->setColCount(5);
    const bool posts = kindOf(kind()) == Kind::Posts;
    const QStringList headers = posts ? QStringList{"岗位评估项目", "被评估岗位", "评分人员"}
                                      : QStringList{"胜任力测评项目", "被测评人员", "测评人员"};
    for (int col = 0; col < headers.size(); ++col)
        asg->setCell(col, 0, QStringLiteral("\r") + headers[col]);
    asg->setRowCount(2);
    setColumnWidths();
    refresh();
}

void TFrmprj::setColumnWidths()
{
    // The name column takes a quarter of the window, objects and judges take 300 each, and the
    // template and id columns get zero width.
    const int widths[] = {width() / 4, 300, 300, 0, 0};
    for (int col = 0; col < 5 && col < asg->colCount(); ++col)
        asg->setColWidth(col, widths[col]);
}

void TFrmprj::refresh()
{
    // A plain refresh forgets the remembered id, so no row is forced; reloadSelecting sets the id
    // before loading instead.
    m_reselectId.clear();
    load();
}

void TFrmprj::reloadSelecting(const QString& id)
{
    m_reselectId = id;
    load();
}

void TFrmprj::load()
{
    const QString which = kind();
    // The load's own answer: one that fails shows nothing, never the lists
    // before it.
    auto lists = std::make_shared<ProjectLists>();
    startLoad([which, lists] { *lists = ProjectLists::load(QString(), which); },
              [this, lists] { showProjects(*lists); });
}

void TFrmprj::showProjects(const ProjectLists& lists)
{
    // The list gives each column's source field, or -1 for none: column 0 gets the name (field 1),
    // column 3 the template id (field 2), and column 4 the project id (field 0), which matches
    // kTemplateColumn and kIdColumn.
    const int records = fillGrid(lists.projects, 3, {1, -1, -1, 2, 0});
    const QHash<QString, QStringList> objects = namesByProject(lists.objects, 3);
    const QHash<QString, QStringList> judges = namesByProject(lists.judges, 3);
    for (int row = 1; row <= records; ++row) {
        const QString id = idOfRow(kIdColumn, row);
        const QString objectText = objects.value(id).join(QLatin1Char(','));
        const QString judgeText = judges.value(id).join(QLatin1Char(','));
        asg->setCell(1, row, objectText);
        asg->setCell(2, row, judgeText);
        // The taller text sets the row, 22 pixels a line.
        const int lines = qMax(asg->wrappedLinesIn(300, objectText), asg->wrappedLinesIn(300, judgeText));
        // A row whose longer text wraps to 3 lines is 66 pixels high, while a single line keeps
        // the default 25.
        asg->setRowHeightOf(row, lines > 1 ? 22 * lines : 25);
    }
    const int again = rowOfId(kIdColumn, m_reselectId);
    // Only row 1 or higher is selected, because row 0 holds the headers.
    if (again >= 1)
        asg->selectRow(again);
    finishFill(records);
}

void TFrmprj::addProject()
{
    auto* editor = new TFrm_add_prj(this);
    // With WA_DeleteOnClose the editor frees itself when it closes, and the list keeps no pointer
    // to it.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->prepareAdd(kind());
    editor->open();
}

void TFrmprj::editSelected()
{
    if (!oneRecordSelected())
        return;
    const int row = asg->currentRowNumber();
    auto* editor = new TFrm_add_prj(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The fields follow Project's order: kind, trimmed name from column 0, template id, then
    // project id.
    editor->prepareEdit({kind(), Public_s::Trimmed(asg->cell(0, row)), idOfRow(kTemplateColumn, row),
                         idOfRow(kIdColumn, row)});
    editor->open();
}

void TFrmprj::deleteSelected()
{
    const QString which = kind();
    // The project library removes the project with its assignments and
    // scores in one go; a row leaves only when that happened.
    deleteSelectedRows(
        kIdColumn, QStringLiteral("删除项目，确定吗？"),
        [which](const QString& id) { return Iprj::I_del_prj(id, which) == 1; }, nullptr);
}

void TFrmprj::reload()
{
    refresh();
}

void TFrmprj::searchProjects()
{
    auto* search = new TFrm_s_prj(this);
    search->setAttribute(Qt::WA_DeleteOnClose);
    search->Edit1->setText(kind());
    search->open();
}
