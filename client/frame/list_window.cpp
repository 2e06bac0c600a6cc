/*
 * Builds the frame shared by the list windows, top to bottom: a toolbar ending in a progress bar,
 * the grid with one header row, the status line and a waiting panel. Subclasses add buttons
 * through addCommands and supply FormShow, setColumnWidths and refresh. The frame calls FormShow
 * on the first show and setColumnWidths on each resize. Each data-changing command runs its work
 * on a worker through a Request with the shell disabled. It then finishes on the user-interface
 * thread, updating the grid and emitting requestDone with its mode.
 */
#include "list_window.h"

#include "Public_s.h"
#include "control_refs.h"
#include "grid.h"
#include "look.h"
#include "messages.h"
#include "request.h"
#include "wait_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace rw::client {

namespace {
// exportGrid compares the chosen filter with kSaveXlsx, so the texts must stay identical.
const QString kOpenFilter = QStringLiteral("Excel文件 (*.xls *.xlsx)");
const QString kSaveXls = QStringLiteral("Excel文件 (*.xls)");
const QString kSaveXlsx = QStringLiteral("Excel 2007文件 (*.xlsx)");
} // namespace

ListWindow::ListWindow(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Edit1 is never shown; it only carries the kind text that setKind writes and kind() reads.
    Edit1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("RzToolbar1"));
    auto* tools = new QHBoxLayout(m_toolbar);
    tools->setContentsMargins(4, 3, 4, 3);
    tools->setSpacing(2);
    // The stretch goes in first, so addCommands inserts buttons before it from index 0 and the
    // progress bar stays at the right end.
    tools->addStretch(1);
    rp = new QProgressBar(m_toolbar);
    rp->setObjectName(QStringLiteral("rp"));
    rp->setFixedWidth(220);
    rp->hide();
    tools->addWidget(rp);
    layout->addWidget(m_toolbar);

    asg = new Grid(1, this);
    asg->setObjectName(QStringLiteral("asg"));
    asg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    asg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    asg->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    asg->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    asg->horizontalHeader()->setSortIndicatorShown(true);
    asg->setStyleSheet(QStringLiteral(
        "QTableWidget { gridline-color: silver; selection-background-color: #F0F0F0; selection-color: black; }"
        "QHeaderView::section { background: #026A95; color: white; font-weight: bold; border: 0px;"
        " border-right: 1px solid silver; }"));
    asg->horizontalHeader()->setFont(look::songti(12, true));
    // rowCount includes the header row, so below three there is at most one data row and the click
    // is ignored.
    connect(asg, &Grid::headerClicked, this, [this](int col) {
        // Sorting needs two data rows to mean anything.
        if (asg->rowCount() < 3)
            return;
        // Only a repeat click on a column sorted ascending turns it descending: column 2 clicked
        // twice sorts ascending, then descending, and a click on column 3 then starts ascending.
        m_sortOrder = col == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                               : Qt::AscendingOrder;
        m_sortColumn = col;
        asg->horizontalHeader()->setSortIndicator(col, m_sortOrder);
        asg->sortRowsBy(col, m_sortOrder);
    });
    layout->addWidget(asg, 1);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("RzStatusBar1"));
    status->setFixedHeight(22);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(6, 0, 10, 0);
    statusLayout->addStretch(1);
    RzGlyphStatus1 = new QLabel(status);
    RzGlyphStatus1->setObjectName(QStringLiteral("RzGlyphStatus1"));
    RzGlyphStatus1->setFont(look::songti(12));
    statusLayout->addWidget(RzGlyphStatus1);
    layout->addWidget(status);

    ls_p = new WaitPanel(this);
}

void ListWindow::addCommands(const std::vector<Command>& commands)
{
    // at is the next insertion index; a separator precedes every button but the first, so buttons
    // land at 0, 2, 4, and at / 2 + 1 names them 1, 2, 3 (second button: at is 2, so 2 / 2 + 1 =
    // 2).
    auto* tools = static_cast<QHBoxLayout*>(m_toolbar->layout());
    int at = 0;
    for (const Command& command : commands) {
        if (at > 0) {
            auto* groove = new QFrame(m_toolbar);
            groove->setFrameShape(QFrame::VLine);
            groove->setFrameShadow(QFrame::Sunken);
            tools->insertWidget(at++, groove);
        }
        auto* button = new QToolButton(m_toolbar);
        button->setObjectName(QStringLiteral("ToolButton%1").arg(at / 2 + 1));
        button->setText(command.caption);
        button->setAutoRaise(true);
        button->setMinimumWidth(56);
        button->setFont(look::songti(12));
        connect(button, &QToolButton::clicked, this, command.handler);
        tools->insertWidget(at++, button);
        // Kept in button order so runCommand can reach the nth handler by index.
        m_commands.push_back(command.handler);
    }
}

