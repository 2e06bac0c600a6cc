/*
 * The statistics query window for one project has four views: object details (0), judge details
 * (1), a summary (2) and an analysis (3). The first show fills the project list. Views 0 and 1
 * take a selection of ids from the picker dialog, views 2 and 3 take a calculation rule, and view
 * 3 also takes the grading settings. runQuery chains library calls on worker requests while the
 * window stays disabled, and queried renders the collected lists into the grid or the analysis
 * view. exportResults snapshots what is shown and writes it through the library.
 */
#include "TFrm_search.h"

#include "Iemp1.h"
#include "Iquery.h"
#include "Public_s.h"
#include "TFrm_prj_gw_emp.h"
#include "analysis_view.h"
#include "control_refs.h"
#include "grid.h"
#include "look.h"
#include "messages.h"
#include "request.h"
#include "search_grid.h"
#include "wait_panel.h"
#include "widgets.h"
#include "kind.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

using rw::client::Messages;

namespace {

const QString kSystem = QStringLiteral("系统");
const QString kNoData = QStringLiteral("暂时没有您要的数据！");
// exportResults compares these texts with the filter the save dialog reports to pick the
// extension, so they must stay identical to the filters passed in.
const QString kSaveXls = QStringLiteral("Excel文件 (*.xls)");
const QString kSaveXlsx = QStringLiteral("Excel 2007文件 (*.xlsx)");

// Builds a bare row container with a horizontal layout; callers add their widgets through its
// layout().
QWidget* panel(QWidget* parent, const char* name)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return box;
}

} // namespace

