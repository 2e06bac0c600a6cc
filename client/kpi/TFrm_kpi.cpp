#include "TFrm_kpi.h"

#include "Ikpi.h"
#include "Public_s.h"
#include "TFrm_add_kpi.h"
#include "TFrm_s_kpi.h"
#include "grid.h"
#include "kpi_state.h"

#include <QLineEdit>

namespace {

bool isCompetency(const QString& kind) { return kind == QLatin1String("2"); }

// Widths of the boxes the long texts are measured in.
constexpr int kDefinitionWidth = 400;
constexpr int kCompetencyTextWidth = 250;
constexpr int kLineHeight = 17;

} // namespace

TFrm_kpi::TFrm_kpi(QWidget* parent) : ListWindow(QStringLiteral("Frm_kpi"), parent)
{
    addCommands({
        {QStringLiteral("增加"), [this] { ToolButton1Click(); }},
        {QStringLiteral("修改"), [this] { ToolButton2Click(); }},
        {QStringLiteral("删除"), [this] { ToolButton3Click(); }},
        {QStringLiteral("刷新"), [this] { ToolButton4Click(); }},
        {QStringLiteral("查询"), [this] { ToolButton5Click(); }},
        {QStringLiteral("导入"), [this] { ToolButton6Click(); }},
        {QStringLiteral("导出"), [this] { ToolButton7Click(); }},
    });
    connect(asg, &QTableWidget::cellDoubleClicked, this, [this] { ToolButton2Click(); });
    KpiState::kpi_list.clear();
    KpiState::kpi_row_id.clear();
}

int TFrm_kpi::idColumn() const
{
    return isCompetency(kind()) ? 7 : 6;
}

void TFrm_kpi::FormShow()
{
    const QStringList headers = isCompetency(kind())
                                    ? QStringList{"评估纬度", "评估要素", "要素概述", "权重", "级别", "分级定义说明", "点值"}
                                    : QStringList{"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"};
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
    const int part = qRound(width / (competency ? 9 : 8));
    const QList<int> widths = competency ? QList<int>{part, part, 250, 50, 50, 250, 50, 0}
                                         : QList<int>{part, part, 50, 50, 400, 50, 0};
    for (int col = 0; col < widths.size() && col < asg->colCount(); ++col)
        asg->setColWidth(col, widths[col]);
}

void TFrm_kpi::refresh()
{
    KpiState::kpi_row_id.clear();
    load();
}

void TFrm_kpi::zb_dy()
{
    load();
}

void TFrm_kpi::load()
{
    const QString which = kind();
    // A load that fails shows an empty list, never the one before it.
    KpiState::kpi_list.clear();
    startLoad([which] { KpiState::kpi_list = Ikpi::Get_kpi_Bydata(QString(), QString(), which); },
              [this] { End_kpi_asg(); });
}

int TFrm_kpi::rowHeightFor(int row) const
{
    if (!isCompetency(kind())) {
        const int lines = asg->wrappedLinesIn(kDefinitionWidth, asg->cell(4, row));
        return lines > 1 ? kLineHeight * lines : 21;
    }
    // The summary sets the height; a definition of more lines adds its extra lines.
    const QString summary = asg->cell(2, row);
    const int summaryLines = summary.isEmpty() ? 0 : asg->wrappedLinesIn(kCompetencyTextWidth, summary);
    int height = summaryLines > 1 ? kLineHeight * summaryLines : 21;
    const int definitionLines = asg->wrappedLinesIn(kCompetencyTextWidth, asg->cell(5, row));
    if (definitionLines > summaryLines)
        height += kLineHeight * (definitionLines - summaryLines);
    return height;
}

void TFrm_kpi::End_kpi_asg()
{
    const bool competency = isCompetency(kind());
    // Record: id, dimension, element, weight, level, definition, points,
    // (reserved), summary.
    const int records = competency ? fillGrid(KpiState::kpi_list, 9, {1, 2, 8, 3, 4, 5, 6, 0})
                                   : fillGrid(KpiState::kpi_list, 8, {1, 2, 3, 4, 5, 6, 0});
    for (int row = 1; row <= records; ++row)
        asg->setRowHeightOf(row, rowHeightFor(row));
    const int again = rowOfId(idColumn(), KpiState::kpi_row_id);
    if (again >= 1)
        asg->selectRow(again);
    finishFill(records);
}

void TFrm_kpi::ToolButton1Click()
{
    auto* editor = new TFrm_add_kpi(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->prepareAdd();
    editor->open();
}

void TFrm_kpi::ToolButton2Click()
{
    if (!oneRecordSelected())
        return;
    auto* editor = new TFrm_add_kpi(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->prepareEdit(asg->currentRowNumber());
    editor->open();
}

void TFrm_kpi::ToolButton3Click()
{
    const QString which = kind();
    deleteSelectedRows(
        idColumn(), QStringLiteral("删除指标，确定吗？"), [](const QString& id) { return Ikpi::del_kpi(id); },
        [which] { Ikpi::I_del_wd_and_ys(which); });
}

void TFrm_kpi::ToolButton4Click()
{
    refresh();
}

void TFrm_kpi::ToolButton5Click()
{
    auto* search = new TFrm_s_kpi(this);
    search->setAttribute(Qt::WA_DeleteOnClose);
    search->Edit1->setText(kind());
    search->open();
}

void TFrm_kpi::ToolButton6Click()
{
    const QString which = kind();
    importWorkbook([which](QPointer<QProgressBar> bar, const QString& file) {
        // [complete, stored, first row not taken, why]
        const QStringList report = Ikpi::Load_kpi_Excel_report(bar, file, which);
        ImportAnswer answer{report.value(0) == QLatin1String("1"), {}};
        if (!answer.complete && !report.value(2).isEmpty())
            answer.detail = QStringLiteral("导入未完成：已导入%1行；第%2行未导入（%3）。")
                                .arg(report.value(1), report.value(2), report.value(3));
        else if (!answer.complete && !report.value(3).isEmpty())
            answer.detail = QStringLiteral("导入未完成：%1。").arg(report.value(3));
        return answer;
    });
}

void TFrm_kpi::ToolButton7Click()
{
    const QString which = kind();
    exportGrid([which](const rw::client::GridSnapshot& grid, const QString& file) {
        return Ikpi::kpi_dc_excel(grid, file, which);
    });
}
