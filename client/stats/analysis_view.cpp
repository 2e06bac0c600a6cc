/*
 * Shows the analysis part of a query. The constructor lays out a label over three tabs. showLists
 * checks the flat stat_analysis_list against its two leading counts, fills the agreement, grade
 * and band grids, rebuilds the score chart and refills the object chooser. showLists also stores
 * the lists and rule it was given, because showObject runs later, whenever the chooser changes,
 * and draws the chosen object's judges from them. exportRows reads back the label and grids as
 * shown, and saveChart and saveClicked write either chart as a PNG.
 */
#include "analysis_view.h"

#include "grid.h"
#include "look.h"
#include "messages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <map>

using rw::client::Grid;
using rw::client::Messages;

namespace {

// Field counts of the records in stat_analysis_list, which holds the object count, the judge
// count, then the object, judge, concordance and grade sections back to back. With 2 objects and 3
// judges the sections start at 2, 24, 42 and 46, and the list must hold exactly 62 entries.
constexpr int kObjectStride = 11, kJudgeStride = 6, kConcordanceStride = 4, kGradeStride = 8;
const QColor kFlagged(255, 210, 210);
const QColor kYellow(255, 255, 0);

// Distinct colours for up to twenty grades, lowest grade first.
QColor gradeColour(int grade, int grades)
{
    // The hue runs from 240 for grade 1 down to 0 for the top grade, in integer steps; with 5
    // grades, grade 3 gets 240 - 240*2/4 = 120. A single grade divides by 1 instead of 0 and gets
    // 240.
    return QColor::fromHsv((240 - 240 * (grade - 1) / std::max(1, grades - 1) + 360) % 360, 160, 220);
}

// Row 0 holds the headings, and any column without a width in the list gets 80. Cells can't be
// edited, and one cell is selected at a time.
Grid* makeGrid(QWidget* parent, const char* name, const QStringList& headings, const QList<int>& widths)
{
    auto* grid = new Grid(1, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setColCount(int(headings.size()));
    grid->setRowCount(1);
    for (int c = 0; c < headings.size(); ++c) {
        grid->setCell(c, 0, headings[c]);
        grid->setColWidth(c, widths.value(c, 80));
    }
    return grid;
}

// The records of one section as rows of a grid: the fields at these
// positions of each record, flagged rows coloured.
void fill(Grid* grid, const QStringList& records, int stride, const QList<int>& fields, int flagField)
{
    // Integer division drops a trailing partial record; records fill rows from 1 down, below the
    // headings.
    const int count = int(records.size()) / stride;
    grid->setRowCount(count + 1);
    for (int r = 0; r < count; ++r) {
        const int base = r * stride;
        for (int c = 0; c < fields.size(); ++c)
            grid->setCell(c, r + 1, records.value(base + fields[c]));
        // Only the exact text "1" in the flag field colours the row. value() gives an empty string
        // past the end of the list, so a short record shows blanks instead of failing.
        if (flagField >= 0 && records.value(base + flagField) == QLatin1String("1"))
            for (int c = 0; c < fields.size(); ++c)
                grid->setCellColor(c, r + 1, kFlagged);
    }
}

QStringList section(const QStringList& all, int from, int count)
{
    // A negative count is clamped to 0 because QList::mid treats a negative length as "to the
    // end".
    return all.mid(from, std::max(0, count));
}

} // namespace

// Builds the widgets once: the concordance label above three tabs, which hold the agreement grids,
// the grade and band grids side by side, and the two charts with the object chooser and save
// buttons. Each chart view starts with an empty chart that showLists and showObject replace.
AnalysisView::AnalysisView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AnalysisView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    concordanceLabel = new QLabel(this);
    concordanceLabel->setObjectName(QStringLiteral("concordanceLabel"));
    layout->addWidget(concordanceLabel);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("analysisTabs"));
    layout->addWidget(tabs, 1);

    auto* agreement = new QWidget(tabs);
    auto* agreementLayout = new QVBoxLayout(agreement);
    agreementLayout->addWidget(new QLabel(QStringLiteral("各对象的评分离散程度（变异系数超过阈值的标红）"), agreement));
    objectGrid = makeGrid(agreement, "objectGrid",
                          {QStringLiteral("对象"), QStringLiteral("部门"), QStringLiteral("评分数"), QStringLiteral("平均分"),
                           QStringLiteral("标准差"), QStringLiteral("最低分"), QStringLiteral("最高分"), QStringLiteral("极差"),
                           QStringLiteral("变异系数%")},
                          {140, 120, 60, 80, 80, 80, 80, 80, 80});
    agreementLayout->addWidget(objectGrid, 2);
    agreementLayout->addWidget(new QLabel(QStringLiteral("各评委与其他评委的一致性（偏离的评委标红）"), agreement));
    judgeGrid = makeGrid(agreement, "judgeGrid",
                         {QStringLiteral("评委"), QStringLiteral("评估对象数"), QStringLiteral("与他人均分之差"),
                          QStringLiteral("等级相关系数")},
                         {120, 90, 120, 110});
    agreementLayout->addWidget(judgeGrid, 1);
    tabs->addTab(agreement, QStringLiteral("评委一致性"));

    auto* grading = new QWidget(tabs);
    auto* gradingLayout = new QHBoxLayout(grading);
    gradeGrid = makeGrid(grading, "gradeGrid",
                         {QStringLiteral("对象"), QStringLiteral("部门"), QStringLiteral("最终分"), QStringLiteral("等级"),
                          QStringLiteral("等级范围")},
                         {140, 120, 80, 60, 140});
    gradingLayout->addWidget(gradeGrid, 3);
    bandGrid = makeGrid(grading, "bandGrid",
                        {QStringLiteral("等级"), QStringLiteral("范围"), QStringLiteral("对象数")}, {60, 140, 70});
    gradingLayout->addWidget(bandGrid, 2);
    tabs->addTab(grading, QStringLiteral("分级"));

    auto* charts = new QWidget(tabs);
    auto* chartsLayout = new QVBoxLayout(charts);
    auto* chartBar = new QHBoxLayout;
    chartBar->addWidget(new QLabel(QStringLiteral("对象："), charts));
    objectChoice = new QComboBox(charts);
    objectChoice->setObjectName(QStringLiteral("objectChoice"));
    objectChoice->setMinimumWidth(200);
    // Every change of the chosen object redraws the second chart; showLists blocks this signal
    // while it refills the list.
    connect(objectChoice, &QComboBox::currentIndexChanged, this, [this](int index) { showObject(index); });
    chartBar->addWidget(objectChoice);
    saveScoresButton = new QToolButton(charts);
    saveScoresButton->setObjectName(QStringLiteral("saveScoresChart"));
    saveScoresButton->setText(QStringLiteral("保存最终分图"));
    connect(saveScoresButton, &QToolButton::clicked, this, [this] { saveClicked(0); });
    chartBar->addWidget(saveScoresButton);
    saveObjectButton = new QToolButton(charts);
    saveObjectButton->setObjectName(QStringLiteral("saveObjectChart"));
    saveObjectButton->setText(QStringLiteral("保存对象图"));
    connect(saveObjectButton, &QToolButton::clicked, this, [this] { saveClicked(1); });
    chartBar->addWidget(saveObjectButton);
    chartBar->addStretch(1);
    chartsLayout->addLayout(chartBar);
    auto* chartRow = new QHBoxLayout;
    scoreChart = new QChartView(new QChart, charts);
    scoreChart->setObjectName(QStringLiteral("scoreChart"));
    scoreChart->setRenderHint(QPainter::Antialiasing);
    objectChart = new QChartView(new QChart, charts);
    objectChart->setObjectName(QStringLiteral("objectChart"));
    objectChart->setRenderHint(QPainter::Antialiasing);
    chartRow->addWidget(scoreChart, 3);
    chartRow->addWidget(objectChart, 2);
    chartsLayout->addLayout(chartRow, 1);
    tabs->addTab(charts, QStringLiteral("图表"));
}