TFrm_search::TFrm_search(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frm_search"));
    setAutoFillBackground(true);
    setFont(rw::client::look::songti(12));
    // Edit1 holds the chosen ids joined by commas, and Edit2 holds the kind text that kind()
    // reads.
    Edit1 = rw::client::hiddenField(this, "Edit1");
    Edit2 = rw::client::hiddenField(this, "Edit2");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);

    // The views.
    auto* views = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const char* captions[] = {"岗位明细查询", "评委明细查询", "综合汇总查询", "评估分析"};
    QRadioButton** buttons[] = {&RzRadioButton1, &RzRadioButton2, &RzRadioButton3, &RzRadioButton4};
    // The button ids 0 to 3 follow the view numbers, but view() reads the check states, not these
    // ids.
    for (int tag = 0; tag < 4; ++tag) {
        auto* radio = new QRadioButton(QString::fromUtf8(captions[tag]), this);
        radio->setObjectName(QStringLiteral("RzRadioButton%1").arg(tag + 1));
        group->addButton(radio, tag);
        views->addWidget(radio);
        *buttons[tag] = radio;
    }
    RzRadioButton1->setChecked(true);
    // Every click, even on the view already checked, hides the result and, for views 0 and 1,
    // clears the selection.
    connect(group, &QButtonGroup::idClicked, this, [this] { viewChanged(); });
    views->addStretch(1);
    layout->addLayout(views);

    // The criteria.
    auto* criteria = new QHBoxLayout;
    criteria->setSpacing(10);
    auto* projectPanel = panel(this, "RzPanel1");
    projectPanel->layout()->addWidget(new QLabel(QStringLiteral("评估项目："), projectPanel));
    RzComboBox1 = new QComboBox(projectPanel);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    // As wide as a project's name needs, up to a limit: a long name must
    // not push the commands off the screen.
    RzComboBox1->setMinimumWidth(220);
    RzComboBox1->setMaximumWidth(360);
    RzComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Index 0 is the prompt: runQuery and chooseSelection treat an index of 0 or less as no
    // project chosen. This item carries no data, so projectId() gives an empty string for it.
    RzComboBox1->addItem(QStringLiteral("请选择"));
    // activated fires only on a user's choice, so filling the combo does not clear the selection
    // by itself.
    connect(RzComboBox1, &QComboBox::activated, this, [this] { projectChanged(); });
    projectPanel->layout()->addWidget(RzComboBox1);
    criteria->addWidget(projectPanel);

    selectionPanel = panel(this, "RzPanel2");
    Label1 = new QLabel(QStringLiteral("被评估的岗位"), selectionPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    selectionPanel->layout()->addWidget(Label1);
    selectionPanel->layout()->addWidget(new QLabel(QStringLiteral("："), selectionPanel));
    RzEdit1 = new QLineEdit(selectionPanel);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setReadOnly(true);
    RzEdit1->setMinimumWidth(280);
    RzEdit1->setCursor(Qt::PointingHandCursor);
    RzEdit1->setPlaceholderText(QStringLiteral("点击选择"));
    // The field is read-only; a click on it opens the picker through eventFilter.
    RzEdit1->installEventFilter(this);
    selectionPanel->layout()->addWidget(RzEdit1);
    criteria->addWidget(selectionPanel);

    rulePanel = panel(this, "RzPanel3");
    rulePanel->layout()->addWidget(new QLabel(QStringLiteral("计算规则："), rulePanel));
    RzComboBox2 = new QComboBox(rulePanel);
    RzComboBox2->setObjectName(QStringLiteral("RzComboBox2"));
    // The index goes to the library unchanged, with 1 for the raw summary and 2 for gymnastics
    // scoring, and queried maps 2 to Rule::Gymnastics.
    RzComboBox2->addItems({QStringLiteral("请选择"), QStringLiteral("原始汇总法"), QStringLiteral("体操评分法")});
    rulePanel->layout()->addWidget(RzComboBox2);
    rulePanel->hide();
    criteria->addWidget(rulePanel);

    gradePanel = panel(this, "gradePanel");
    gradePanel->layout()->addWidget(new QLabel(QStringLiteral("等级数："), gradePanel));
    gradeCount = new QSpinBox(gradePanel);
    gradeCount->setObjectName(QStringLiteral("gradeCount"));
    // Typed boundaries must number one fewer than the grades, as queried's message says. For
    // example, 3 grades need two boundaries, such as 400,700.
    gradeCount->setRange(2, 20);
    gradeCount->setValue(5);
    gradePanel->layout()->addWidget(gradeCount);
    gradePanel->layout()->addWidget(new QLabel(QStringLiteral("分界："), gradePanel));
    gradeEdges = new QLineEdit(gradePanel);
    gradeEdges->setObjectName(QStringLiteral("gradeEdges"));
    gradeEdges->setPlaceholderText(QStringLiteral("空：等宽分级；或如 400,700"));
    gradeEdges->setMinimumWidth(180);
    gradePanel->layout()->addWidget(gradeEdges);
    gradePanel->layout()->addWidget(new QLabel(QStringLiteral("变异系数阈值%："), gradePanel));
    variationLimit = new QDoubleSpinBox(gradePanel);
    variationLimit->setObjectName(QStringLiteral("variationLimit"));
    variationLimit->setRange(0, 100);
    variationLimit->setDecimals(1);
    variationLimit->setValue(15);
    gradePanel->layout()->addWidget(variationLimit);
    gradePanel->layout()->addWidget(new QLabel(QStringLiteral("相关系数阈值："), gradePanel));
    correlationLimit = new QDoubleSpinBox(gradePanel);
    correlationLimit->setObjectName(QStringLiteral("correlationLimit"));
    correlationLimit->setRange(-1, 1);
    correlationLimit->setDecimals(2);
    correlationLimit->setSingleStep(0.05);
    correlationLimit->setValue(0.3);
    gradePanel->layout()->addWidget(correlationLimit);
    gradePanel->hide();

    auto* commandPanel = panel(this, "RzPanel5");
    auto command = [&](const char* name, const QString& caption, void (TFrm_search::*handler)()) {
        auto* button = new QToolButton(commandPanel);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(caption);
        button->setFixedSize(64, 26);
        connect(button, &QToolButton::clicked, this, handler);
        commandPanel->layout()->addWidget(button);
        return button;
    };
    RzBitBtn1 = command("RzBitBtn1", QStringLiteral("查询"), &TFrm_search::runQuery);
    RzBitBtn2 = command("RzBitBtn2", QStringLiteral("导出"), &TFrm_search::exportResults);
    criteria->addWidget(commandPanel);
    criteria->addStretch(1);
    layout->addLayout(criteria);
    // The analysis's settings take a row of their own, so that the window
    // fits a screen of 1024 pixels.
    auto* analysisRow = new QHBoxLayout;
    analysisRow->addWidget(gradePanel);
    analysisRow->addStretch(1);
    layout->addLayout(analysisRow);

    // The result: its title and the grid.
    resultArea = new QWidget(this);
    resultArea->setObjectName(QStringLiteral("RzPanel6"));
    auto* result = new QVBoxLayout(resultArea);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(4);
    RzPanel4 = new QLabel(resultArea);
    RzPanel4->setObjectName(QStringLiteral("RzPanel4"));
    RzPanel4->setFont(rw::client::look::songti(14, true));
    // This property records whether the grid shown used gymnastics scoring (1) or not (0); ruleTag
    // reads it back for the export.
    RzPanel4->setProperty("rule", 0);
    result->addWidget(RzPanel4);
    asg1 = new rw::client::Grid(0, resultArea);
    asg1->setObjectName(QStringLiteral("asg1"));
    asg1->setDefaultRowHeight(SearchGrid::kRowHeight);
    asg1->setSelectionMode(QAbstractItemView::NoSelection);
    asg1->setWordWrap(true);
    asg1->setTextElideMode(Qt::ElideNone);
    asg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    asg1->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: silver; }"));
    // The grid starts empty with 2 columns and 1 row, and exportResults treats an empty cell (0,1)
    // as no result.
    asg1->setColCount(2);
    asg1->setRowCount(1);
    result->addWidget(asg1, 1);
    analysisView = new AnalysisView(resultArea);
    analysisView->hide();
    result->addWidget(analysisView, 1);
    resultArea->hide();
    layout->addWidget(resultArea, 1);
    layout->addStretch(0);

    m_wait = new rw::client::WaitPanel(this);
}

