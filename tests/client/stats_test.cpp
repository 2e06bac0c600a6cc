// The statistics window, its selection dialog and the weighted summary,
// driven against the real libraries; the grid builders also on small
// hand-made lists where the libraries could not produce the case.
#include "Public_s.h"
#include "TFrmLst.h"
#include "TFrm_prj_gw_emp.h"
#include "TFrm_search.h"
#include "analysis_view.h"
#include "client_support.h"
#include "emp_api.h"
#include "grid.h"
#include "library_handles.h"
#include "messages.h"
#include "prj_api.h"
#include "python_tools.h"
#include "request.h"
#include "sco_api.h"
#include "search_grid.h"
#include "tpl_api.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScatterSeries>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QComboBox>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <map>
#include <optional>

using rw::client::Messages;

namespace {

using Strings = std::vector<std::string>;
// The colour the summary gives to totals dropped by the gymnastics rule, compared against
// cellColor.
const QColor kYellow(255, 255, 0);

// A judge of a summary case: weight and total (none: the judge has not scored).
struct CaseJudge {
    // Shown in the judge's header as name(weight)%.
    int weight;
    // Empty when the judge has not scored: no score is saved and the judge's cell stays blank.
    std::optional<int> total;
};
using CaseJudges = QVector<CaseJudge>;

// Shorthand for turning library ids and names into QString.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Lets QTest::addColumn<CaseJudges> hold the judge lists of theSummaryFollowsItsRules_data.
Q_DECLARE_METATYPE(CaseJudges)

class StatsTest : public QObject, private rwtest::LibraryHandles {
    Q_OBJECT
private slots:
    void initTestCase() { rwtest::setUpClient(); }
    void init()
    {
        // Each slot reopens the libraries and starts from cleared caches and a freshly seeded
        // organisation.
        openLibraries();
        // singleTemplate and doubleTemplate return a cached id when one is set. Clearing every id
        // and map makes each slot save its own templates and learn its own levels.
        post.clear();
        person.clear();
        levelOf.clear();
        elementsOf.clear();
        singleId.clear();
        doubleId.clear();
        doublePersonId.clear();
        // Four posts and five people, seeded again before each slot.
        seedOrganisation();
    }
    void cleanup()
    {
        // The shell and the window docked in it go before the libraries are closed.
        shell.reset();
        closeLibraries();
    }

    // Each entry of the shell docks TFrm_search with its own kind. The window's first load is
    // awaited through requestDone before its first radio button caption and its "请选择" entry are
    // checked.
    void theShellDocksTheWindowForEitherKind()
    {
        TFrmLst lst;
        lst.Edit1->setText("1");
        lst.show();
        // Entry panel, expected kind, and the caption of the first radio button.
        for (const auto& [entry, kind, caption] :
             {std::tuple{"RzPanel32", "1", "岗位明细查询"}, std::tuple{"RzPanel42", "2", "被测评人员查询"}}) {
            lst.entryClick(entry);
            auto* docked = qobject_cast<TFrm_search*>(lst.dockedWindow());
            QVERIFY(docked);
            QCOMPARE(docked->kind(), QString(kind));
            QSignalSpy started(docked, &TFrm_search::requestDone);
            if (!started.count())
                QVERIFY(started.wait(5000));
            QCOMPARE(docked->RzRadioButton1->text(), QString::fromUtf8(caption));
            QCOMPARE(docked->RzComboBox1->itemText(0), QString("请选择"));
        }
    }

    void theProjectListHoldsTheKindsProjectsNewestFirst()
    {
        // Both projects use the one cached template, each with 甲 scoring 出纳 at 800.
        const std::string first = project("一号", singleTemplate(), {{"出纳", {{"甲", 100, 800}}}});
        const std::string second = project("二号", singleTemplate(), {{"出纳", {{"甲", 100, 800}}}});
        TFrm_search* w = openSearch("1");
        // "请选择" plus the two projects of kind "1", newest first.
        QCOMPARE(w->RzComboBox1->count(), 3);
        QCOMPARE(w->RzComboBox1->itemText(1), QString("二号"));
        // Each item's data holds the project id.
        QCOMPARE(w->RzComboBox1->itemData(1).toString(), q(second));
        QCOMPARE(w->RzComboBox1->itemText(2), QString("一号"));
        QCOMPARE(w->RzComboBox1->currentIndex(), 0);
        // No project of the other kind.
        shell.reset();
        // A window of kind "2" lists only "请选择".
        QCOMPARE(openSearch("2")->RzComboBox1->count(), 1);
    }

    // Each row stops the query at a different check, in this order: the project first, then the
    // selection the view needs (posts for kind "1", persons for kind "2", judges for view 1), then
    // the rule for summary view 2. focus names the widget that should end up with the keyboard
    // focus.
    void queryChecksComeInOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("chooseProject");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The summary view without a project stops at the project, before the rule is checked.
        QTest::newRow("no project, summary") << "1" << 2 << false << "请选择评估项目！" << "RzComboBox1";
        QTest::newRow("no project, objects") << "1" << 0 << false << "请选择评估项目！" << "RzComboBox1";
        QTest::newRow("no posts chosen") << "1" << 0 << true << "请选择被评估的岗位！" << "RzEdit1";
        QTest::newRow("no persons chosen") << "2" << 0 << true << "请选择被测评的人员！" << "RzEdit1";
        QTest::newRow("no judges chosen") << "1" << 1 << true << "请选择评委！" << "RzEdit1";
        // With a project chosen, the summary needs no selection but does need a rule from
        // RzComboBox2.
        QTest::newRow("no rule") << "1" << 2 << true << "请选择计算规则！" << "RzComboBox2";
    }
    void queryChecksComeInOrder()
    {
        QFETCH(QString, kind);
        QFETCH(int, view);
        QFETCH(bool, chooseProject);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        if (kind == "1")
            project("项目", singleTemplate(), {{"出纳", {{"甲", 100, 800}}}});
        else
            personProject();
        TFrm_search* w = openSearch(kind);
        if (chooseProject)
            choose(w, kind == "1" ? "项目" : "测评");
        pickView(w, view);
        Messages::clearShown();
        // Counts requests started; none may start when a check fails.
        QSignalSpy requests(w, &TFrm_search::requestDone);
        w->RzBitBtn1Click();
        QCOMPARE(Messages::last().text, message);
        QCOMPARE(Messages::last().title, QString("系统"));
        // Exactly one message, because the first failing check stops the rest.
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(requests.count(), 0);
        // Focus moves to the field the message asks for.
        QCOMPARE(w->focusWidget() ? w->focusWidget()->objectName() : QString(), focus);
    }