bool AnalysisView::showLists(const SearchLists& lists, bool posts, rw::stats::Rule rule)
{
    const QStringList& all = lists.stat_analysis_list;
    // Both counts are needed before the section offsets can be computed.
    if (all.size() < 2)
        return false;
    const int objects = all[0].toInt(), judges = all[1].toInt();
    const int objectStart = 2, judgeStart = objectStart + objects * kObjectStride;
    const int wStart = judgeStart + judges * kJudgeStride, gradeStart = wStart + kConcordanceStride;
    // A size that disagrees with the counts, or zero objects, rejects the lists before anything is
    // stored or shown, so the view keeps its previous content.
    if (objects == 0 || all.size() != gradeStart + objects * kGradeStride)
        return false;
    // Kept for showObject, which runs later from the chooser and needs the same lists and rule.
    m_lists = lists;
    m_posts = posts;
    m_rule = rule;

    const QStringList w = section(all, wStart, kConcordanceStride);
    // An empty W shows the fourth concordance field instead. Otherwise the label shows W, the
    // number of judges who evaluated every object, and the object count.
    concordanceLabel->setText(
        w[0].isEmpty() ? QStringLiteral("肯德尔和谐系数W：无（%1）").arg(w[3])
                       : QStringLiteral("肯德尔和谐系数W：%1（%2位评委评估了全部%3个对象）").arg(w[0], w[1], w[2]));
    // Field 0 of each object and judge record is not shown; field 10 and field 5 respectively
    // decide which rows are coloured.
    fill(objectGrid, section(all, objectStart, objects * kObjectStride), kObjectStride, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10);
    fill(judgeGrid, section(all, judgeStart, judges * kJudgeStride), kJudgeStride, {1, 2, 3, 4}, 5);

    // Grades: the objects, then the bands they fall into.
    const QStringList graded = section(all, gradeStart, objects * kGradeStride);
    gradeGrid->setRowCount(objects + 1);
    std::map<int, std::pair<QString, int>> bands; // grade -> (range, count)
    int grades = 0;
    for (int r = 0; r < objects; ++r) {
        const int base = r * kGradeStride;
        // Grade record fields: 1 name, 2 department, 3 final score, 4 grade, 5 and 6 the range's
        // ends, 7 the count of objects in the grade. An object without a grade gets an empty
        // range.
        const QString range = graded[base + 4].isEmpty()
                                  ? QString()
                                  : graded[base + 5] + QStringLiteral(" - ") + graded[base + 6];
        for (const auto& [col, text] : {std::pair{0, graded[base + 1]}, std::pair{1, graded[base + 2]},
                                        std::pair{2, graded[base + 3]}, std::pair{3, graded[base + 4]},
                                        std::pair{4, range}})
            gradeGrid->setCell(col, r + 1, text);
        if (!graded[base + 4].isEmpty()) {
            const int grade = graded[base + 4].toInt();
            // Objects in the same grade overwrite one entry, so the band grid gets one row per
            // distinct grade, filled from the last object of that grade.
            bands[grade] = {range, graded[base + 7].toInt()};
            grades = std::max(grades, grade);
        }
    }
    bandGrid->setRowCount(int(bands.size()) + 1);
    int row = 1;
    // Walking the map backwards lists the highest grade first.
    for (auto band = bands.rbegin(); band != bands.rend(); ++band, ++row) {
        bandGrid->setCell(0, row, QString::number(band->first));
        bandGrid->setCell(1, row, band->second.first);
        bandGrid->setCell(2, row, QString::number(band->second.second));
    }

    // The final scores, highest first, one bar each in its grade's colour.
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("最终分（按等级着色）"));
    auto* series = new QStackedBarSeries;
    QStringList names;
    std::map<int, QBarSet*> sets;
    // Only objects with a final score get a category; the loop below skips the same objects, so
    // the values line up with the names.
    for (int r = 0; r < objects; ++r)
        if (!graded[r * kGradeStride + 3].isEmpty())
            names << graded[r * kGradeStride + 1];
    // One set is made per grade from 1 to the highest seen, including grades that no object holds.
    for (int g = grades; g >= 1; --g) {
        auto* set = new QBarSet(QStringLiteral("%1级").arg(g));
        set->setColor(gradeColour(g, grades));
        sets[g] = set;
    }
    double top = 0;
    for (int r = 0, bar = 0; r < objects; ++r) {
        const int base = r * kGradeStride;
        if (graded[base + 3].isEmpty())
            continue;
        const double score = graded[base + 3].toDouble();
        top = std::max(top, score);
        // Each scored object puts its score only into the set of its own grade and 0 into the
        // others, so its stacked bar shows one coloured segment. A score with an empty grade
        // matches no set and draws nothing.
        for (auto& [grade, set] : sets)
            set->append(grade == graded[base + 4].toInt() ? score : 0);
        ++bar;
    }
    // The series takes the sets from the highest grade down.
    for (auto grade = sets.rbegin(); grade != sets.rend(); ++grade)
        series->append(grade->second);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(names);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    // Leaves 5% headroom above the top score. With no positive score the axis runs to 1, so the
    // range is never empty.
    values->setRange(0, top > 0 ? top * 1.05 : 1);
    values->applyNiceNumbers();
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // QChartView::setChart releases the previous chart without deleting it, so it is deleted here
    // once the new one is in place.
    QChart* old = scoreChart->chart();
    scoreChart->setChart(chart);
    delete old;

    // Blocks currentIndexChanged while the chooser is cleared and refilled, so showObject isn't
    // called for each intermediate index; it is called once explicitly below.
    const QSignalBlocker quiet(objectChoice);
    objectChoice->clear();
    const int stride = SearchLayout::objectStride(posts);
    // Each object record gives its name (field 1) as the text and its id (field 0) as the data.
    // The stride depends on posts, and a trailing partial record is skipped.
    for (int i = 0; i + stride - 1 < lists.stat_obj_list.size(); i += stride)
        objectChoice->addItem(lists.stat_obj_list[i + 1], lists.stat_obj_list[i]);
    objectChoice->setCurrentIndex(0);
    showObject(0);
    return true;
}