QString TFrm_search::kind() const
{
    return Public_s::Trimmed(Edit2->text());
}

void TFrm_search::setKind(Kind kind)
{
    Edit2->setText(kindText(kind));
}

int TFrm_search::view() const
{
    if (RzRadioButton4->isChecked())
        return 3;
    // The views map to numbers as follows: button 4 is 3, button 3 is 2, button 2 is 1, and
    // anything else, including button 1, is 0.
    return RzRadioButton3->isChecked() ? 2 : (RzRadioButton2->isChecked() ? 1 : 0);
}

int TFrm_search::ruleTag() const
{
    return RzPanel4->property("rule").toInt();
}

QString TFrm_search::selectionCaption() const
{
    if (view() == 1)
        return QStringLiteral("选择评委人员");
    // View 1 always picks judges; views 0 and above pick posts or persons by the kind.
    return kindOf(kind()) == Kind::Posts ? QStringLiteral("被评估的岗位") : QStringLiteral("被测评的人员");
}

QString TFrm_search::projectId() const
{
    return Public_s::Trimmed(RzComboBox1->currentData().toString());
}

QString TFrm_search::resultTitle() const
{
    return (kindOf(kind()) == Kind::Posts ? QStringLiteral("岗位评估项目：") : QStringLiteral("胜任力测评项目：")) +
           RzComboBox1->currentText();
}

void TFrm_search::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The captions and the project list are set up once, on the first show only.
    if (m_shown)
        return;
    m_shown = true;
    const bool posts = kindOf(kind()) == Kind::Posts;
    if (!posts) {
        RzRadioButton1->setText(QStringLiteral("被测评人员查询"));
        Label1->setText(QStringLiteral("被测评的人员"));
    }
    // The kind goes into the statement as a bare number; only "1" or "2" do.
    const QString sql = QStringLiteral("select id,prjname as sname from prj where bs=") +
                        kindText(kindOf(kind())) + QStringLiteral(" order by id desc");
    // The combo reaches the worker through a guarded pointer rather than a raw one.
    QPointer<QComboBox> combo = RzComboBox1;
    rw::client::Request(this, Tsearch_Thread::Projects)
        .disabling(this)
        .waiting(m_wait)
        .run([combo, sql] { Iemp1::SzCboList(combo, sql, 1); })
        .then([this](int done) {
            // Reloading the project list makes any ids chosen earlier meaningless, so they are
            // cleared here.
            clearSelection();
            emit requestDone(done);
        })
        .start();
}

