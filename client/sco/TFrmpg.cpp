/*
 * Lists the current user's scoring tasks of one kind, with the objects of each project beside it.
 * refresh() loads tasks and objects on a worker, and showTasks() keeps a copy and fills the grid.
 * Double-clicking a row or "评估打分" opens a TFrm_sco_info for that project. The sheet reads its
 * object records from this window when prepared and calls setState() once every object is saved.
 * An import reads Excel files on a worker, then reloads the list and selects the same project
 * again.
 */
#include "TFrmpg.h"

#include "Isco.h"
#include "Public_s.h"
#include "TFrm_sco_info.h"
#include "grid.h"
#include "login_state.h"
#include "messages.h"
#include "request.h"
#include "wait_panel.h"
#include "kind.h"

#include <QHash>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

#include <memory>


using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

TFrmpg::TFrmpg(QWidget* parent) : ListWindow(QStringLiteral("Frmpg"), parent)
{
    addCommands({
        {QStringLiteral("评估打分"), [this] { scoreSelected(); }},
        {QStringLiteral("选择一个项目导入"), [this] { importResults(); }},
    });
    // The shell hides the import for judges by this name.
    findChild<QToolButton*>(QStringLiteral("ToolButton2"))->setObjectName(QStringLiteral("RzToolButton1"));
    // Every command acts on one task, so only one row can be chosen.
    asg->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(asg, &QTableWidget::cellDoubleClicked, this, [this] { scoreSelected(); });
}

void TFrmpg::FormShow()
{
    // Six columns: the third header is empty, and the last two are hidden by zero widths.
    asg->setColCount(6);
    const bool posts = kindOf(kind()) == Kind::Posts;
    const QStringList headers = posts ? QStringList{"岗位评估项目", "被评估的岗位", "", "状态"}
                                      : QStringList{"胜任力测评项目", "被测评的人员", "", "状态"};
    for (int col = 0; col < headers.size(); ++col)
        asg->setCell(col, 0, headers[col].isEmpty() ? QString() : QStringLiteral("\r") + headers[col]);
    asg->setRowCount(2);
    setColumnWidths();
    refresh();
}

void TFrmpg::setColumnWidths()
{
    // The first column takes a quarter of the window's width at the moment this runs.
    const int widths[] = {width() / 4, 300, 50, 60, 0, 0};
    for (int col = 0; col < 6 && col < asg->colCount(); ++col)
        asg->setColWidth(col, widths[col]);
}

void TFrmpg::refresh()
{
    const QString which = kind();
    const QString user = Public_s::Trimmed(LoginState::cur_userid);
    // The load's own answer: one that fails shows nothing, never the lists
    // before it.
    auto lists = std::make_shared<TaskLists>();
    // Each load fills its own lists on the worker, and showTasks() gets exactly those in the
    // continuation.
    startLoad(
        [which, user, lists] {
            lists->tasks = Isco::Get_sco_Bydata(which, user);
            lists->objects = Isco::Get_pg_gw_Bydata(user, which);
        },
        [this, lists] { showTasks(*lists); });
}

void TFrmpg::showTasks(const TaskLists& lists)
{
    m_lists = lists;
    // Task records span four entries. Column 1 is written below with the names of each project's
    // objects.
    const int records = fillGrid(lists.tasks, 4, {1, -1, -1, 3, 0, 2});
    const int stride = TaskLists::objectStride(kindOf(kind()));
    QHash<QString, QStringList> names;
    const QStringList& objects = lists.objects;
    // Groups object names by project id: two records for project P, named A and B, give "A,B".
    for (int at = 0; at + stride <= objects.size(); at += stride)
        names[Public_s::Trimmed(objects[at])].append(objects[at + 1]);
    for (int row = 1; row <= records; ++row) {
        const QString text = names.value(idOfRow(kIdColumn, row)).join(QLatin1Char(','));
        asg->setCell(1, row, text);
        const int lines = asg->wrappedLinesIn(300, text);
        // Rows grow by 22 pixels per wrapped line, and are 21 pixels high otherwise.
        asg->setRowHeightOf(row, lines > 1 ? 22 * lines : 21);
    }
    finishFill(records);
    // Reselects the project set by an import. Both notes are cleared afterwards, so a plain
    // refresh neither reselects nor repeats them.
    if (const int again = rowOfId(kIdColumn, m_selectAfterLoad); again >= 1)
        asg->selectRow(again);
    if (!m_importNote.isEmpty())
        RzGlyphStatus1->setText(RzGlyphStatus1->text() + QStringLiteral("　") + m_importNote);
    m_selectAfterLoad.clear();
    m_importNote.clear();
}

bool TFrmpg::oneTaskChosen() const
{
    return oneRecordSelected();
}

// Needs one chosen task and a logged-in user. The sheet deletes itself when closed.
void TFrmpg::scoreSelected()
{
    if (!oneTaskChosen() || Public_s::Trimmed(LoginState::cur_userid).isEmpty())
        return;
    const int row = asg->currentRowNumber();
    auto* sheet = new TFrm_sco_info(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->prepare(Public_s::Trimmed(asg->cell(0, row)), kind(), idOfRow(kIdColumn, row),
                   idOfRow(kTemplateColumn, row));
    sheet->open();
}

// Called by a sheet when all of a project's objects are saved; a project no longer listed is
// ignored.
void TFrmpg::setState(const QString& projectId, const QString& state)
{
    const int row = rowOfId(kIdColumn, projectId);
    if (row >= 1)
        asg->setCell(kStateColumn, row, state);
}

void TFrmpg::importResults()
{
    if (!oneTaskChosen())
        return;
    const QStringList files =
        rw::client::Messages::openFileNames(this, QStringLiteral("导入"), QStringLiteral("Excel文件 (*.xls *.xlsx)"));
    if (files.isEmpty())
        return;
    const QString project = idOfRow(kIdColumn, asg->currentRowNumber());
    const QString which = kind();
    QPointer<QProgressBar> bar = rp;
    // The answer belongs to this run; the window may go meanwhile (the
    // shell stays usable), and the bar then takes no more reports.
    auto answer = std::make_shared<QStringList>();
    rw::client::Request(this, Tpg_Thread::Import)
        .disabling(this)
        .waiting(ls_p)
        .progress(rp)
        .run([files, project, which, bar, answer] { *answer = Isco::Load_result_Excel(bar, files, project, which); })
        .then([this, answer, project](int done) {
            // A blank first entry means the files were stored, with counts in entries 1 and 2. Any
            // other first entry is a message for the user. An empty answer shows nothing but still
            // reloads.
            const bool stored = !answer->isEmpty() && Public_s::Trimmed(answer->first()).isEmpty();
            if (!answer->isEmpty() && !stored)
                rw::client::Messages::info(answer->first(), QStringLiteral("系统"));
            emit requestDone(done);
            // The states come from the library: one judge's file does not
            // finish a whole project.  The imported project stays chosen,
            // and the status line says what was stored.
            m_selectAfterLoad = project;
            if (stored)
                m_importNote = QStringLiteral("已导入%1个文件，%2个评估结果").arg(answer->value(1), answer->value(2));
            // The reload brings the stored states back, selects the project again and adds the
            // note to the status line.
            refresh();
        })
        .start();
}
