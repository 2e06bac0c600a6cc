// The administrator's statistics: the stored results of one project, per
// evaluated object, per judge, or as the weighted summary by raw summation
// or gymnastics scoring; each view can be exported as a workbook.
#pragma once

#include "search_lists.h"

#include "kind.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QDoubleSpinBox;
class QSpinBox;
class QToolButton;
class AnalysisView;

namespace rw::client {
class Grid;
class WaitPanel;
} // namespace rw::client

// The window's worker modes.
namespace Tsearch_Thread {
enum Mode { Projects = 0, Objects = 1, Judges = 2, Elements = 3, Details = 4, Totals = 5, Export = 6, Analysis = 7 };
}

class TFrm_search : public QWidget {
    Q_OBJECT
public:
    explicit TFrm_search(QWidget* parent = nullptr);

    QLineEdit* Edit1;           // ids of the chosen objects or judges, joined by ","
    QLineEdit* Edit2;           // the kind: "1" job evaluation, "2" competency
    QRadioButton* RzRadioButton1; // 岗位明细查询 / 被测评人员查询
    QRadioButton* RzRadioButton2; // 评委明细查询
    QRadioButton* RzRadioButton3; // 综合汇总查询
    QRadioButton* RzRadioButton4; // 评估分析
    QComboBox* RzComboBox1;     // the projects of the kind
    QLabel* Label1;             // what the selection holds
    QLineEdit* RzEdit1;         // the chosen names; a click chooses
    QComboBox* RzComboBox2;     // 请选择 / 原始汇总法 / 体操评分法
    QToolButton* RzBitBtn1;     // 查询
    QToolButton* RzBitBtn2;     // 导出
    QWidget* selectionPanel;
    QWidget* rulePanel;
    QWidget* gradePanel;        // the analysis's grades
    QSpinBox* gradeCount;       // 2-20
    QLineEdit* gradeEdges;      // lower edges of grades 2..k; empty: equal widths
    QDoubleSpinBox* variationLimit;   // % above which an object's totals spread too far
    QDoubleSpinBox* correlationLimit; // below which a judge ranks apart
    AnalysisView* analysisView; // the analysis, in place of the grid
    QWidget* resultArea;
    QLabel* RzPanel4;           // the result's title; property "rule" 1 after gymnastics
    rw::client::Grid* asg1;

    QString kind() const;       // Edit2, trimmed
    void setKind(rw::client::Kind kind); // by the opener, before the window shows
    int view() const;           // 0, 1, 2 or 3 after the chosen radio button
    int ruleTag() const;
    // What the last completed query gathered.
    const SearchLists& lists() const { return *m_lists; }

    void viewChanged();         // any radio button
    void projectChanged();
    void chooseSelection(); // opens the selection dialog
    void runQuery(); // 查询
    void exportResults(); // 导出

    // The same, under the form's own names.
    void RzEdit1Click() { chooseSelection(); }
    void RzBitBtn1Click() { runQuery(); }
    void RzBitBtn2Click() { exportResults(); }

    // The selection dialog hands back names and ids.
    void takeSelection(const QString& names, const QString& ids);

signals:
    // A request of this window has completed (its mode).
    void requestDone(int mode);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearSelection();
    QString selectionCaption() const;
    QString projectId() const;
    QString resultTitle() const;
    // Runs one step of a query chain, then the next from its completion.
    void runStep(int mode, std::function<void()> work, std::function<void()> next);
    void queried(const std::shared_ptr<SearchLists>& lists, int queryView, int rule);
    void showNoData();

    std::shared_ptr<SearchLists> m_lists = std::make_shared<SearchLists>();
    rw::client::WaitPanel* m_wait;
    bool m_shown = false;
};
