/*
 * Implements the indicator list window for one kind. Its commands open the editor or the search
 * dialog, delete the selected rows, reload, import or export, and each passes the current kind
 * along. A load goes through startLoad with a fresh shared list; showIndicators maps the records
 * into grid columns, sizes rows to their wrapped text and reselects a remembered id. The persons
 * kind adds a summary column, so headers, widths, row heights and the id column all depend on it.
 */
#include "TFrm_kpi.h"

#include "Ikpi.h"
#include "Public_s.h"
#include "TFrm_add_kpi.h"
#include "TFrm_s_kpi.h"
#include "grid.h"
#include "kind.h"

#include <QLineEdit>

#include <memory>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

namespace {

bool isCompetency(const QString& kind) { return kindOf(kind) == Kind::Persons; }

// Widths of the boxes the long texts are measured in.
constexpr int kDefinitionWidth = 400;
// The persons kind measures both summary and definition in this width, the width setColumnWidths
// gives those two columns.
constexpr int kCompetencyTextWidth = 250;
constexpr int kLineHeight = 17;

} // namespace

TFrm_kpi::TFrm_kpi(QWidget* parent) : ListWindow(QStringLiteral("Frm_kpi"), parent)
{
    addCommands({
        {QStringLiteral("增加"), [this] { addIndicator(); }},
        {QStringLiteral("修改"), [this] { editSelected(); }},
        {QStringLiteral("删除"), [this] { deleteSelected(); }},
        {QStringLiteral("刷新"), [this] { reload(); }},
        {QStringLiteral("查询"), [this] { searchIndicators(); }},
        {QStringLiteral("导入"), [this] { importIndicators(); }},
        {QStringLiteral("导出"), [this] { exportIndicators(); }},
    });
    connect(asg, &QTableWidget::cellDoubleClicked, this, [this] { editSelected(); });
}

int TFrm_kpi::idColumn() const
{
    // The id follows the visible columns: column 6 with six headers, 7 with the summary;
    // setColumnWidths gives it width 0, which hides it.
    return isCompetency(kind()) ? 7 : 6;
}

void TFrm_kpi::FormShow()
{
    const QStringList headers = isCompetency(kind())
                                    ? QStringList{"评估纬度", "评估要素", "要素概述", "权重", "级别", "分级定义说明", "点值"}
                                    : QStringList{"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"};
    // One column more than the headers, for the id, which gets no header.
    asg->setColCount(static_cast<int>(headers.size()) + 1);
    for (int col = 0; col < headers.size(); ++col)
        asg->setCell(col, 0, QStringLiteral("\r") + headers[col]);
    asg->setRowCount(2);
    setColumnWidths();
    refresh();
}

void TFrm_kpi::setColumnWidths()
{
    const double width = asg->viewport()->width() > 0 ? asg->viewport()->width() : this->width();
    const bool competency = isCompetency(kind());
    // Dimension and element share the width: a 900-pixel viewport gives 100 each for the persons
    // kind (900 / 9) and 113 otherwise (900 / 8 = 112.5, rounded).
    const int part = qRound(width / (competency ? 9 : 8));
    const QList<int> widths = competency ? QList<int>{part, part, 250, 50, 50, 250, 50, 0}
                                         : QList<int>{part, part, 50, 50, 400, 50, 0};
    for (int col = 0; col < widths.size() && col < asg->colCount(); ++col)
        asg->setColWidth(col, widths[col]);
}

void TFrm_kpi::refresh()
{
    // Clearing the remembered id means a plain refresh selects nothing; reloadSelecting sets it
    // instead so the edited level is selected again once the rows are back.
    m_reselectId.clear();
    load();
}

void TFrm_kpi::reloadSelecting(const QString& id)
{
    m_reselectId = id;
    load();
}

void TFrm_kpi::load()
{
    const QString which = kind();
    // The load's own answer: one that fails shows an empty list, never
    // the one before it.
    auto records = std::make_shared<QStringList>();
    // The run captures only the kind and the shared list, never this, because it runs on a worker;
    // showing happens in the completion on the user-interface thread.
    startLoad([which, records] { *records = Ikpi::Get_kpi_Bydata(QString(), QString(), which); },
              [this, records] { showIndicators(*records); });
}