bool TFrm_search::eventFilter(QObject* watched, QEvent* event)
{
    // The picker opens only while the window is enabled, so it cannot open during a running query
    // or export.
    if (watched == RzEdit1 && event->type() == QEvent::MouseButtonRelease && isEnabled())
        chooseSelection();
    return QWidget::eventFilter(watched, event);
}

void TFrm_search::clearSelection()
{
    Edit1->clear();
    RzEdit1->clear();
}

void TFrm_search::takeSelection(const QString& names, const QString& ids)
{
    RzEdit1->setText(names);
    Edit1->setText(ids);
}

void TFrm_search::projectChanged()
{
    // Chosen objects or judges belong to one project, so picking another project drops them.
    clearSelection();
}

void TFrm_search::viewChanged()
{
    resultArea->hide();
    Public_s::Clear_asg0(asg1, 1);
    const int chosen = view();
    // Views 2 and 3 cover the whole project, so they ask for a rule instead of a selection.
    const bool wholeProject = chosen >= 2;
    selectionPanel->setVisible(!wholeProject);
    rulePanel->setVisible(wholeProject);
    gradePanel->setVisible(chosen == 3);
    asg1->setVisible(chosen != 3);
    analysisView->setVisible(chosen == 3);
    // Views 0 and 1 pick different kinds of ids, so switching between them clears the selection.
    if (!wholeProject) {
        clearSelection();
        Label1->setText(selectionCaption());
    }
}

