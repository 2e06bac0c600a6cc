// The statistics window's "评估分析" view: how far the judges agree (per
// object, per judge, Kendall's W), the objects in grade bands, and two
// charts: the final scores by grade, and one object's judges' totals around
// its final score.  It shows what the statistics library computed.
#pragma once

#include "search_lists.h"
#include "stats/weighted_summary.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;

class QChartView;

namespace rw::client {
class Grid;
}

class AnalysisView : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisView(QWidget* parent = nullptr);

    // Shows the lists of one query; false when they hold no analysis.
    bool showLists(const SearchLists& lists, bool posts, rw::stats::Rule rule);
    // The analysis as one grid, its sections one after the other, for the
    // workbook.
    QVector<QVector<QByteArray>> exportRows() const;
    // The chart on its tab (the scores' or the object's) as a PNG.
    bool saveChart(const QString& file, int which) const;

    QLabel* concordanceLabel;
    QTabWidget* tabs;               // 评委一致性 / 分级 / 图表
    rw::client::Grid* objectGrid;   // agreement per object; flagged rows red
    rw::client::Grid* judgeGrid;    // agreement per judge; flagged rows red
    rw::client::Grid* gradeGrid;    // objects by final score with their grade
    rw::client::Grid* bandGrid;     // the bands with their ranges and counts
    QChartView* scoreChart;         // final scores, sorted, coloured by grade
    QChartView* objectChart;        // the chosen object's totals
    QComboBox* objectChoice;        // which object the second chart shows
    QToolButton* saveScoresButton;  // 保存最终分图
    QToolButton* saveObjectButton;  // 保存对象图

    // Asks for a file and saves that chart (0 the scores', 1 the object's).
    void saveClicked(int which);

private:
    void showObject(int index);

    SearchLists m_lists;
    bool m_posts = true;
    rw::stats::Rule m_rule = rw::stats::Rule::Raw;
};