    void changingTheProjectOrTheViewEmptiesTheSelection()
    {
        project("项目", singleTemplate(), {{"出纳", {{"甲", 100, 800}}}});
        project("其他", singleTemplate(), {{"出纳", {{"甲", 100, 800}}}});
        TFrm_search* w = openSearch("1");
        choose(w, "项目");
        // takeSelection puts the names in RzEdit1 and the ids in Edit1, as if they had been chosen
        // in the dialog.
        w->takeSelection("出纳", q(post["出纳"]));
        // Changing the project empties both fields.
        choose(w, "其他");
        QVERIFY(w->Edit1->text().isEmpty());
        QVERIFY(w->RzEdit1->text().isEmpty());
        w->takeSelection("出纳", q(post["出纳"]));
        // Changing the view empties them too, and relabels the field for judges.
        pickView(w, 1);
        QVERIFY(w->Edit1->text().isEmpty());
        QCOMPARE(w->Label1->text(), QString("选择评委人员"));
        // The summary view hides the selection and shows the rule choice.
        pickView(w, 2);
        QVERIFY(w->selectionPanel->isHidden());
        QVERIFY(!w->rulePanel->isHidden());
        pickView(w, 0);
        QCOMPARE(w->Label1->text(), QString("被评估的岗位"));
        QVERIFY(w->rulePanel->isHidden());
    }

    void theSelectionDialogHandsBackIdsInListOrder()
    {
        // Four posts with one judge each, so both lists hold four entries.
        const std::string id = project("项目", singleTemplate(),
                                       {{"出纳", {{"甲", 100, 800}}},
                                        {"会计", {{"乙", 100, 700}}},
                                        {"审计", {{"丙", 100, 600}}},
                                        {"稽核", {{"丁", 100, 900}}}});
        TFrm_search* w = openSearch("1");
        // Nothing opens while "请选择" is chosen.
        w->RzEdit1Click();
        QVERIFY(!w->findChild<TFrm_prj_gw_emp*>());
        choose(w, "项目");
        // View 0 lists the project's posts and view 1 its judges.
        for (const int listKind : {0, 1}) {
            pickView(w, listKind);
            TFrm_prj_gw_emp* dialog = openSelection(w);
            QCOMPARE(dialog->windowTitle(), listKind == 0 ? QString("被评估的岗位") : QString("选择评委人员"));
            // members returns a flat list of id and name pairs, so the dialog shows half as many
            // rows as the list has entries.
            const Strings members = prj->members(id, listKind, "1");
            QCOMPARE(dialog->rb1->count(), static_cast<int>(members.size() / 2));
            QStringList fromLibrary;
            for (const std::string& s : members)
                fromLibrary.append(q(s));
            // The dialog keeps that flat list as strings in sel_list.
            QCOMPARE(dialog->sel_list, fromLibrary);

            // 确定 with nothing chosen leaves everything as it was.
            dialog->confirm();
            // The dialog stays open when confirm finds nothing chosen.
            QVERIFY(dialog->isVisible());
            QVERIFY(w->Edit1->text().isEmpty());
            // The fourth, then the second: list order comes back.
            dialog->rb1->item(3)->setSelected(true);
            dialog->rb1->item(1)->setSelected(true);
            dialog->confirm();
            QVERIFY(!dialog->isVisible());
            // Row k's id is entry 2k and its name entry 2k+1. Rows 1 and 3 give names 3 and 7 and
            // ids 2 and 6, joined in list order even though row 3 was chosen first.
            QCOMPARE(w->RzEdit1->text(), fromLibrary[3] + "," + fromLibrary[7]);
            QCOMPARE(w->Edit1->text(), fromLibrary[2] + "," + fromLibrary[6]);
        }
        // 全选 then 关闭 changes nothing.
        TFrm_prj_gw_emp* dialog = openSelection(w);
        dialog->selectAll();
        // 全选 selects all four rows.
        QCOMPARE(dialog->rb1->selectedItems().size(), 4);
        const QString before = w->Edit1->text();
        // leave closes the dialog without handing anything back.
        dialog->leave();
        QCOMPARE(w->Edit1->text(), before);
    }

    void anEmptyListSelectsNothing()
    {
        // A project whose template has no element never gets choices; its
        // object list is still the project's.  An unknown project lists nothing.
        TFrm_search* w = openSearch("1");
        // Built directly rather than through RzEdit1Click, so that an unknown project id, 999, can
        // be loaded.
        auto* dialog = new TFrm_prj_gw_emp(w);
        // The dialog deletes itself when leave closes it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->prepare("被评估的岗位", "0", "1", "999");
        QSignalSpy loaded(dialog, &TFrm_prj_gw_emp::requestDone);
        dialog->open();
        QVERIFY(loaded.wait(5000));
        // An unknown project loads no rows.
        QCOMPARE(dialog->rb1->count(), 0);
        dialog->selectAll();
        // selectAll on an empty list chooses nothing, so confirm keeps the dialog open and hands
        // nothing back.
        dialog->confirm();
        QVERIFY(dialog->isVisible());
        QVERIFY(w->Edit1->text().isEmpty());
        dialog->leave();
    }