void ListWindow::runCommand(size_t index)
{
    // An index past the added commands does nothing, so ToolButton7Click is harmless on a window
    // with fewer buttons.
    if (index < m_commands.size())
        m_commands[index]();
}

QString ListWindow::kind() const
{
    return Public_s::Trimmed(Edit1->text());
}

QStringList ListWindow::rowTexts(int row) const
{
    QStringList texts;
    for (int col = 0; col < asg->colCount(); ++col)
        texts.append(Public_s::Trimmed(asg->cell(col, row)));
    return texts;
}

void ListWindow::setKind(Kind kind)
{
    Edit1->setText(kindText(kind));
}

QWidget* ListWindow::shell() const
{
    return window();
}

void ListWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_shown limits FormShow to the first show; later shows after hiding skip it.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void ListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setColumnWidths();
}

void ListWindow::startLoad(std::function<void()> work, std::function<void()> fill)
{
    // fill runs before requestDone is emitted, so listeners see the grid already filled.
    Request(this, ListRequest::Load)
        .disabling(shell())
        .waiting(ls_p)
        .run(std::move(work))
        .then([this, fill = std::move(fill)](int done) {
            fill();
            emit requestDone(done);
        })
        .start();
}

int ListWindow::fillGrid(const QStringList& list, int stride, const std::vector<int>& fields)
{
    Public_s::Clear_asg(asg, 2);
    // With the indicator and m_sortColumn cleared, the next header click after a reload sorts
    // ascending.
    asg->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_sortColumn = -1;
    if (stride <= 0 || list.isEmpty() || Public_s::Trimmed(list.first()).isEmpty())
        return 0;
    // Integer division drops a trailing partial record: 7 entries with stride 3 give 2 records,
    // and the seventh entry is ignored.
    const int records = static_cast<int>(list.size()) / stride;
    if (records == 0)
        return 0;
    asg->setUpdatesEnabled(false);
    // One more than records, because row 0 is the header row.
    asg->setRowCount(records + 1);
    for (int r = 0; r < records; ++r)
        for (int col = 0; col < static_cast<int>(fields.size()); ++col)
            if (const int field = fields[static_cast<size_t>(col)]; field >= 0)
                asg->setCell(col, r + 1, Public_s::Trimmed(list[r * stride + field]));
    asg->setUpdatesEnabled(true);
    return records;
}

void ListWindow::setRecordCount(int count)
{
    RzGlyphStatus1->setText(Public_s::Record_count_text(count));
}

void ListWindow::finishFill(int records)
{
    asg->growRowsToText();
    setRecordCount(records);
}

void ListWindow::countFromGrid()
{
    // With more than one data row, every row below the header counts; a single data row counts
    // only if its first cell is not blank, since an emptied grid keeps one blank row.
    if (asg->rowCount() > 2)
        setRecordCount(asg->rowCount() - 1);
    else
        setRecordCount(Public_s::Trimmed(asg->cell(0, 1)).isEmpty() ? 0 : 1);
}

QString ListWindow::idOfRow(int idColumn, int row) const
{
    const QString id = Public_s::Trimmed(asg->cell(idColumn, row));
    // A cell holding "42|x" gives "42"; a cell without "|" gives its whole trimmed text.
    return Public_s::Trimmed(id.section(QLatin1Char('|'), 0, 0));
}

int ListWindow::rowOfId(int idColumn, const QString& id) const
{
    if (Public_s::Trimmed(id).isEmpty())
        return -1;
    // The search starts below the header, and the first matching row wins.
    for (int row = 1; row < asg->rowCount(); ++row)
        if (idOfRow(idColumn, row) == Public_s::Trimmed(id))
            return row;
    return -1;
}

bool ListWindow::oneRecordSelected() const
{
    const QList<int> rows = asg->selectedRowNumbers();
    const int row = asg->currentRowNumber();
    // The current row must also hold a record, judged by a non-blank first cell.
    return rows.size() == 1 && row >= 1 && !Public_s::Trimmed(asg->cell(0, row)).isEmpty();
}