void TFrm_search::chooseSelection()
{
    // No picker opens without a project, nor for the whole-project views.
    if (RzComboBox1->currentIndex() <= 0 || view() >= 2)
        return;
    // The dialog deletes itself on close. open() shows it modally without blocking here, and the
    // choice comes back through takeSelection.
    auto* dialog = new TFrm_prj_gw_emp(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The list kind passed is "1" for judges in view 1, and "0" for objects otherwise.
    dialog->prepare(selectionCaption(), view() == 1 ? QStringLiteral("1") : QStringLiteral("0"), kind(), projectId());
    dialog->open();
}

void TFrm_search::runQuery()
{
    const int chosen = view();
    if (RzComboBox1->currentIndex() <= 0) {
        Messages::info(QStringLiteral("请选择评估项目！"), kSystem);
        RzComboBox1->setFocus();
        return;
    }
    // The detail views need at least one chosen id; the message names judges for view 1 and posts
    // or persons for view 0.
    if (chosen < 2 && Public_s::Trimmed(Edit1->text()).isEmpty()) {
        QString text = QStringLiteral("请选择评委！");
        if (chosen == 0)
            text = kindOf(kind()) == Kind::Posts ? QStringLiteral("请选择被评估的岗位！")
                                                : QStringLiteral("请选择被测评的人员！");
        Messages::info(text, kSystem);
        RzEdit1->setFocus();
        return;
    }
    if (chosen >= 2 && RzComboBox2->currentIndex() <= 0) {
        Messages::info(QStringLiteral("请选择计算规则！"), kSystem);
        RzComboBox2->setFocus();
        return;
    }

    // The whole chain runs with the window disabled; its lists are its own.
    const QString project = projectId(), which = kind();
    const int rule = RzComboBox2->currentIndex();
    auto lists = std::make_shared<SearchLists>();
    // The window stays disabled, with the wait panel raised, until queried's restore runs at the
    // end of the chain.
    setEnabled(false);
    m_wait->raise();
    m_wait->show();
    // Every branch of the chain ends in finish, which passes the view and rule captured here to
    // queried.
    auto finish = [this, lists, chosen, rule] { queried(lists, chosen, rule); };
    auto detail = [=, this] {
        runStep(Tsearch_Thread::Elements, [=] { lists->stat_elem_list = Iquery::Get_s_wd_ys_reg(project); }, [=, this] {
            runStep(Tsearch_Thread::Details, [=] { lists->stat_detail_list = Iquery::Get_s_mx_reg(project, which); },
                    finish);
        });
    };
    const int grades = gradeCount->value();
    const QString edges = Public_s::Trimmed(gradeEdges->text());
    // The thresholds go to the library as text with fixed decimals; for example, 15 becomes "15.0"
    // and 0.3 becomes "0.30".
    const QString variation = QString::number(variationLimit->value(), 'f', 1);
    const QString correlation = QString::number(correlationLimit->value(), 'f', 2);
    auto analysis = [=, this] {
        runStep(Tsearch_Thread::Analysis,
                [=] {
                    lists->stat_analysis_list =
                        Iquery::Get_s_fx_reg(project, which, rule, grades, edges, variation, correlation);
                },
                finish);
    };
    auto summary = [=, this] {
        runStep(Tsearch_Thread::Totals, [=] { lists->stat_total_list = Iquery::Get_s_hz_reg(project, which); },
                chosen == 3 ? std::function<void()>(analysis) : std::function<void()>(finish));
    };
    // The analysis reads the objects and judges as the summary does.
    const int listQuery = chosen == 3 ? 2 : chosen;
    // The steps run in order. For view 0 or 1, they are objects, judges, elements, details and
    // finish. For view 2, they are objects, judges, totals and finish. For view 3, they are
    // objects and judges with query 2, then totals, analysis and finish.
    runStep(Tsearch_Thread::Objects, [=] { lists->stat_obj_list = Iquery::Get_s_gw_reg(project, listQuery, which); },
            [=, this] {
                runStep(Tsearch_Thread::Judges,
                        [=] { lists->stat_judge_list = Iquery::Get_s_emp_reg(project, listQuery, which); },
                        chosen >= 2 ? std::function<void()>(summary) : std::function<void()>(detail));
            });
}

void TFrm_search::runStep(int mode, std::function<void()> work, std::function<void()> next)
{
    // Each step starts the next from its completion; a step the binding
    // layer abandoned still goes on, so the window comes back at the end.
    rw::client::Request(this, mode)
        .run(std::move(work))
        .then([this, next = std::move(next)](int done) {
            // The next step is started before requestDone is emitted for this one.
            next();
            emit requestDone(done);
        })
        .start();
}

void TFrm_search::queried(const std::shared_ptr<SearchLists>& lists, int queryView, int queryRule)
{
    // The lists are kept so that they outlive the chain; later renders read from them.
    m_lists = lists;
    const bool posts = kindOf(kind()) == Kind::Posts;
    auto restore = [this] {
        setEnabled(true);
        m_wait->hide();
    };
    if (queryView == 3) {
        const auto rule = queryRule == 2 ? rw::stats::Rule::Gymnastics : rw::stats::Rule::Raw;
        // A failed analysis is reported as malformed boundaries whenever any were typed, and as
        // missing data otherwise.
        if (!analysisView->showLists(*lists, posts, rule)) {
            resultArea->hide();
            restore();
            Messages::info(Public_s::Trimmed(gradeEdges->text()).isEmpty()
                               ? kNoData
                               : QStringLiteral("分界需为%1个从小到大的数，以逗号分隔！").arg(gradeCount->value() - 1),
                           kSystem);
            return;
        }
        resultArea->show();
        RzPanel4->setText(resultTitle());
        // The analysis result always carries rule 0 for the export, whichever rule was used.
        RzPanel4->setProperty("rule", 0);
        restore();
        return;
    }
    if (queryView == 2) {
        const auto outcome = SearchGrid::buildSummary(
            asg1, *lists, posts, queryRule == 2 ? rw::stats::Rule::Gymnastics : rw::stats::Rule::Raw);
        // Any outcome other than Built hides the result. Too few judges under gymnastics scoring
        // gets its own message, and anything else reads as missing data.
        if (outcome != SearchGrid::Outcome::Built) {
            resultArea->hide();
            restore();
            Messages::info(outcome == SearchGrid::Outcome::TooFewJudges
                               ? QStringLiteral("选择体操评分法，每个岗位下的评委需要三人以上！")
                               : kNoData,
                           kSystem);
            return;
        }
        resultArea->show();
        RzPanel4->setText(resultTitle());
        RzPanel4->setProperty("rule", queryRule == 2 ? 1 : 0);
        restore();
        return;
    }
    // The details need at least one stored choice and one full element record; otherwise the
    // previous result stays as it was.
    if (lists->stat_detail_list.isEmpty() || lists->stat_elem_list.size() < SearchLayout::kElementStride) {
        restore();
        Messages::info(kNoData, kSystem);
        return;
    }
    resultArea->show();
    if (QLayout* outer = layout())
        outer->activate(); // the grid's width is known only once it is laid out
    RzPanel4->setText(resultTitle());
    RzPanel4->setProperty("rule", 0);
    // The ids in Edit1 are read at render time; they cannot change during the chain because the
    // window is disabled. The column widths are fitted to the viewport's width after the layout
    // pass.
    SearchGrid::buildDetail(asg1, *lists, queryView, posts, SearchLayout::selectedIds(Edit1->text()),
                            asg1->viewport()->width());
    restore();
}

void TFrm_search::exportResults()
{
    const bool analysed = view() == 3;
    // Nothing is exported while no result shows, or when a grid view's first data cell is empty.
    if (!resultArea->isVisible() || (!analysed && Public_s::Trimmed(asg1->cell(0, 1)).isEmpty()))
        return;
    const QString viewName = analysed      ? QStringLiteral("评估分析")
                             : view() == 2 ? QStringLiteral("综合汇总")
                             : view() == 1 ? QStringLiteral("评委明细")
                             : kindOf(kind()) == Kind::Posts ? QStringLiteral("岗位明细")
                                                            : QStringLiteral("被测评人员明细");
    QString chosenFilter;
    QString file = Messages::saveFileName(this, QStringLiteral("导出"), kSaveXls + QStringLiteral(";;") + kSaveXlsx,
                                          &chosenFilter, RzComboBox1->currentText() + QLatin1Char('_') + viewName);
    if (file.isEmpty())
        return;
    // A name already ending in .xls or .xlsx is kept, and any other name gets the chosen filter's
    // extension. For example, "a.txt" with the xlsx filter becomes "a.txt.xlsx".
    const bool xlsx = file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    if (!xlsx && !file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        file += chosenFilter == kSaveXlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
    // The grid as shown, taken here; the window stays disabled until written.
    auto grid = std::make_shared<rw::client::GridSnapshot>(analysed ? analysisView->exportRows() : asg1->snapshot());
    const QString title = RzPanel4->text() + (analysed ? QStringLiteral(" 评估分析") : QString());
    // The view goes to the library numbered from 1, so the analysis is sent as "4".
    const QString which = kind(), number = QString::number(view() + 1);
    // The rule comes from the result last shown, not from the combo's current choice.
    const int rule = ruleTag();
    // The worker sets this flag and the completion handler reads it, so the message reflects the
    // library's answer.
    auto written = std::make_shared<bool>(false);
    rw::client::Request(this, Tsearch_Thread::Export)
        .disabling(this)
        .waiting(m_wait)
        .run([=] { *written = Iquery::pg_dc_excel(*grid, file, title, number, rule, which); })
        .then([this, written](int done) {
            // The window is back before the answer shows.
            setEnabled(true);
            m_wait->hide();
            Messages::info(*written ? QStringLiteral("导出成功！") : QStringLiteral("导出失败！"), kSystem);
            emit requestDone(done);
        })
        .start();
}