    // Each row lists the judges' weights and totals, the raw weighted mean, the gymnastics result,
    // and the indices of the judges marked yellow.
    void theSummaryFollowsItsRules_data()
    {
        QTest::addColumn<CaseJudges>("judges");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("gymnastics"); // "!" for the three-judge message
        QTest::addColumn<QList<int>>("yellow");
        const auto none = std::nullopt;
        // Raw: 30×800 + 30×700 + 40×900 = 81000, over 100 gives 810.0. Gymnastics drops 900 (judge
        // 2) and 700 (judge 1) and keeps 800.
        QTest::newRow("one each way") << CaseJudges{{30, 800}, {30, 700}, {40, 900}} << "810.0" << "800.0"
                                      << QList<int>{1, 2};
        // On a tie the first of the equal totals is dropped: judge 0's 850 and judge 2's 600 go,
        // leaving (850+700)/2 = 775.0; raw is 3000/4 = 750.0.
        QTest::newRow("tie for the highest") << CaseJudges{{25, 850}, {25, 850}, {25, 600}, {25, 700}} << "750.0"
                                             << "775.0" << QList<int>{0, 2};
        // Judge 0's 600 and judge 2's 900 go, leaving (600+800)/2 = 700.0; raw is 2900/4 = 725.0.
        QTest::newRow("tie for the lowest") << CaseJudges{{25, 600}, {25, 600}, {25, 900}, {25, 800}} << "725.0"
                                            << "700.0" << QList<int>{0, 2};
        // 80025/100 = 800.25, shown as 800.3. Gymnastics needs at least three judges.
        QTest::newRow("two judges") << CaseJudges{{75, 800}, {25, 801}} << "800.3" << "!" << QList<int>{};
        // With every total equal, one judge is both the highest and the lowest, so only judge 0
        // turns yellow.
        QTest::newRow("all equal") << CaseJudges{{20, 700}, {30, 700}, {50, 700}} << "700.0" << "700.0"
                                   << QList<int>{0};
        // Raw is 78000/100 = 780.0. Gymnastics drops judge 0's 900 and judge 4's 600 and divides
        // by the weights left: (30×900 + 20×700 + 20×800)/70 = 57000/70 = 814.3.
        QTest::newRow("five judges") << CaseJudges{{10, 900}, {30, 900}, {20, 700}, {20, 800}, {20, 600}} << "780.0"
                                     << "814.3" << QList<int>{0, 4};
        // A judge without a total adds no weight: (24000+36000)/70 = 857.1. Gymnastics drops both
        // totals there are, so its cell stays empty.
        QTest::newRow("a missing total") << CaseJudges{{30, 800}, {30, none}, {40, 900}} << "857.1" << ""
                                         << QList<int>{0, 2};
        // A weight of 0 counts for nothing in the raw mean: 80000/100 = 800.0. Gymnastics drops
        // 700 and 900, leaving only a weight of 0, so its cell is empty.
        QTest::newRow("a weight of nothing") << CaseJudges{{0, 800}, {50, 700}, {50, 900}} << "800.0" << ""
                                             << QList<int>{1, 2};
    }
    void theSummaryFollowsItsRules()
    {
        QFETCH(CaseJudges, judges);
        QFETCH(QString, raw);
        QFETCH(QString, gymnastics);
        QFETCH(QList<int>, yellow);
        std::vector<Judging> judging;
        const char* names[] = {"甲", "乙", "丙", "丁", "戊"};
        // Judges take the names in order, so a case can have at most five.
        for (int k = 0; k < judges.size(); ++k)
            judging.push_back({names[k], judges[k].weight, judges[k].total});
        // Every judge of the case scores the one post 出纳.
        project("项目", singleTemplate(), {{"出纳", judging}});
        TFrm_search* w = openSearch("1");
        choose(w, "项目");
        pickView(w, 2);

        // Raw: every total under its own judge, the weighted mean.
        QVERIFY(query(w, 1));
        QVERIFY(w->resultArea->isVisible());
        QCOMPARE(w->RzPanel4->text(), QString("岗位评估项目：项目"));
        QCOMPARE(w->ruleTag(), 0);
        // Columns 0 and 1 hold the post, then one column per judge from column 2, then the final
        // score and a flag column: judges + 4 in all.
        const int columns = static_cast<int>(judges.size()) + 4;
        QCOMPARE(w->asg1->colCount(), columns);
        // Row 1 carries the headers and row 2 the post.
        QCOMPARE(w->asg1->rowCount(), 3);
        QCOMPARE(w->asg1->cell(columns - 2, 1), QString("原始汇总法最终分"));
        QCOMPARE(w->asg1->cell(1, 2), QString("出纳"));
        for (int k = 0; k < judges.size(); ++k) {
            QCOMPARE(w->asg1->cell(2 + k, 1),
                     QString("%1(%2)%").arg(QString::fromUtf8(names[k])).arg(judges[k].weight));
            QCOMPARE(w->asg1->cell(2 + k, 2), judges[k].total ? QString::number(*judges[k].total) : QString());
            // The raw summary marks no cell yellow.
            QVERIFY(w->asg1->cellColor(2 + k, 2) != kYellow);
        }
        QCOMPARE(w->asg1->cell(columns - 2, 2), raw);
        // The flag column is empty on the post's row.
        QCOMPARE(w->asg1->cell(columns - 1, 2), QString());

        // Gymnastics: the dropped totals yellow, or the message.
        Messages::clearShown();
        // Rule index 2 is gymnastics, reported as ruleTag 1.
        const bool built = query(w, 2);
        if (gymnastics == "!") {
            QVERIFY(!built);
            QCOMPARE(Messages::last().text, QString("选择体操评分法，每个岗位下的评委需要三人以上！"));
            // A refused gymnastics query leaves the result area hidden.
            QVERIFY(!w->resultArea->isVisible());
            return;
        }
        QVERIFY(built);
        QCOMPARE(w->ruleTag(), 1);
        QCOMPARE(w->asg1->cell(columns - 2, 1), QString("体操评分法最终分"));
        QCOMPARE(w->asg1->cell(columns - 2, 2), gymnastics);
        for (int k = 0; k < judges.size(); ++k)
            QCOMPARE(w->asg1->cellColor(2 + k, 2) == kYellow, yellow.contains(k));
    }

    void aLaterObjectWithMoreJudgesHasItsOwnColumns()
    {
        // 出纳 has three judges and 会计 four; the columns follow the larger count, 4 + 4.
        project("项目", singleTemplate(),
                {{"出纳", {{"甲", 30, 800}, {"乙", 30, 700}, {"丙", 40, 900}}},
                 {"会计", {{"甲", 25, 600}, {"乙", 25, 700}, {"丙", 25, 800}, {"丁", 25, 900}}}});
        TFrm_search* w = openSearch("1");
        choose(w, "项目");
        pickView(w, 2);
        QVERIFY(query(w, 1));
        QCOMPARE(w->asg1->colCount(), 4 + 4);
        QCOMPARE(w->asg1->cell(5, 1), QString()); // 出纳 has three judges
        // Row 3 is 会计's header row and row 4 its totals; column 5 holds a fourth judge only there.
        QCOMPARE(w->asg1->cell(5, 3), QString("丁(25)%"));
        QCOMPARE(w->asg1->cell(5, 4), QString("900"));
        QCOMPARE(w->asg1->cell(6, 2), QString("810.0"));
        // 会计: 25×(600+700+800+900)/100 = 750.0.
        QCOMPARE(w->asg1->cell(6, 4), QString("750.0"));
        QCOMPARE(w->asg1->cell(7, 4), QString()); // the flag column stays a flag column
        // Header rows carry "1" in the flag column.
        QCOMPARE(w->asg1->cell(7, 3), QString("1"));
    }

    void aTotalOfAJudgeNotWalkedIsNeitherShownNorCounted()
    {
        // The libraries answer totals of current judges only; the window
        // still takes none it did not walk into the highest or the lowest.
        SearchLists lists;
        // One object, with id 7, named 出纳 in 财务部.
        lists.stat_obj_list = {"7", "出纳", "财务部"};
        // Four fields per judge: id, weight, name and object id.
        lists.stat_judge_list = {"1", "30", "甲", "7", "2", "30", "乙", "7", "3", "40", "丙", "7"};
        // Three fields per total: judge id, object id and total. Judge 9 appears in no judge
        // entry, so its 100 and 990 must count for nothing.
        lists.stat_total_list = {"1", "7", "800", "9", "7", "100", "2", "7", "700", "3", "7", "900", "9", "7", "990"};
        rw::client::Grid grid(0);
        // Gymnastics over 800, 700 and 900 drops 700 and 900 and leaves 800.0 in column 5. Had
        // they been counted, 100 and 990 would have been the ones dropped.
        QCOMPARE(SearchGrid::buildSummary(&grid, lists, true, rw::stats::Rule::Gymnastics),
                 SearchGrid::Outcome::Built);
        // Three judges plus four columns.
        QCOMPARE(grid.colCount(), 7);
        QCOMPARE(grid.cell(5, 2), QString("800.0"));
        QVERIFY(grid.cellColor(3, 2) == kYellow && grid.cellColor(4, 2) == kYellow);
        QVERIFY(grid.cellColor(2, 2) != kYellow);
        for (int col = 0; col < 7; ++col)
            QVERIFY(grid.cell(col, 2) != "100" && grid.cell(col, 2) != "990");
        // No totals at all: nothing to show.
        lists.stat_total_list.clear();
        // An empty total list yields NoData rather than a grid.
        QCOMPARE(SearchGrid::buildSummary(&grid, lists, true, rw::stats::Rule::Raw), SearchGrid::Outcome::NoData);
    }