int TFrm_kpi::rowHeightFor(int row) const
{
    if (!isCompetency(kind())) {
        // For example, a definition wrapping to 3 lines in 400 pixels gives 3 x 17 = 51 pixels; a
        // single line keeps the default 21.
        const int lines = asg->wrappedLinesIn(kDefinitionWidth, asg->cell(4, row));
        return lines > 1 ? kLineHeight * lines : 21;
    }
    // The summary sets the height; a definition of more lines adds its extra lines.
    const QString summary = asg->cell(2, row);
    const int summaryLines = summary.isEmpty() ? 0 : asg->wrappedLinesIn(kCompetencyTextWidth, summary);
    // Example: a 2-line summary and a 4-line definition give 2 x 17 = 34 plus 17 x (4 - 2) = 68 in
    // all. An empty summary counts 0 lines, so even a 1-line definition adds 17 to 21, giving 38.
    int height = summaryLines > 1 ? kLineHeight * summaryLines : 21;
    const int definitionLines = asg->wrappedLinesIn(kCompetencyTextWidth, asg->cell(5, row));
    if (definitionLines > summaryLines)
        height += kLineHeight * (definitionLines - summaryLines);
    return height;
}

void TFrm_kpi::showIndicators(const QStringList& list)
{
    const bool competency = isCompetency(kind());
    // Record: id, dimension, element, weight, level, definition, points,
    // (reserved), summary.
    const int records = competency ? fillGrid(list, 9, {1, 2, 8, 3, 4, 5, 6, 0})
                                   : fillGrid(list, 8, {1, 2, 3, 4, 5, 6, 0});
    // Data rows start at 1, under the header row.
    for (int row = 1; row <= records; ++row)
        asg->setRowHeightOf(row, rowHeightFor(row));
    // A result below 1 means the remembered id is not among the new rows, and nothing is selected.
    const int again = rowOfId(idColumn(), m_reselectId);
    if (again >= 1)
        asg->selectRow(again);
    finishFill(records);
}

void TFrm_kpi::addIndicator()
{
    auto* editor = new TFrm_add_kpi(this);
    // Deleted when closed; open() shows it window-modal and returns at once, so this method does
    // not wait for the edit.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->prepareAdd();
    editor->open();
}

void TFrm_kpi::editSelected()
{
    if (!oneRecordSelected())
        return;
    auto* editor = new TFrm_add_kpi(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // prepareEdit reads this row by the grid's column order, which must stay the one
    // showIndicators fills.
    editor->prepareEdit(rowTexts(asg->currentRowNumber()));
    editor->open();
}

void TFrm_kpi::deleteSelected()
{
    const QString which = kind();
    // deleteSelectedRows gets the id column, the confirmation text, the delete for one id, and a
    // further step that calls I_del_wd_and_ys for the kind.
    deleteSelectedRows(
        idColumn(), QStringLiteral("删除指标，确定吗？"), [](const QString& id) { return Ikpi::del_kpi(id); },
        [which] { Ikpi::I_del_wd_and_ys(which); });
}

void TFrm_kpi::reload()
{
    refresh();
}

void TFrm_kpi::searchIndicators()
{
    auto* search = new TFrm_s_kpi(this);
    search->setAttribute(Qt::WA_DeleteOnClose);
    // The kind goes into the search dialog's hidden field, which its kind() reads back trimmed.
    search->Edit1->setText(kind());
    search->open();
}

void TFrm_kpi::importIndicators()
{
    const QString which = kind();
    importWorkbook([which](QPointer<QProgressBar> bar, const QString& file) {
        // [complete, stored, first row not taken, why]
        const QStringList report = Ikpi::Load_kpi_Excel_report(bar, file, which);
        // Report fields: 0 completion flag, 1 rows stored, 2 first row not taken, 3 reason. An
        // incomplete import with a row number names the count, row and reason; with only a reason,
        // just that; a complete one has no detail.
        ImportAnswer answer{report.value(0) == QLatin1String("1"), {}};
        if (!answer.complete && !report.value(2).isEmpty())
            answer.detail = QStringLiteral("导入未完成：已导入%1行；第%2行未导入（%3）。")
                                .arg(report.value(1), report.value(2), report.value(3));
        else if (!answer.complete && !report.value(3).isEmpty())
            answer.detail = QStringLiteral("导入未完成：%1。").arg(report.value(3));
        return answer;
    });
}

void TFrm_kpi::exportIndicators()
{
    const QString which = kind();
    exportGrid([which](const rw::client::GridSnapshot& grid, const QString& file) {
        // The grid snapshot and kind go straight to the export, whose success decides the answer.
        return Ikpi::kpi_dc_excel(grid, file, which);
    });
}