// Draws one object's judges' totals as points, with the totals the rule drops in yellow and the
// final score as a horizontal line. It reads the lists and rule stored by showLists.
void AnalysisView::showObject(int index)
{
    auto* chart = new QChart;
    const QString object = objectChoice->itemData(index).toString();
    // The object's panel in order, with the totals and what the rule drops.
    QStringList judges;
    std::vector<rw::stats::JudgeScore> panel;
    const QStringList& assigned = m_lists.stat_judge_list;
    // Assignment fields: 0 judge id, 1 weight, 2 judge name, 3 object id. Ids are compared
    // exactly, without trimming.
    for (int i = 0; i + SearchLayout::kAssignmentStride - 1 < assigned.size(); i += SearchLayout::kAssignmentStride) {
        if (assigned[i + 3] != object)
            continue;
        rw::stats::JudgeScore score;
        score.weight = assigned[i + 1].toLongLong();
        const QStringList& totals = m_lists.stat_total_list;
        // Scans all totals without stopping, so when a (judge, object) pair has several totals the
        // last one is used; a judge without any keeps an empty total.
        for (int t = 0; t + 2 < totals.size(); t += SearchLayout::kTotalStride)
            if (totals[t] == assigned[i] && totals[t + 1] == object)
                score.total = totals[t + 2].toStdString();
        judges << assigned[i + 2];
        panel.push_back(score);
    }
    // summarise returns, in panel order, which totals the rule drops, and the final score if there
    // is one.
    const auto summary = rw::stats::summarise(panel, m_rule);
    chart->setTitle(objectChoice->itemText(index) + QStringLiteral("：各评委总分"));
    auto* counted = new QScatterSeries;
    counted->setName(QStringLiteral("计入的总分"));
    auto* dropped = new QScatterSeries;
    dropped->setName(QStringLiteral("去掉的总分"));
    dropped->setColor(kYellow);
    dropped->setBorderColor(Qt::darkGray);
    double top = 0;
    // Point j sits on category j, so a judge without a total leaves an empty slot under its name
    // rather than shifting the others.
    for (size_t j = 0; j < panel.size(); ++j) {
        if (!panel[j].total)
            continue;
        const double total = QString::fromStdString(*panel[j].total).toDouble();
        top = std::max(top, total);
        (summary.dropped[j] ? dropped : counted)->append(double(j), total);
    }
    chart->addSeries(counted);
    chart->addSeries(dropped);
    auto* line = new QLineSeries;
    if (summary.finalScore) {
        const double final = QString::fromStdString(*summary.finalScore).toDouble();
        line->setName(QStringLiteral("最终分 ") + QString::fromStdString(*summary.finalScore));
        // The line runs from -0.5 to count - 0.5 so it spans every category in full; with 4
        // judges, from -0.5 to 3.5.
        line->append(-0.5, final);
        line->append(double(panel.size()) - 0.5, final);
        top = std::max(top, final);
    }
    chart->addSeries(line);
    auto* axisX = new QBarCategoryAxis;
    // A placeholder category keeps the axis from being empty when the object has no judges.
    axisX->append(judges.isEmpty() ? QStringList{QStringLiteral("-")} : judges);
    chart->addAxis(axisX, Qt::AlignBottom);
    auto* axisY = new QValueAxis;
    // Leaves 10% headroom above the highest total or final score, and uses 1 when there is none.
    axisY->setRange(0, top > 0 ? top * 1.1 : 1);
    axisY->applyNiceNumbers();
    chart->addAxis(axisY, Qt::AlignLeft);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(counted), static_cast<QAbstractSeries*>(dropped),
                               static_cast<QAbstractSeries*>(line)}) {
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
    // As in showLists, the released chart is deleted after the swap.
    QChart* old = objectChart->chart();
    objectChart->setChart(chart);
    delete old;
}