    void detailViewsShowBlocksWhoseTotalsAreTheSummarys()
    {
        // 丙 judges 会计 but has not scored it.
        project("项目", doubleTemplate(),
                {{"出纳", {{"甲", 60, 900}, {"乙", 40, 300}}},
                 {"会计", {{"甲", 50, 700}, {"丙", 50, std::nullopt}}}});
        TFrm_search* w = openSearch("1");
        choose(w, "项目");
        pickView(w, 2);
        QVERIFY(query(w, 1));
        std::map<QString, QString> summaryTotal; // "judge/post" -> total
        // Data rows 2 and 4 sit under header rows 1 and 3; the judge's name is the header text
        // before '('.
        for (int row = 2; row < w->asg1->rowCount(); row += 2)
            for (int k = 0; k < 2; ++k)
                summaryTotal[w->asg1->cell(2 + k, row - 1).section('(', 0, 0) + "/" + w->asg1->cell(1, row)] =
                    w->asg1->cell(2 + k, row);

        // Per post: both posts chosen, two blocks.
        pickView(w, 0);
        // Both post ids, joined by a comma as the dialog would hand them over.
        w->takeSelection("出纳,会计", q(post["出纳"] + "," + post["会计"]));
        QVERIFY(query(w, 0));
        // The same grid object takes each view's result.
        rw::client::Grid* g = w->asg1;
        // Two elements plus four columns.
        QCOMPARE(g->colCount(), 2 + 4);
        // Row 0 is 5 pixels high and carries "1" in its flag column.
        QCOMPARE(g->rowHeightOf(0), 5);
        QCOMPARE(g->cell(5, 0), QString("1"));
        // Each block has a title row (flag "2"), then a column header row showing each element's
        // full points and the total's (flag "1"), then one row per judge. 丙 has no score, so its
        // cells are empty.
        const QStringList expected[] = {
            {"被评估岗位：出纳", "", "部      门：财务部", "", "", "2"},
            {"评委列表", "权重", "E1(600)", "E2(400)", "综合评估汇总(1000)", "1"},
            {"甲", "60%", "500", "400", "900", ""},
            {"乙", "40%", "100", "200", "300", ""},
            {"被评估岗位：会计", "", "部      门：财务部", "", "", "2"},
            {"评委列表", "权重", "E1(600)", "E2(400)", "综合评估汇总(1000)", "1"},
            {"甲", "50%", "500", "200", "700", ""},
            {"丙", "50%", "", "", "", ""},
        };
        // Row 0 plus two blocks of four rows.
        QCOMPARE(g->rowCount(), 9);
        for (int row = 1; row < 9; ++row)
            for (int col = 0; col < 6; ++col)
                QCOMPARE(g->cell(col, row), expected[row - 1][col]);
        // columnSpan takes the row first, unlike cell. Row 0 spans 5 columns; in row 1 the post
        // title spans columns 0–1 and the department columns 2–4, matching the A2:B2 and C2:E2
        // merges of the export.
        QCOMPARE(g->columnSpan(0, 0), 5);
        QCOMPARE(g->columnSpan(1, 0), 2);
        QCOMPARE(g->columnSpan(1, 2), 3);
        // Both column header rows have the same height.
        QCOMPARE(g->rowHeightOf(6), g->rowHeightOf(2));
        // Judge rows 3, 4 and 7 must show the summary's totals. The post comes from the block's
        // title row, 1 or 5, with the six-character prefix 被评估岗位： cut off.
        for (int row : {3, 4, 7})
            QCOMPARE(g->cell(4, row), summaryTotal[g->cell(0, row) + "/" + g->cell(0, row < 5 ? 1 : 5).mid(6)]);

        // Per judge: 甲 judged both posts.
        pickView(w, 1);
        // Only 甲 is chosen, so there is one block.
        w->takeSelection("甲", q(person["甲"]));
        QVERIFY(query(w, 1));
        // Row 0, the title, the header and the two posts.
        QCOMPARE(g->rowCount(), 5);
        QCOMPARE(g->cell(0, 1), QString("评委姓名：甲"));
        // 评委姓名：甲 spans all five columns of row 1.
        QCOMPARE(g->columnSpan(1, 0), 5);
        QCOMPARE(g->cell(1, 2), QString("岗位列表"));
        QCOMPARE(g->cell(1, 3), QString("出纳"));
        QCOMPARE(g->cell(4, 3), summaryTotal["甲/出纳"]);
        QCOMPARE(g->cell(1, 4), QString("会计"));
        QCOMPARE(g->cell(4, 4), summaryTotal["甲/会计"]);
        // Fixed columns 0, 1 and 4 at 60, 100 and 70 pixels.
        QCOMPARE(g->colWidth(0), 60);
        QCOMPARE(g->colWidth(1), 100);
        QCOMPARE(g->colWidth(4), 70);
        // The grid shows 970 pixels: the two elements share what the fixed
        // columns leave of them, 240 in all.
        QCOMPARE(g->colWidth(2), 365);
        QCOMPARE(g->colWidth(3), 365);
    }

    void personsShowTheirPostsInEveryView()
    {
        // 甲 judges 乙 at 900 in the person project 测评, kind "2".
        personProject();
        TFrm_search* w = openSearch("2");
        choose(w, "测评");
        w->takeSelection("乙", q(person["乙"]));
        // A person block's title row names the person and the department/post.
        QVERIFY(query(w, 0));
        QCOMPARE(w->RzPanel4->text(), QString("胜任力测评项目：测评"));
        QCOMPARE(w->asg1->cell(0, 1), QString("被测评的人员：乙"));
        QCOMPARE(w->asg1->cell(2, 1), QString("部门/岗位：财务部/会计"));
        // Row 3 is 甲's row, with a total of 900.
        QCOMPARE(w->asg1->cell(0, 3), QString("甲"));
        QCOMPARE(w->asg1->cell(4, 3), QString("900"));

        pickView(w, 1);
        w->takeSelection("甲", q(person["甲"]));
        QVERIFY(query(w, 1));
        // Per judge for persons, a 被评人员 column joins 部门 and 岗位: 2 elements + 5 columns.
        QCOMPARE(w->asg1->colCount(), 2 + 5);
        QCOMPARE(w->asg1->cell(1, 2), QString("岗位"));
        QCOMPARE(w->asg1->cell(2, 2), QString("被评人员"));
        QCOMPARE(w->asg1->cell(0, 3), QString("财务部"));
        QCOMPARE(w->asg1->cell(1, 3), QString("会计"));
        QCOMPARE(w->asg1->cell(2, 3), QString("乙"));
        // 500 + 400 = 900 in column 5, after the three name columns and the two elements.
        QCOMPARE(w->asg1->cell(5, 3), QString("900"));
        QCOMPARE(w->asg1->colWidth(2), 60);

        pickView(w, 2);
        // The summary for persons puts 被评人员 in column 2, 甲's total in column 3 and the raw final
        // 900.0 in column 4.
        QVERIFY(query(w, 1));
        QCOMPARE(w->asg1->cell(2, 1), QString("被评人员"));
        QCOMPARE(w->asg1->cell(1, 2), QString("会计"));
        QCOMPARE(w->asg1->cell(2, 2), QString("乙"));
        QCOMPARE(w->asg1->cell(3, 2), QString("900"));
        QCOMPARE(w->asg1->cell(4, 2), QString("900.0"));
        QCOMPARE(w->asg1->colWidth(2), 80);
        QCOMPARE(w->asg1->colWidth(3), 90);
        QCOMPARE(w->asg1->colWidth(4), 130);
    }

