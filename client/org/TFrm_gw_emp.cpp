/*
 * List window for posts (mode "1") or staff (mode "2"). FormShow sets the columns and headers,
 * then load runs Iemp1::GetregBydata on a worker, and showRecords puts the answer into the grid.
 * The hidden last column holds each record's id. Adding and editing go through TFrm_add_gw_emp,
 * which calls refresh or reloadSelecting back. m_reselectRow carries the row to reselect across
 * the asynchronous load.
 */
#include "TFrm_gw_emp.h"

#include "Iemp1.h"
#include "Public_s.h"
#include "TFrm_add_gw_emp.h"
#include "TFrm_s_gw.h"
#include "grid.h"
#include "messages.h"
#include "kind.h"

#include <QCloseEvent>
#include <QLineEdit>

#include <memory>


using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

namespace {
bool isPosts(const QString& mode) { return kindOf(mode) == Kind::Posts; }
} // namespace

TFrm_gw_emp::TFrm_gw_emp(QWidget* parent) : ListWindow(QStringLiteral("Frm_gw_emp"), parent)
{
    addCommands({
        {QStringLiteral("增加"), [this] { addRecord(); }},
        {QStringLiteral("修改"), [this] { editSelected(); }},
        {QStringLiteral("删除"), [this] { deleteSelected(); }},
        {QStringLiteral("刷新"), [this] { reload(); }},
        {QStringLiteral("查询"), [this] { searchRecords(); }},
        {QStringLiteral("导入"), [this] { importRecords(); }},
        {QStringLiteral("导出"), [this] { exportRecords(); }},
    });
    // A double-click on any cell edits the current row, the same as the "修改" command.
    connect(asg, &QTableWidget::cellDoubleClicked, this, [this] { editSelected(); });
}

int TFrm_gw_emp::idColumn() const
{
    // The id sits in the last column: 4 of 5 for posts, 6 of 7 for staff.
    return isPosts(mode()) ? 4 : 6;
}

void TFrm_gw_emp::FormShow()
{
    const bool posts = isPosts(mode());
    // Headers cover only the visible columns; the columns after them (the id, plus the password
    // for staff) stay unnamed and zero-wide.
    asg->setColCount(posts ? 5 : 7);
    const QStringList headers = posts ? QStringList{"部门", "岗位", "类别", "职责描述"}
                                      : QStringList{"登陆账号", "部门", "岗位", "员工", "备注"};
    for (int col = 0; col < headers.size(); ++col)
        asg->setCell(col, 0, QStringLiteral("\r") + headers[col]);
    asg->setRowCount(2);
    setColumnWidths();
    refresh();
}

void TFrm_gw_emp::setColumnWidths()
{
    // Before the grid is laid out its viewport may be 0 wide, so the window's width is used
    // instead.
    const double width = asg->viewport()->width() > 0 ? asg->viewport()->width() : this->width();
    auto part = [width](int divisor) { return qRound(width / divisor); };
    if (isPosts(mode())) {
        // Example at 1000 pixels: 200, 167, 125, 300 and 0 for the id.
        const int widths[] = {part(5), part(6), part(8), 300, 0};
        // The colCount bound keeps the loop inside the grid if it has fewer columns than the table
        // lists.
        for (int col = 0; col < 5 && col < asg->colCount(); ++col)
            asg->setColWidth(col, widths[col]);
    } else {
        const int widths[] = {part(10), part(6), part(7), part(12), 300, 0, 0};
        for (int col = 0; col < 7 && col < asg->colCount(); ++col)
            asg->setColWidth(col, widths[col]);
    }
}

void TFrm_gw_emp::closeEvent(QCloseEvent* event)
{
    event->accept();
}

void TFrm_gw_emp::refresh()
{
    // -1 means no row is reselected after this load.
    m_reselectRow = -1;
    load();
}

void TFrm_gw_emp::reloadSelecting(int row)
{
    m_reselectRow = row;
    load();
}

void TFrm_gw_emp::load()
{
    const QString which = mode();
    // The load's own answer: one that fails shows an empty list, never
    // the one before it.
    auto records = std::make_shared<QStringList>();
    startLoad([which, records] { *records = Iemp1::GetregBydata(QString(), QString(), which); },
              [this, records] { showRecords(*records); });
}