bool AnalysisView::saveChart(const QString& file, int which) const
{
    QChartView* view = which == 0 ? scoreChart : objectChart;
    // grab() renders the view at its current on-screen size; the result of the save is returned.
    return view->grab().save(file, "PNG");
}

void AnalysisView::saveClicked(int which)
{
    // The object chart is proposed under the chosen object's name.
    const QString proposed = which == 0 ? QStringLiteral("最终分") : objectChoice->currentText();
    QString file = Messages::saveFileName(this, QStringLiteral("保存图片"), QStringLiteral("PNG图片 (*.png)"), nullptr,
                                          proposed);
    // An empty name means the dialog was cancelled, and nothing is saved.
    if (file.isEmpty())
        return;
    // The extension is added only when missing in any letter case, so "a.PNG" is kept as is.
    if (!file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        file += QStringLiteral(".png");
    const bool saved = saveChart(file, which);
    Messages::info(saved ? QStringLiteral("保存成功！") : QStringLiteral("保存失败！"), QStringLiteral("系统"));
}

// Copies the label and the four grids cell by cell. Each grid comes under a caption line, includes
// its heading row, and is followed by an empty line.
QVector<QVector<QByteArray>> AnalysisView::exportRows() const
{
    QVector<QVector<QByteArray>> rows;
    auto line = [&](const QStringList& cells) {
        QVector<QByteArray> row;
        for (const QString& cell : cells)
            row.push_back(cell.toUtf8());
        rows.push_back(row);
    };
    auto grid = [&](const QString& caption, const Grid* g) {
        line({caption});
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->colCount(); ++c)
                cells << g->cell(c, r);
            line(cells);
        }
        line({});
    };
    line({concordanceLabel->text()});
    grid(QStringLiteral("各对象的评分离散程度"), objectGrid);
    grid(QStringLiteral("各评委的一致性"), judgeGrid);
    grid(QStringLiteral("分级"), gradeGrid);
    grid(QStringLiteral("各等级"), bandGrid);
    // One width for all rows, as a grid has, and the writer's flag column.
    int width = 0;
    for (const auto& row : rows)
        width = std::max(width, int(row.size()) + 1);
    for (auto& row : rows)
        row.resize(width);
    return rows;
}