    void headerRowsGrowWithWrappedNamesAndColumnsKeepAMinimumWidth()
    {
        rw::client::Grid grid(0);
        grid.setDefaultRowHeight(SearchGrid::kRowHeight);
        // Two elements in a client width that leaves each 100 pixels.
        const int clientWidth = 200 + 2 * 100;
        QString longName = "很";
        // Lengthens the name one character at a time until it wraps to at least three lines at 102
        // pixels.
        while (grid.wrappedLinesIn(102, longName + "(500)") < 3)
            longName += "长";
        SearchLists lists;
        lists.stat_obj_list = {"7", "出纳", "财务部"};
        // One judge, id 1, weight 100, on object 7.
        lists.stat_judge_list = {"1", "100", "甲", "7"};
        // Four fields per element; the element ids are 11 and 12, and the last field is the name.
        lists.stat_elem_list = {"1", "11", "维", "短", "1", "12", "维", longName};
        // Nine fields per detail entry: judge 1 on object 7, with 0.1 for element 11 and 0.2 for
        // element 12 in the sixth field.
        lists.stat_detail_list = {"1", "11", "500", "", "", "0.1", "", "1", "7",
                                  "1", "12", "500", "", "", "0.2", "", "1", "7"};
        QCOMPARE(SearchGrid::buildDetail(&grid, lists, 0, true, {"7"}, clientWidth), SearchGrid::Outcome::Built);
        // 400 pixels less 200 for the fixed columns leaves 100 per element.
        QCOMPARE(grid.colWidth(2), 100);
        // Three lines: 20 pixels for the first and 16 for each further line.
        QCOMPARE(grid.rowHeightOf(2), 20 + 2 * 16);
        QCOMPARE(grid.cell(4, 3), QString("0.3")); // summed exactly
        lists.stat_elem_list[3] = "短";
        lists.stat_elem_list[7] = "短";
        SearchGrid::buildDetail(&grid, lists, 0, true, {"7"}, clientWidth);
        // Short names: the total's caption, measured at its 70 pixels, decides.
        QCOMPARE(grid.rowHeightOf(2), 20 + 16); // "综合评估汇总" fills the first line

        // Many elements in a narrow window: scrolled, not squeezed to nothing.
        SearchGrid::buildDetail(&grid, lists, 0, true, {"7"}, 250);
        QCOMPARE(grid.colWidth(2), SearchGrid::kMinElementWidth);
        // No elements at all is no data, not a division by zero.
        lists.stat_elem_list.clear();
        QCOMPARE(SearchGrid::buildDetail(&grid, lists, 0, true, {"7"}, clientWidth), SearchGrid::Outcome::NoData);
    }

    void aProjectWithoutChoicesHasNoData()
    {
        // 甲 is assigned but never scores, so the project has no choices.
        project("项目", doubleTemplate(), {{"出纳", {{"甲", 100, std::nullopt}}}});
        TFrm_search* w = openSearch("1");
        choose(w, "项目");
        w->takeSelection("出纳", q(post["出纳"]));
        for (int view : {0, 2}) {
            pickView(w, view);
            // Picking a view empties the selection, so view 0 needs its post again.
            if (view == 0)
                w->takeSelection("出纳", q(post["出纳"]));
            Messages::clearShown();
            // The query shows 暂时没有您要的数据！ and no result, and leaves the window enabled.
            QVERIFY(!query(w, 1));
            QCOMPARE(Messages::last().text, QString("暂时没有您要的数据！"));
            QCOMPARE(Messages::last().title, QString("系统"));
            QVERIFY(!w->resultArea->isVisible());
            QVERIFY(w->isEnabled());
        }
    }

    void eachViewExportsAsShown()
    {
        // 出纳: 900/300/700 at weights 30/30/40. 会计: 700/900/300 at weights 50/25/25.
        project("项目", doubleTemplate(),
                {{"出纳", {{"甲", 30, 900}, {"乙", 30, 300}, {"丙", 40, 700}}},
                 {"会计", {{"甲", 50, 700}, {"乙", 25, 900}, {"丙", 25, 300}}}});
        TFrm_search* w = openSearch("1");
        choose(w, "项目");

        // The gymnastics summary with its yellow cells.
        pickView(w, 2);
        // Gymnastics on 出纳 drops 900 and 300 and keeps 丙's 700.
        QVERIFY(query(w, 2));
        // Workbook cells are addressed by letter and number: grid column c and row r land at the
        // letter of c and the number r+1, so grid (5,2) is F3.
        QJsonObject sheet = exported(w, "summary.xls");
        QJsonObject cells = sheet["cells"].toObject();
        QCOMPARE(cells["A1"].toObject()["value"].toString(), QString("岗位评估项目：项目"));
        QCOMPARE(cells["C2"].toObject()["value"].toString(), QString("甲(30)%"));
        QVERIFY(cells["C2"].toObject()["bold"].toBool());
        QCOMPARE(cells["F3"].toObject()["value"].toString(), w->asg1->cell(5, 2));
        QCOMPARE(cells["F3"].toObject()["value"].toString(), QString("700.0"));
        // A FFFF00 fill in the workbook must match yellow on screen for every judge cell of both
        // posts.
        for (const auto& [address, col, row] : {std::tuple{"C3", 2, 2}, std::tuple{"D3", 3, 2},
                                                std::tuple{"E3", 4, 2}, std::tuple{"C5", 2, 4},
                                                std::tuple{"D5", 3, 4}, std::tuple{"E5", 4, 4}})
            QCOMPARE(cells[address].toObject()["fill"].toString() == "FFFF00",
                     w->asg1->cellColor(col, row) == kYellow);
        // Column G would be the flag column, index 6; it is not exported.
        QVERIFY(!cells.contains("G2"));

        // Per post, as .xlsx: the title rows merged in halves.
        pickView(w, 0);
        w->takeSelection("出纳", q(post["出纳"]));
        QVERIFY(query(w, 0));
        // The .xlsx file is read through sheetTool's inspect-xlsx mode.
        sheet = exported(w, "posts.xlsx", "inspect-xlsx");
        cells = sheet["cells"].toObject();
        QCOMPARE(cells["A2"].toObject()["value"].toString(), QString("被评估岗位：出纳"));
        // The merges match the grid's spans in row 1.
        QVERIFY(sheet["merges"].toArray().contains("A2:B2"));
        QVERIFY(sheet["merges"].toArray().contains("C2:E2"));
        // 甲's total on 出纳, grid row 3.
        QCOMPARE(cells["E4"].toObject()["value"].toString(), QString("900"));

        // Per judge.
        pickView(w, 1);
        w->takeSelection("乙", q(person["乙"]));
        QVERIFY(query(w, 1));
        sheet = exported(w, "judge.xls");
        cells = sheet["cells"].toObject();
        QCOMPARE(cells["A2"].toObject()["value"].toString(), QString("评委姓名：乙"));
        // The judge title spans columns A to E.
        QVERIFY(sheet["merges"].toArray().contains("A2:E2"));
        // Grid row 4 is 会计, which 乙 scored at 900.
        QCOMPARE(cells["B5"].toObject()["value"].toString(), QString("会计"));
        QCOMPARE(cells["E5"].toObject()["value"].toString(), QString("900"));
    }