void ListWindow::deleteSelectedRows(int idColumn, const QString& question,
                                    std::function<bool(const QString& id)> deleteOne, std::function<void()> tidy,
                                    std::function<void()> done)
{
    QList<int> rows = asg->selectedRowNumbers();
    rows.removeIf([](int row) { return row < 1; });
    const int current = asg->currentRowNumber();
    // Nothing happens when at most one row is selected and the current row is the header or blank.
    if (rows.size() <= 1 && (current < 1 || Public_s::Trimmed(asg->cell(0, current)).isEmpty()))
        return;
    // With no data row selected, the current row is the only target.
    if (rows.isEmpty())
        rows.append(current);
    if (!Public_s::Msg_yes(question, QStringLiteral("系统提示")))
        return;

    // The ids are taken now, on this thread; bottom row first, so the rows
    // above keep their numbers as rows leave.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Shared pointers let the worker fill deleted and the completion read it after this temporary
    // Request is gone.
    auto targets = std::make_shared<QList<std::pair<int, QString>>>();
    for (int row : rows)
        targets->append({row, idOfRow(idColumn, row)});
    auto deleted = std::make_shared<QList<int>>();
    Request(this, ListRequest::Delete)
        .disabling(shell())
        .run([targets, deleted, deleteOne = std::move(deleteOne)] {
            // Runs on the worker: rows with a blank id are skipped, and a row counts as deleted
            // only when deleteOne answers true.
            for (const auto& [row, id] : *targets)
                if (!id.isEmpty() && deleteOne(id))
                    deleted->append(row);
        })
        .then([this, deleted, tidy = std::move(tidy), done = std::move(done)](int mode) {
            // Only rows the library deleted leave the grid.
            for (int row : *deleted) {
                // The last remaining data row is cleared rather than removed, so the grid keeps
                // one row below the header.
                if (row == 1 && asg->rowCount() == 2)
                    asg->clearRow(1);
                else
                    asg->removeRowAt(row);
            }
            countFromGrid();
            if (done)
                done();
            emit requestDone(mode);
            // Tidy is a second request, started after done and requestDone, and only when at least
            // one row was deleted.
            if (tidy && !deleted->isEmpty())
                Request(this, ListRequest::Tidy)
                    .disabling(shell())
                    .run(tidy)
                    .then([this](int tidied) { emit requestDone(tidied); })
                    .start();
        })
        .start();
}

void ListWindow::importWorkbook(std::function<ImportAnswer(QPointer<QProgressBar> bar, const QString& file)> import)
{
    const QString file = Messages::openFileName(this, QStringLiteral("导入"), kOpenFilter);
    if (file.isEmpty())
        return;
    // Guarded here, on this thread: the window may go while the import runs.
    QPointer<QProgressBar> bar = rp;
    // answer starts incomplete, so an import that throws, whose exception the worker swallows,
    // still brings the explanation box.
    auto answer = std::make_shared<ImportAnswer>();
    Request(this, ListRequest::Import)
        .disabling(shell())
        .progress(rp)
        .run([file, bar, answer, import = std::move(import)] { *answer = import(bar, file); })
        .then([this, answer](int done) {
            if (!answer->complete)
                Messages::info(!answer->detail.isEmpty()
                                   ? answer->detail
                                   : QStringLiteral("导入未完成：文件不是可读的Excel工作簿，或超出了一份名单的大小"
                                                    "（单元格过多、文字过长），或其中有无法保存的行。"),
                               QStringLiteral("提示"));
            emit requestDone(done);
            // Reloads after every import, complete or not.
            refresh();
        })
        .start();
}

void ListWindow::exportGrid(std::function<bool(const GridSnapshot& grid, const QString& file)> write)
{
    QString chosenFilter;
    QString file = Messages::saveFileName(this, QStringLiteral("导出"), kSaveXls + QStringLiteral(";;") + kSaveXlsx,
                                          &chosenFilter);
    if (file.isEmpty())
        return;
    // The .xlsx ending is added only when that filter was chosen; headless, chosenFilter comes
    // back empty and the name is used as given.
    if (chosenFilter == kSaveXlsx && !file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    // Taken here on the user-interface thread, so the worker writes the grid as it stood when the
    // dialog closed, not the live widget.
    auto grid = std::make_shared<GridSnapshot>(asg->snapshot());
    // answer starts false, so a write that throws reports failure.
    auto answer = std::make_shared<bool>(false);
    Request(this, ListRequest::Export)
        .disabling(shell())
        .waiting(ls_p)
        .run([file, grid, answer, write = std::move(write)] { *answer = write(*grid, file); })
        .then([this, answer](int done) {
            // A failed export says so, rather than claiming success.
            Messages::info(*answer ? QStringLiteral("导出成功！") : QStringLiteral("导出失败！"), QStringLiteral("提示"));
            emit requestDone(done);
        })
        .start();
}

} // namespace rw::client