void TFrm_gw_emp::showRecords(const QStringList& list)
{
    // Each record is 7 strings for a post or 9 for a person. Field 0 of each record is the id,
    // which goes to the last column, and fields 1 onward fill the visible columns.
    const bool posts = isPosts(mode());
    // Posts: department, post, category, duty, id; staff: account,
    // department, post, name, remark, password, id.
    const int records = posts ? fillGrid(list, 7, {1, 2, 3, 4, 0})
                              : fillGrid(list, 9, {1, 2, 3, 4, 5, 6, 0});
    const int longColumn = posts ? 3 : 4;
    asg->setUpdatesEnabled(false);
    for (int row = 1; row <= records; ++row) {
        // Long texts grow the row, measured at the long column's 300 pixels.
        const int lines = asg->wrappedLines(longColumn, asg->cell(longColumn, row));
        // Example: a text wrapping to 3 lines gets 51 pixels; a single line keeps 21.
        asg->setRowHeightOf(row, lines > 1 ? 17 * lines : 21);
    }
    asg->setUpdatesEnabled(true);
    // The row is reselected only if it still exists after the reload and the grid has records.
    if (m_reselectRow >= 1 && m_reselectRow < asg->rowCount() && records > 0)
        asg->selectRow(m_reselectRow);
    finishFill(records);
}

void TFrm_gw_emp::addRecord()
{
    auto* editor = new TFrm_add_gw_emp(this);
    // The editor is a child of this window and is deleted when closed; open() shows it
    // window-modal without blocking.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->prepareAdd();
    editor->open();
}

void TFrm_gw_emp::editSelected()
{
    if (!oneRecordSelected())
        return;
    auto* editor = new TFrm_add_gw_emp(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The row's texts are passed in grid order, which is the order prepareEdit reads.
    editor->prepareEdit(rowTexts(asg->currentRowNumber()));
    editor->open();
}

void TFrm_gw_emp::deleteSelected()
{
    const QString which = mode();
    const bool posts = isPosts(which);
    const QString question = posts ? QStringLiteral("删除岗位，将同时删除岗位下的员工，确定吗？")
                                   : QStringLiteral("删除员工，确定吗？");
    std::function<void()> purge;
    // Only posts get a follow-up step after the deletions; staff deletion passes an empty
    // function.
    if (posts)
        purge = [] { Iemp1::I_del_bm_and_lb(); };
    // What a project evaluates or judges with stays; the library names the
    // projects, and the rows left in the grid name the records.
    auto kept = std::make_shared<QList<std::pair<QString, QStringList>>>();
    auto failed = std::make_shared<bool>(false);
    deleteSelectedRows(
        idColumn(), question,
        [which, kept, failed](const QString& id) {
            // 1 means deleted; -2 means a project uses the record, and the projects are fetched to
            // name them; any other answer counts as a failure.
            const int answer = Iemp1::I_del_gw_emp(which, id);
            if (answer == -2)
                kept->append({id, Iemp1::Get_gw_emp_prj(which, id)});
            else if (answer != 1)
                *failed = true;
            return answer == 1;
        },
        purge,
        [this, kept, failed] {
            // Runs after all the rows are handled, so one message lists every record kept.
            namesRecordsInUse(*kept);
            if (*failed)
                rw::client::Messages::info(QStringLiteral("删除失败！"), QStringLiteral("系统提示"));
        });
}

void TFrm_gw_emp::namesRecordsInUse(const QList<std::pair<QString, QStringList>>& kept)
{
    if (kept.isEmpty())
        return;
    // Names come from the post column for posts and the employee column for staff.
    const int nameColumn = isPosts(mode()) ? 1 : 3;
    QString names;
    // Bottom row first was how they were deleted; top first reads better.
    for (auto at = kept.crbegin(); at != kept.crend(); ++at) {
        // A kept record is still in the grid and is named from its row; if its row cannot be
        // found, its id is shown instead.
        const int row = rowOfId(idColumn(), at->first);
        names += QStringLiteral("\r\n") + (row >= 1 ? Public_s::Trimmed(asg->cell(nameColumn, row)) : at->first);
        if (!at->second.isEmpty())
            names += QStringLiteral("（") + at->second.join(QStringLiteral("、")) + QStringLiteral("）");
    }
    rw::client::Messages::info(QStringLiteral("以下人员/岗位已被评估项目使用，不能删除：") + names,
                               QStringLiteral("系统提示"));
}

void TFrm_gw_emp::reload()
{
    refresh();
}

void TFrm_gw_emp::searchRecords()
{
    auto* search = new TFrm_s_gw(this);
    search->setAttribute(Qt::WA_DeleteOnClose);
    // The search dialog receives the mode through its hidden Edit1.
    search->Edit1->setText(mode());
    search->open();
}

void TFrm_gw_emp::importRecords()
{
    const QString which = mode();
    importWorkbook([which](QPointer<QProgressBar> bar, const QString& file) {
        // The import reports only the library's answer; the second member is left empty.
        return ImportAnswer{Iemp1::Load_emp_gw_Excel(bar, file, which), {}};
    });
}

void TFrm_gw_emp::exportRecords()
{
    const QString which = mode();
    exportGrid([which](const rw::client::GridSnapshot& grid, const QString& file) {
        return Iemp1::dc_excel(grid, file, which);
    });
}