    void aFailedExportSaysSo()
    {
        project("项目", singleTemplate(), {{"出纳", {{"甲", 100, 800}}}});
        TFrm_search* w = openSearch("1");
        // Nothing to export yet: no dialog.
        Messages::clearShown();
        // Without a result nothing is exported and no dialog opens.
        w->RzBitBtn2Click();
        QVERIFY(Messages::shown().isEmpty());
        choose(w, "项目");
        pickView(w, 2);
        QVERIFY(query(w, 1));
        // A file in a directory that does not exist, so the write fails.
        const QString path = QString::fromStdString((state->database.directory() / "missing" / "x.xls").string());
        Messages::setNextFileNames({path});
        QSignalSpy done(w, &TFrm_search::requestDone);
        w->RzBitBtn2Click();
        QVERIFY(!w->isEnabled()); // nothing changes the grid while it is written
        QVERIFY(done.wait(5000));
        QCOMPARE(Messages::last().text, QString("导出失败！"));
        QCOMPARE(Messages::last().title, QString("系统"));
        // The window is enabled again once the failure has been reported.
        QVERIFY(w->isEnabled());
    }

    void aLateCompletionAfterUndockingIsHarmless()
    {
        project("项目", singleTemplate(), {{"出纳", {{"甲", 100, 800}}}});
        TFrmLst lst;
        lst.Edit1->setText("1");
        lst.show();
        // RzPanel32 docks a search window of kind "1".
        lst.entryClick("RzPanel32");
        // A QPointer, so the test can see when the shell destroys the window.
        QPointer<TFrm_search> w = qobject_cast<TFrm_search*>(lst.dockedWindow());
        QVERIFY(w);
        QSignalSpy started(w.data(), &TFrm_search::requestDone);
        // Waits for the window's first load.
        QVERIFY(started.wait(5000));
        choose(w, "项目");
        pickView(w, 2);
        // Rule index 1, the raw summary.
        w->RzComboBox2->setCurrentIndex(1);
        // The organisation window the shell opened first has finished loading.
        QTRY_COMPARE(rw::client::Worker::running(), 0);
        QTRY_VERIFY(lst.isEnabled());
        // The query starts and disables only the search window.
        w->RzBitBtn1Click();
        QVERIFY(!w->isEnabled());
        QVERIFY(lst.isEnabled()); // the shell stays usable
        lst.entryClick("RzPanel22"); // 项目设置 replaces the window mid-query
        // The search window is destroyed at once, while its query is still running.
        QVERIFY(!w);
        QTRY_COMPARE(rw::client::Worker::running(), 0);
        // Delivers whatever was queued for the destroyed window.
        QCoreApplication::processEvents();
        // A new window starts with lists of its own.
        lst.entryClick("RzPanel32");
        auto* again = qobject_cast<TFrm_search*>(lst.dockedWindow());
        QVERIFY(again);
        // The new window's lists are empty and hold none of the old query's results.
        QVERIFY(again->lists().stat_total_list.isEmpty());
        QVERIFY(again->lists().stat_obj_list.isEmpty());
        QTRY_COMPARE(rw::client::Worker::running(), 0);
    }

    // The administrator's analysis of a scored project: which posts the
    // judges disagree on, which judge is out of line, five grades, the
    // charts saved as a picture and the analysis exported.
    void theAnalysisShowsAgreementGradesAndCharts()
    {
        // 戊 ranks the posts the other way round from everyone else.
        project("分析", singleTemplate(),
                {{"出纳", {{"甲", 20, 900}, {"乙", 20, 850}, {"丙", 20, 900}, {"丁", 20, 850}, {"戊", 20, 300}}},
                 {"会计", {{"甲", 20, 800}, {"乙", 20, 801}, {"丙", 20, 800}, {"丁", 20, 801}, {"戊", 20, 600}}},
                 {"审计", {{"甲", 20, 700}, {"乙", 20, 700}, {"丙", 20, 600}, {"丁", 20, 700}, {"戊", 20, 800}}},
                 {"稽核", {{"甲", 20, 300}, {"乙", 20, 600}, {"丙", 20, 300}, {"丁", 20, 300}, {"戊", 20, 900}}}});
        // Raw means: 出纳 760, 会计 3802/5 = 760.4, 审计 3500/5 = 700, 稽核 2400/5 = 480.
        TFrm_search* w = openSearch("1");
        choose(w, "分析");
        // View 3 is the analysis; it shows the grade panel in place of the selection.
        pickView(w, 3);
        QVERIFY(w->gradePanel->isVisible());
        QVERIFY(!w->selectionPanel->isVisible());
        w->gradeCount->setValue(5);
        QVERIFY(query(w, 1));
        AnalysisView* view = w->analysisView;
        QVERIFY(view->isVisible());
        // The analysis view takes the place of asg1.
        QVERIFY(!w->asg1->isVisible());
        QVERIFY2(view->concordanceLabel->text().contains("W："), qPrintable(view->concordanceLabel->text()));

        // Every post, with the one the judges disagree on most in red.
        QCOMPARE(view->objectGrid->rowCount(), 5);
        QCOMPARE(view->objectGrid->cell(0, 1), QString("出纳"));
        QCOMPARE(view->objectGrid->cell(2, 1), QString("5"));
        QCOMPARE(view->objectGrid->cell(3, 1), QString("760.00")); // (900+850+900+850+300)/5
        const QColor red(255, 210, 210);
        // item takes the row first and counts from the first post, one row less than cell does.
        QCOMPARE(view->objectGrid->item(0, 0)->background().color(), red); // 出纳 spreads widely
        // 戊 is out of line, 甲 is not.
        QCOMPARE(view->judgeGrid->rowCount(), 6);
        QCOMPARE(view->judgeGrid->cell(0, 5), QString("戊"));
        QCOMPARE(view->judgeGrid->item(4, 0)->background().color(), red);
        QVERIFY(view->judgeGrid->item(0, 0)->background().color() != red);

        // Five equal-width grades between the lowest (稽核 480) and the highest
        // final score (会计 760.4): edges 536.08, 592.16, 648.24, 704.32.
        QCOMPARE(view->gradeGrid->rowCount(), 5);
        // Sorted by final score, highest first.
        const char* order[] = {"会计", "出纳", "审计", "稽核"};
        // 760.4 and 760 lie above 704.32, giving grade 5; 700 lies between 648.24 and 704.32,
        // giving 4; 480 is in the lowest band, giving 1.
        const char* grade[] = {"5", "5", "4", "1"};
        for (int row = 1; row <= 4; ++row) {
            QCOMPARE(view->gradeGrid->cell(0, row), QString(order[row - 1]));
            QCOMPARE(view->gradeGrid->cell(3, row), QString(grade[row - 1]));
        }
        // The lowest band runs from 480 to 480 + (760.4 − 480)/5 = 536.08.
        QCOMPARE(view->gradeGrid->cell(4, 4), QString("480.00 - 536.08"));
        QVERIFY(view->bandGrid->rowCount() >= 3);

        // Bands typed by hand; a wrong number of edges is refused.
        w->gradeCount->setValue(3);
        // Three grades need two ascending edges. 760.4 is at or above 750, so grade 3; 700,
        // sitting on the lower edge, falls into band 2.
        w->gradeEdges->setText("700,750");
        QVERIFY(query(w, 1));
        QCOMPARE(view->gradeGrid->cell(3, 1), QString("3")); // 会计 760.4
        QCOMPARE(view->gradeGrid->cell(3, 3), QString("2")); // 审计 700, on the edge
        // A single edge for three grades is refused.
        w->gradeEdges->setText("700");
        QVERIFY(!query(w, 1));
        QCOMPARE(Messages::last().text, QString("分界需为2个从小到大的数，以逗号分隔！"));
        w->gradeEdges->clear();
        // Stricter thresholds flag more: every post spreads beyond 1 %, and
        // no judge ranks with the others better than 0.99.
        w->variationLimit->setValue(1);
        w->correlationLimit->setValue(0.99);
        QVERIFY(query(w, 1));
        // With a 1 % limit, every post's row is red.
        for (int row = 1; row <= 4; ++row)
            QCOMPARE(view->objectGrid->item(row - 1, 0)->background().color(), red);
        QCOMPARE(view->judgeGrid->item(0, 0)->background().color(), red);
        w->variationLimit->setValue(15);
        w->correlationLimit->setValue(0.3);
        // Rule 2, gymnastics, so the charts can show the dropped totals.
        QVERIFY(query(w, 2));

        // The charts: one bar per post, one point per judge of the chosen post.
        view->tabs->setCurrentIndex(2);
        QCOMPARE(view->objectChoice->count(), 4);
        // Index 3 is 稽核, the fourth post.
        view->objectChoice->setCurrentIndex(3);
        QVERIFY(view->objectChart->chart()->title().startsWith("稽核"));
        QCOMPARE(view->objectChart->chart()->series().size(), 3);
        // Series 1 holds the totals that gymnastics dropped.
        auto* dropped = qobject_cast<QScatterSeries*>(view->objectChart->chart()->series().at(1));
        QVERIFY(dropped);
        QCOMPARE(dropped->count(), 2); // gymnastics drops the highest and the lowest total
        for (int which : {0, 1}) {
            const QString picture =
                QString::fromStdString((state->database.directory() / ("chart" + std::to_string(which))).string());
            // Named without an extension; the saved file gets ".png" appended.
            Messages::setNextFileNames({picture});
            // Saves chart 0 and then chart 1.
            view->saveClicked(which);
            QCOMPARE(Messages::last().text, QString("保存成功！"));
            QFile png(picture + ".png");
            QVERIFY(png.open(QIODevice::ReadOnly));
            // The file must start with the PNG signature and load as an image wider than 100
            // pixels.
            QCOMPARE(png.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
            QVERIFY(QImage(picture + ".png").width() > 100);
        }

        // The analysis as a workbook that another program reads.
        const std::string file = (state->database.directory() / "analysis.xls").string();
        Messages::setNextFileNames({QString::fromStdString(file)});
        QSignalSpy done(w, &TFrm_search::requestDone);
        w->RzBitBtn2Click();
        QVERIFY(done.wait(5000));
        QCOMPARE(Messages::last().text, QString("导出成功！"));
        // sheetTool's rows mode lists the workbook's text, which is searched for the concordance
        // caption and a post.
        const std::string rows = rwtest::sheetTool("rows", file);
        QVERIFY2(rows.find("肯德尔和谐系数") != std::string::npos, rows.c_str());
        QVERIFY(rows.find("稽核") != std::string::npos);
    }

private:
    // One judge's part in a project: name, weight and total. A judge with no total gets no score
    // saved.
    struct Judging {
        const char* judge;
        int weight;
        std::optional<int> total;
    };
    using Assignment = std::pair<const char*, std::vector<Judging>>;

    void seedOrganisation()
    {
        // Four posts, all in 财务部.
        for (const char* name : {"出纳", "会计", "审计", "稽核"})
            QCOMPARE(emp->addPost("财务部", name, "职能类", ""), 1);
        // Five people, all in post 会计. They serve as judges, and 乙 is also the person judged in
        // the person project.
        for (const char* name : {"甲", "乙", "丙", "丁", "戊"})
            QCOMPARE(emp->addEmployee("财务部", "会计", name), 1);
        post = emp->idsByName("1");
        person = emp->idsByName("2");
    }

    // One element worth 1000 whose levels are the totals the cases need.
    std::string singleTemplate()
    {
        // Cached for the slot; init clears the cache.
        if (!singleId.empty())
            return singleId;
        std::vector<rwtest::TplApi::Row> rows;
        int number = 1;
        // One level for each total the cases use, numbered 1 to 7 and named 得 followed by its
        // points, under one element of weight 1000.
        for (int points : {300, 600, 700, 800, 801, 850, 900})
            rows.push_back({"维", "总分", "", "1000", std::to_string(number++), "得" + std::to_string(points),
                            std::to_string(points), ""});
        rwtest::requireOrFail(tpl->save("单项", "", "1", rows) == 1, "the template was not saved");
        singleId = tpl->idOf("单项", "1");
        learnLevels(singleId, "1");
        return singleId;
    }
    // E1 (600) and E2 (400): 100/500 and 200/400, so totals 300, 500, 700, 900.
    std::string doubleTemplate(const std::string& kind = "1")
    {
        // Bound to the member for this kind, so the assignment below fills the right cache.
        std::string& id = kind == "1" ? doubleId : doublePersonId;
        if (!id.empty())
            return id;
        // The third field is "要素" for the person kind only.
        const std::string summary = kind == "1" ? "" : "要素";
        const int saved = tpl->save("双项", "", kind,
                                    {{"维", "E1", summary, "600", "1", "低", "100", ""},
                                     {"维", "E1", summary, "600", "2", "高", "500", ""},
                                     {"维", "E2", summary, "400", "1", "低", "200", ""},
                                     {"维", "E2", summary, "400", "2", "高", "400", ""}});
        rwtest::requireOrFail(saved == 1, "the template was not saved");
        id = tpl->idOf("双项", kind);
        learnLevels(id, kind);
        return id;
    }
    void learnLevels(const std::string& templateId, const std::string& kind)
    {
        for (const rwtest::ScoApi::Level& l : sco->levelList(templateId, kind)) {
            // Maps (template, element id, points) to the level id, with the points kept as the
            // string the library returns.
            levelOf[{templateId, l.elementId, l.points}] = l.id;
            auto& elements = elementsOf[templateId];
            // Elements are kept in first-seen order, which levelsFor depends on: the first element
            // takes 100 or 500.
            if (std::find(elements.begin(), elements.end(), l.elementId) == elements.end())
                elements.push_back(l.elementId);
        }
    }
    // The levels whose points add up to the total: one element takes it
    // whole; two take 100/500 and 200/400.
    Strings levelsFor(const std::string& templateId, int total)
    {
        const auto& elements = elementsOf[templateId];
        // With one element, the total is the level whose points equal it.
        if (elements.size() == 1)
            return {levelOf[{templateId, elements[0], std::to_string(total)}]};
        // With two elements: 900 = 500+400, 700 = 500+200, 500 = 100+400, 300 = 100+200.
        const int first = total >= 700 ? 500 : 100;
        return {levelOf[{templateId, elements[0], std::to_string(first)}],
                levelOf[{templateId, elements[1], std::to_string(total - first)}]};
    }
    // A project of posts, each with its judges, weights and totals scored.
    std::string project(const std::string& name, const std::string& templateId,
                        const std::vector<Assignment>& assignments, const std::string& kind = "1")
    {
        // Objects of kind "1" are posts; those of any other kind are people.
        auto objectId = [&](const char* object) { return kind == "1" ? post[object] : person[object]; };
        Strings texts;
        for (const auto& [object, judges] : assignments) {
            // Each entry reads objectId=judge|personId|weight, with further judges appended after
            // commas.
            std::string text = objectId(object) + "=";
            for (size_t k = 0; k < judges.size(); ++k)
                text += (k ? "," : "") + std::string(judges[k].judge) + "|" + person[judges[k].judge] + "|" +
                        std::to_string(judges[k].weight);
            texts.push_back(text);
        }
        rwtest::requireOrFail(prj->save(name, templateId, "", kind, texts) == 1, "the project was not saved");
        const std::string id = prj->idOf(name, kind);
        // Scores are saved after the project, one per judge with a total, as the levels whose
        // points make up that total.
        for (const auto& [object, judges] : assignments)
            for (const Judging& j : judges)
                if (j.total)
                    rwtest::requireOrFail(
                        sco->save(id, person[j.judge], objectId(object), kind, levelsFor(templateId, *j.total)) == 1,
                        "a score was not saved");
        return id;
    }
    // Competency: 甲 judges 乙 (900).
    void personProject() { project("测评", doubleTemplate("2"), {{"乙", {{"甲", 100, 900}}}}, "2"); }

    TFrm_search* openSearch(const QString& kind)
    {
        auto* w = new TFrm_search;
        // Edit2 carries the kind before the window is docked.
        w->Edit2->setText(kind);
        return rwtest::showInShell(shell, w, {1000, 600});
    }
    static void choose(TFrm_search* w, const char* projectName)
    {
        // findText gives -1 for a name not in the list, which leaves no project chosen.
        w->RzComboBox1->setCurrentIndex(w->RzComboBox1->findText(QString::fromUtf8(projectName)));
        // The window is told of the change directly.
        w->projectChanged();
    }
    static void pickView(TFrm_search* w, int view)
    {
        // Views 0 to 3: per object, per judge, summary and analysis.
        QRadioButton* buttons[] = {w->RzRadioButton1, w->RzRadioButton2, w->RzRadioButton3, w->RzRadioButton4};
        // click emits the button's signals just as a user's click does.
        buttons[view]->click();
    }
    // Runs the query with this rule (summary) and waits for its chain; true
    // when a result is shown.
    static bool query(TFrm_search* w, int rule)
    {
        // Index 1 is the raw rule and index 2 gymnastics, as the summary tests show.
        w->RzComboBox2->setCurrentIndex(rule);
        // The stage whose requestDone ends the chain for this view; each signal carries its stage
        // as the first argument.
        const int last = w->view() == 3   ? Tsearch_Thread::Analysis
                         : w->view() == 2 ? Tsearch_Thread::Totals
                                          : Tsearch_Thread::Details;
        QSignalSpy done(w, &TFrm_search::requestDone);
        Messages::clearShown();
        w->RzBitBtn1Click();
        auto finished = [&] {
            for (const QList<QVariant>& call : done)
                if (call.at(0).toInt() == last)
                    return true;
            return false;
        };
        // Waits stage by stage, up to five seconds each; a timeout gives false.
        while (!finished())
            if (!done.wait(5000))
                return false;
        // Any message means the query stopped short, so it counts as no result.
        return w->resultArea->isVisible() && Messages::shown().isEmpty();
    }
    static TFrm_prj_gw_emp* openSelection(TFrm_search* w)
    {
        w->RzEdit1Click();
        TFrm_prj_gw_emp* dialog = nullptr;
        // Dialogs closed earlier remain children until they are deleted, so the visible one is
        // taken.
        for (TFrm_prj_gw_emp* open : w->findChildren<TFrm_prj_gw_emp*>())
            if (open->isVisible())
                dialog = open; // closed ones wait for their deletion
        // Null when nothing opened, as happens while "请选择" is chosen.
        if (!dialog)
            return nullptr;
        QSignalSpy loaded(dialog, &TFrm_prj_gw_emp::requestDone);
        rwtest::waitOrFail(loaded, "the selection did not load");
        return dialog;
    }
    QJsonObject exported(TFrm_search* w, const char* name, const char* inspect = "inspect-xls")
    {
        const std::string path = (state->database.directory() / name).string();
        Messages::setNextFileNames({q(path)});
        QSignalSpy done(w, &TFrm_search::requestDone);
        w->RzBitBtn2Click();
        // On a timeout or any other message an empty object comes back, so the caller's checks
        // fail on empty values.
        if (!done.wait(5000) || Messages::last().text != QString("导出成功！"))
            return {};
        // sheetTool prints the sheet as JSON: cells by address, and the merges.
        return QJsonDocument::fromJson(QByteArray::fromStdString(rwtest::sheetTool(inspect, path))).object();
    }

    // Owns the docked search window; resetting it destroys that window.
    std::unique_ptr<QWidget> shell;
    // Name-to-id maps for posts and people, refilled by seedOrganisation.
    std::map<std::string, std::string> post, person;
    std::map<std::tuple<std::string, std::string, std::string>, std::string> levelOf; // template, element, points
    // Element ids of each template, in first-seen order.
    std::map<std::string, Strings> elementsOf;
    // Cached template ids, cleared in init.
    std::string singleId, doubleId, doublePersonId;
};

// QTEST_MAIN builds the application and runs the slots; the .moc include compiles the Q_OBJECT
// code generated for this file.
QTEST_MAIN(StatsTest)
#include "stats_test.moc"
