// The project list, its editor with the object and judge panes, and the
// staff structure picker, driven against the real libraries.
#include "Public_s.h"
#include "TFrmLst.h"
#include "TFrm_add_prj.h"
#include "TFrm_gw_emp_tree.h"
#include "TFrmprj.h"
#include "assign_list.h"
#include "client_support.h"
#include "db/driver.h"
#include "emp_api.h"
#include "grid.h"
#include "library_handles.h"
#include "login_state.h"
#include "messages.h"
#include "prj_api.h"
#include "program_paths.h"
#include "tpl_api.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <map>

using rw::client::Messages;

// Each test starts from freshly opened libraries and a seeded organisation. The organisation has
// three posts, three employees and one template for each of kinds "1" and "2". Widgets are reached
// through their public members, and the dialog answers are queued in advance through Messages.
class PrjTest : public QObject, private rwtest::LibraryHandles {
    Q_OBJECT
private slots:
    // Runs once before the first test; the per-test setup below depends on the client set up here.
    void initTestCase() { rwtest::setUpClient(); }
    // Runs before every test; the libraries must be open before seeding, since seeding goes
    // through emp and tpl.
    void init()
    {
        openLibraries();
        seedOrganisation();
    }
    void cleanup()
    {
        // The shell and every window docked in it are destroyed before the libraries are closed,
        // so no widget outlives them.
        shell.reset();
        closeLibraries();
    }

    // Each entry click is expected to dock a TFrmprj whose kind matches the entry: RzPanel22 gives
    // kind "1" and RzPanel37 gives kind "2". Its grid must end up with five columns.
    void theShellDocksBothProjectLists()
    {
        LoginState::cur_userid.clear();
        TFrmLst lst;
        lst.Edit1->setText("1");
        lst.show();
        for (const auto& [entry, kind] : {std::pair{"RzPanel22", "1"}, std::pair{"RzPanel37", "2"}}) {
            lst.entryClick(entry);
            auto* window = qobject_cast<TFrmprj*>(lst.dockedWindow());
            QVERIFY(window);
            QCOMPARE(window->kind(), QString(kind));
            // Polled rather than compared once, since the columns may arrive after entryClick
            // returns.
            QTRY_COMPARE(window->asg->colCount(), 5);
        }
    }

    // The list grid is addressed as cell(column, row), with row 0 as the header. The judge column
    // joins the judges of all objects in order: 乙,甲 from 出纳, then 丙 from 会计.
    void theListShowsObjectsAndJudgesAndTheEditorRebuildsTheAssignments()
    {
        const QStringList assignments = standard();
        // An empty id stores a new project; 1 is the success result every save in these tests
        // expects.
        QCOMPARE(prj->save("2026年评估", postTemplate, "", "1", toStd(assignments)), 1);
        TFrmprj* list = open("1");
        QCOMPARE(list->asg->cell(0, 0), QString("\r岗位评估项目"));
        QCOMPARE(list->asg->cell(0, 1), QString("2026年评估"));
        QCOMPARE(list->asg->cell(1, 1), QString("出纳,会计"));
        QCOMPARE(list->asg->cell(2, 1), QString("乙,甲,丙"));
        QCOMPARE(status(list), QString("共：1条数据"));
        rwtest::saveScreenshot(shell.get(), "project-list");

        // Row 0 is the header, so row 1 is the only stored project.
        list->asg->selectRow(1);
        TFrm_add_prj* editor = openEditor(list, true);
        // The editor reloads exactly the stored assignment strings, in stored order.
        QCOMPARE(editor->assign_list, assignments);
        QCOMPARE(editor->rb1->count(), 2);
        QCOMPARE(editor->rb1->item(0)->text(), QString("出纳"));
        QCOMPARE(editor->asg3->currentRowNumber(), 1); // its template is chosen
        // The first object is chosen and its judges shown.
        QCOMPARE(editor->asg2->cell(0, 1), QString("乙"));
        // Column 1 of the judge grid holds weights; row 2 is 甲, the second judge of 出纳, with 40.
        QCOMPARE(editor->asg2->cell(1, 2), QString("40"));
        rwtest::saveScreenshot(editor, "project-editor");

        // Saved unchanged, the list selects it again.
        save(list, editor);
        QCOMPARE(list->asg->currentRowNumber(), 1);
        // idOf takes the name and the kind, and the stored assignments must be unchanged after the
        // round trip.
        QCOMPARE(prj->assignments(prj->idOf("2026年评估", "1"), "1"), toStd(assignments));
    }

    // Each "judges" entry is a code for one object's judges. "60" is 乙 60 + 甲 40, "100" is 丙 100,
    // "60/50" totals 110, and "w0" is one judge weighted 0. "-20/120" totals 100 but has a
    // negative weight, and "abc" is not a number. Any other code, such as "0", leaves the object
    // without judges. The rows are ordered so that each one fails exactly one check, and all
    // checks before it pass.
    void theSaveChecksComeInOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("judges"); // judges part per object, objects 出纳 and 会计
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("selected");
        // A name of only a space counts as empty.
        QTest::newRow("name") << "1" << " " << QStringList{"60", "100"} << "项目名称不能为空！" << "";
        QTest::newRow("a line break in the name") << "1" << "项\n目" << QStringList{"60", "100"}
                                                  << "名称不能为空或包含控制字符！" << "";
        // With no entries no objects are added, and the wording depends on the kind: posts for
        // "1", persons for "2".
        QTest::newRow("no posts") << "1" << "项目" << QStringList{} << "请选择被评岗位！" << "";
        QTest::newRow("no persons") << "2" << "项目" << QStringList{} << "请选择被评人员！" << "";
        // 会计 gets the code "0", so it has no judges, while 出纳 is complete; the failing object is
        // expected to be selected.
        QTest::newRow("judges missing") << "1" << "项目" << QStringList{"60", "0"}
                                        << "被评岗位[会计]下未选择评委！" << "会计";
        QTest::newRow("60/50") << "1" << "项目" << QStringList{"60/50", "100"} << "被评岗位[出纳]下权重不是100！"
                               << "出纳";
        QTest::newRow("a single 0") << "1" << "项目" << QStringList{"60", "w0"} << "被评岗位[会计]下权重不是100！"
                                    << "会计";
        QTest::newRow("-20/120") << "1" << "项目" << QStringList{"-20/120", "100"}
                                 << "被评岗位[出纳]下权重不是100！" << "出纳";
        QTest::newRow("abc") << "1" << "项目" << QStringList{"60", "abc"} << "被评岗位[会计]下权重不是100！" << "会计";
    }
    // The save button is pressed on a new editor built from the row's data. The test expects the
    // row's message under the standard title, and nothing stored for the kind.
    void theSaveChecksComeInOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QStringList, judges);
        QFETCH(QString, message);
        QFETCH(QString, selected);
        TFrmprj* list = open(kind);
        TFrm_add_prj* editor = openEditor(list, false);
        editor->RzEdit1->setText(name);
        const QStringList objects{"出纳", "会计"};
        for (int i = 0; i < judges.size(); ++i) {
            // Post ids are used even for kind "2", but those rows have no judge codes, so the loop
            // never runs for them.
            addObject(editor, objects[i], post[objects[i]]);
            const QString part = judges[i];
            QString text = "0";
            if (part == "60")
                text = judge("乙", "60") + "," + judge("甲", "40");
            else if (part == "100")
                text = judge("丙", "100");
            else if (part == "60/50")
                text = judge("乙", "60") + "," + judge("甲", "50");
            else if (part == "w0")
                text = judge("丙", "0");
            else if (part == "-20/120")
                text = judge("乙", "-20") + "," + judge("甲", "120");
            else if (part == "abc")
                text = judge("丙", "abc");
            // Replaces the "=0" entry that addObject appended with the object's judge text.
            editor->assign_list.last() = post[objects[i]] + "=" + text;
        }
        editor->RzGlyphStatus3Click();
        QCOMPARE(Messages::last().text, message);
        QCOMPARE(Messages::last().title, QString("系统提示"));
        // Only the judge and weight checks name an object; for them, exactly that object must be
        // selected.
        if (!selected.isEmpty()) {
            QCOMPARE(editor->rb1->selectedItems().size(), 1);
            QCOMPARE(editor->rb1->selectedItems().first()->text(), selected);
        }
        QVERIFY(prj->projects("", kind.toStdString()).empty());
        delete editor;
    }

    // Kind "2" loses its only template, so an otherwise valid editor must stop at the template
    // check.
    void aKindWithoutTemplatesAsksForOne()
    {
        tpl->remove(competencyTemplate);
        TFrmprj* list = open("2");
        TFrm_add_prj* editor = openEditor(list, false);
        editor->RzEdit1->setText("项目");
        addObject(editor, "丙", person["丙"]);
        editor->assign_list.last() = person["丙"] + "=" + judge("甲", "100");
        editor->RzGlyphStatus3Click();
        QCOMPARE(Messages::last().text, QString("请选择模板！"));
        delete editor;
    }

    // The two objects list the same judges in different orders, 乙 then 甲 and 甲 then 乙. Selecting
    // both must still show one shared pane: a header row plus two judges.
    void theJudgePaneShowsAndEditsWhatTheSelectedObjectsShare()
    {
        TFrmprj* list = open("1");
        TFrm_add_prj* editor = openEditor(list, false);
        addObject(editor, "出纳", post["出纳"]);
        addObject(editor, "会计", post["会计"]);
        editor->assign_list = {post["出纳"] + "=" + judge("乙", "60") + "," + judge("甲", "40"),
                               post["会计"] + "=" + judge("甲", "40") + "," + judge("乙", "60")};
        editor->rb1->selectAll();
        QCOMPARE(editor->asg2->cell(0, 1), QString("乙")); // the same judges and weights
        QCOMPARE(editor->asg2->rowCount(), 3);
        // A weight typed there goes to both; the edited judge moves last.
        editJudgeWeight(editor, 1, "70");
        QCOMPARE(editor->assign_list[0], post["出纳"] + "=" + judge("甲", "40") + "," + judge("乙", "70"));
        QCOMPARE(editor->assign_list[1], post["会计"] + "=" + judge("甲", "40") + "," + judge("乙", "70"));

        // Differing judges: nothing shown, and the empty row edits nothing.
        editor->assign_list[1] = post["会计"] + "=" + judge("丙", "100");
        editor->rb1->clearSelection();
        editor->rb1->selectAll();
        QVERIFY(editor->asg2->cell(0, 1).isEmpty());
        const QStringList before = editor->assign_list;
        editJudgeWeight(editor, 1, "55");
        QCOMPARE(editor->assign_list, before);
        QVERIFY(editor->asg2->cell(1, 1).isEmpty());

        // By keyboard: the current object changes, the pane follows.
        editor->rb1->clearSelection();
        // With nothing selected, only the current row decides the pane, which shows 会计's single
        // judge 丙.
        editor->rb1->setCurrentRow(1);
        QCOMPARE(editor->asg2->cell(0, 1), QString("丙"));
        // Deleting the last judge leaves "0".
        editor->asg2->selectRows({1});
        editor->deleteJudges();
        QCOMPARE(editor->assign_list[1], post["会计"] + "=0");
        // Deleting every object empties rb1, the assignments and the pane together.
        editor->rb1->selectAll();
        editor->deleteObjects();
        QCOMPARE(editor->rb1->count(), 0);
        QVERIFY(editor->assign_list.isEmpty());
        QVERIFY(editor->asg2->cell(0, 1).isEmpty());
        delete editor;
    }

    // The editor is closed while an edit of the weight cell is still open. The test expects the
    // editor to be destroyed without any dialog, nothing to be stored, and the list to reload
    // normally afterwards.
    void closingWhileAWeightIsTypedIsSafe()
    {
        TFrmprj* list = open("1");
        TFrm_add_prj* editor = openEditor(list, false);
        addObject(editor, "出纳", post["出纳"]);
        editor->assign_list.last() = post["出纳"] + "=" + judge("乙", "100");
        editor->rb1->selectAll();
        editor->asg2->edit(editor->asg2->model()->index(0, 1));
        auto* line = editor->asg2->findChild<QLineEdit*>();
        QVERIFY(line);
        line->setText("50");
        // 关闭 with the cell still being edited: the dialog goes, and the
        // cell's editor with it, with nowhere to write.
        QPointer<TFrm_add_prj> closing = editor;
        Messages::clearShown();
        editor->RzGlyphStatus1Click();
        QTRY_VERIFY(closing.isNull());
        QVERIFY(Messages::shown().isEmpty());
        QVERIFY2(prj->projects("", "1").empty(), "nothing was saved");
        // The list goes on working.
        QSignalSpy reloaded(list, &TFrmprj::requestDone);
        list->refresh();
        QVERIFY(reloaded.wait(5000));
    }

    void thePickerOffersPostsPersonsAndJudges()
    {
        TFrmprj* list = open("1");
        TFrm_add_prj* editor = openEditor(list, false);
        // Mode "1": departments with their posts; "全选" twice.
        TFrm_gw_emp_tree* picker = openPicker(editor, "1");
        QTreeWidget* tree = picker->RzTreeView1;
        QCOMPARE(tree->topLevelItemCount(), 2);
        picker->RzGlyphStatus2Click();
        // The first 全选 selects three items, the number of seeded posts; a second press clears the
        // selection.
        QCOMPARE(tree->selectedItems().size(), 3);
        picker->RzGlyphStatus2Click();
        QCOMPARE(tree->selectedItems().size(), 0);
        picker->RzGlyphStatus2Click();
        picker->RzGlyphStatus3Click();
        QCOMPARE(editor->rb1->count(), 3);
        QCOMPARE(editor->assign_list.size(), 3);
        // Each picked post enters the editor without judges, as "<id>=0".
        QVERIFY(editor->assign_list[0].endsWith("=0"));
        // The same posts again add nothing.
        picker = openPicker(editor, "1");
        picker->RzGlyphStatus2Click();
        picker->RzGlyphStatus3Click();
        QCOMPARE(editor->rb1->count(), 3);

        // Mode "2": expanded on demand, twice without duplicates.
        editor->rb1->setCurrentRow(0);
        editor->rb1->item(1)->setSelected(true);
        picker = openPicker(editor, "2");
        tree = picker->RzTreeView1;
        QTreeWidgetItem* finance = tree->topLevelItem(0);
        // An unexpanded department holds only the placeholder child until it is loaded.
        QCOMPARE(finance->child(0)->text(0), QString("暂无"));
        QSignalSpy done(picker, &TFrm_gw_emp_tree::requestDone);
        finance->setExpanded(true);
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(finance->childCount(), 2);
        // Collapsing and expanding again triggers a second load, which must not double the two
        // post children.
        finance->setExpanded(false);
        finance->setExpanded(true);
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(finance->childCount(), 2);
        QTreeWidgetItem* accountant = finance->child(1);
        QCOMPARE(accountant->text(0), QString("会计"));
        accountant->setExpanded(true);
        QTRY_COMPARE(done.size(), 3);
        // The three seeded employees all belong to 会计.
        QCOMPARE(accountant->childCount(), 3);
        accountant->child(0)->setSelected(true);
        accountant->child(1)->setSelected(true);
        // A selected post is ignored in mode "2"; only the two employees count, so objects 0 and 1
        // get two judges each.
        accountant->setSelected(true); // a post counts for nothing here
        picker->RzGlyphStatus3Click();
        QCOMPARE(AssignList::judges(editor->assign_list[0]).size(), 2);
        QCOMPARE(AssignList::judges(editor->assign_list[1]).size(), 2);
        QCOMPARE(AssignList::judges(editor->assign_list[2]).size(), 0);
        QCOMPARE(editor->asg2->rowCount(), 3); // both selected objects show their common judges
        delete editor;
    }

    // In mode "3" on kind "2", the post and one employee are both selected. The test expects only
    // the employee, 丙, to become an object.
    void personsAreEmployeesOnly()
    {
        TFrmprj* list = open("2");
        TFrm_add_prj* editor = openEditor(list, false);
        TFrm_gw_emp_tree* picker = openPicker(editor, "3");
        QTreeWidgetItem* accountant = picker->RzTreeView1->topLevelItem(0)->child(1);
        QCOMPARE(accountant->text(0), QString("会计"));
        QCOMPARE(accountant->childCount(), 3);
        accountant->setSelected(true);
        accountant->child(2)->setSelected(true);
        picker->RzGlyphStatus3Click();
        QCOMPARE(editor->rb1->count(), 1);
        QCOMPARE(editor->rb1->item(0)->text(), QString("丙"));
        delete editor;
    }

    // A score is stored for the project, then the editor picks template row 2, the second kind-"1"
    // template. The save must be refused.
    void changingTheTemplateOfAScoredProjectIsRefused()
    {
        QCOMPARE(prj->save("项目", postTemplate, "", "1", toStd(standard())), 1);
        QCOMPARE(tpl->save("另一个", "", "1", {{"维", "要素", "", "1000", "1", "低", "1", ""}}), 1);
        storeChoice(prj->idOf("项目", "1"));
        TFrmprj* list = open("1");
        list->asg->selectRow(1);
        TFrm_add_prj* editor = openEditor(list, true);
        editor->asg3->selectRow(2);
        Messages::setNextAnswers({true});
        QSignalSpy done(editor, &TFrm_add_prj::requestDone);
        editor->RzGlyphStatus3Click();
        // While the save request runs, the editor is disabled; it is enabled again once
        // requestDone arrives.
        QVERIFY(!editor->isEnabled());
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(Messages::last().text, QString("项目已有评分，不能更换模板！"));
        QVERIFY(editor->isEnabled());
        delete editor;
    }

    // While this editor is open, the project is stored again under its id. The new version adds 甲
    // to 会计, and 甲 scores it.
    void aStaleEditorIsRefusedAndReloads()
    {
        QCOMPARE(prj->save("项目", postTemplate, "", "1", toStd(standard())), 1);
        const std::string id = prj->idOf("项目", "1");
        TFrmprj* list = open("1");
        list->asg->selectRow(1);
        TFrm_add_prj* editor = openEditor(list, true);
        editor->RzEdit1->setText("改名");

        // Another administrator gives 会计 a second judge, who scores it.
        const QStringList changed = {standard()[0], post["会计"] + "=" + judge("丙", "50") + "," + judge("甲", "50")};
        QCOMPARE(prj->save("项目", postTemplate, id, "1", toStd(changed)), 1);
        storeChoice(id, "甲");

        // The first answer confirms the save and the second accepts the reload offered after the
        // refusal.
        Messages::setNextAnswers({true, true}); // save; then reload
        QSignalSpy done(editor, &TFrm_add_prj::requestDone);
        editor->RzGlyphStatus3Click();
        QTRY_COMPARE(done.size(), 2); // the refused save, then the reload
        QCOMPARE(Messages::shown().at(Messages::shown().size() - 2).text,
                 QString("项目已被其他人修改，请重新打开后再保存！"));
        QCOMPARE(Messages::last().text, QString("是否放弃本次修改，重新加载该项目？"));
        // projects() gives a flat list with three entries per project; entry 1 is the first
        // project's name, still the stored one.
        QCOMPARE(prj->projects("", "1")[1], "项目");
        QCOMPARE(prj->assignments(id, "1"), toStd(changed));
        // The score stored by 甲 survives the refused save.
        QCOMPARE(choices(), 1);

        // Reloaded: what is stored now, ready to be saved.
        QCOMPARE(editor->RzEdit1->text(), QString("项目"));
        QCOMPARE(editor->assign_list, changed);
        editor->RzEdit1->setText("改名");
        // After reloading, the save goes through. The score stays because 甲 is still a judge of
        // 会计.
        save(list, editor);
        QCOMPARE(prj->projects("", "1")[1], "改名");
        QCOMPARE(choices(), 1);
    }

    void aSaveTheLibraryFindsStaleKeepsTheEditorsWork()
    {
        // The change lands after the editor's own look at the revision: the
        // library's answer alone refuses the save.
        QCOMPARE(prj->save("项目", postTemplate, "", "1", toStd(standard())), 1);
        TFrmprj* list = open("1");
        list->asg->selectRow(1);
        TFrm_add_prj* editor = openEditor(list, true);
        editor->RzEdit1->setText("改名");
        // The program directory is switched for this save only and restored as soon as the request
        // is done. The assertions below then read the store through the test's own handles.
        rw::client::overrideProgramDirectory(rwtest::fakeAppDirectory("fake_prj_stale"));
        // Confirm the save, then decline the reload, so the editor must keep the typed name and
        // its assignments.
        Messages::setNextAnswers({true, false}); // save; not reloaded
        QSignalSpy done(editor, &TFrm_add_prj::requestDone);
        editor->RzGlyphStatus3Click();
        QTRY_COMPARE(done.size(), 1);
        rw::client::overrideProgramDirectory(QString::fromStdString(rwtest::appDirectory()));
        QCOMPARE(Messages::shown().at(Messages::shown().size() - 2).text,
                 QString("项目已被其他人修改，请重新打开后再保存！"));
        QVERIFY(editor->isEnabled());
        QCOMPARE(editor->RzEdit1->text(), QString("改名"));
        QCOMPARE(editor->assign_list, standard());
        QCOMPARE(prj->projects("", "1")[1], "项目");
        delete editor;
    }

    // 丙 has scored 会计, and the editor puts 甲 in 丙's place. The save must first ask whether the
    // scores may be deleted.
    void removingAJudgeWithScoresAsksFirst()
    {
        QCOMPARE(prj->save("项目", postTemplate, "", "1", toStd(standard())), 1);
        const std::string id = prj->idOf("项目", "1");
        storeChoice(id, "丙");
        TFrmprj* list = open("1");
        list->asg->selectRow(1);
        TFrm_add_prj* editor = openEditor(list, true);
        // 甲 takes 丙's place on 会计.
        editor->assign_list[1] = post["会计"] + "=" + judge("甲", "100");

        // The first answer confirms the save and the second declines the scores question;
        // afterwards nothing is stored and the score remains.
        Messages::setNextAnswers({true, false});
        QSignalSpy done(editor, &TFrm_add_prj::requestDone);
        editor->RzGlyphStatus3Click();
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(Messages::last().text,
                 QString("以下评委/对象已有评分，保存后其评分将被删除，确定吗？\r\n岗位[会计]：丙"));
        QCOMPARE(Messages::last().kind, QString("question"));
        QVERIFY(editor->isEnabled());
        QCOMPARE(prj->assignments(id, "1"), toStd(standard()));
        QCOMPARE(choices(), 1);

        // This time both answers are yes. The project is saved, the editor closes, and 丙's score
        // is gone.
        Messages::setNextAnswers({true, true});
        QSignalSpy reloaded(list, &TFrmprj::requestDone);
        editor->RzGlyphStatus3Click();
        QVERIFY(reloaded.wait(5000));
        QTRY_VERIFY(!list->findChild<TFrm_add_prj*>());
        // One request comes from the declined round and two from this one.
        QCOMPARE(done.size(), 3); // the question's request, then the save
        QCOMPARE(prj->assignments(id, "1")[1], (post["会计"] + "=" + judge("甲", "100")).toStdString());
        QCOMPARE(choices(), 0);
    }

    void aDeleteTheLibraryRefusedKeepsTheRowAndTheScores()
    {
        QCOMPARE(prj->save("一", postTemplate, "", "1", toStd(standard())), 1);
        QCOMPARE(prj->save("二", postTemplate, "", "1", toStd(standard())), 1);
        // Only project "一" has a score.
        storeChoice(prj->idOf("一", "1"));
        TFrmprj* list = open("1");
        // With the failing program directory, the confirmed delete must leave the two project
        // rows, plus the header, and the score.
        rw::client::overrideProgramDirectory(rwtest::fakeAppDirectory("fake_prj_failing"));
        list->asg->selectRows({1});
        Messages::setNextAnswers({true});
        QSignalSpy done(list, &TFrmprj::requestDone);
        list->ToolButton3Click();
        QCOMPARE(Messages::last().text, QString("删除项目，确定吗？"));
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(list->asg->rowCount(), 3);
        QCOMPARE(choices(), 1);

        rw::client::overrideProgramDirectory(QString::fromStdString(rwtest::appDirectory()));
        list->asg->selectRows({1});
        Messages::setNextAnswers({true});
        list->ToolButton3Click();
        QTRY_COMPARE(done.size(), 2);
        // After the directory is restored, the delete succeeds. Only "二" remains, so projects()
        // holds 3 entries (one project), and the score of "一" is removed.
        QCOMPARE(list->asg->rowCount(), 2);
        QCOMPARE(list->asg->cell(0, 1), QString("二"));
        QCOMPARE(choices(), 0);
        QCOMPARE(prj->projects("", "1").size(), size_t(3));
    }

private:
    // Stores three posts, two in 财务部 and one in 技术部, and three employees, all in 财务部/会计. It then
    // records name-to-id maps for posts (kind "1") and persons (kind "2"), and one single-item
    // template for each kind.
    void seedOrganisation()
    {
        QCOMPARE(emp->addPost("财务部", "出纳", "职能类", ""), 1);
        QCOMPARE(emp->addPost("财务部", "会计", "职能类", ""), 1);
        QCOMPARE(emp->addPost("技术部", "工程师", "技术类", ""), 1);
        for (const char* name : {"甲", "乙", "丙"})
            QCOMPARE(emp->addEmployee("财务部", "会计", name), 1);
        for (const auto& [name, id] : emp->idsByName("1"))
            post[QString::fromStdString(name)] = QString::fromStdString(id);
        for (const auto& [name, id] : emp->idsByName("2"))
            person[QString::fromStdString(name)] = QString::fromStdString(id);
        QCOMPARE(tpl->save("岗位模板", "", "1", {{"维", "要素", "", "1000", "1", "低", "1", ""}}), 1);
        QCOMPARE(tpl->save("胜任力模板", "", "2", {{"维", "要素", "概述", "1000", "1", "低", "1", ""}}), 1);
        postTemplate = tpl->idOf("岗位模板", "1");
        competencyTemplate = tpl->idOf("胜任力模板", "2");
    }
    // Builds one judge entry as "name|person id|weight". For example judge("乙", "60") gives 乙, 乙's
    // id and 60 joined by "|". An object's assignment is "<object id>=" followed by its judges
    // joined by commas, or "=0" when it has none.
    QString judge(const char* name, const char* weight) { return QString("%1|%2|%3").arg(name, person[name], weight); }
    // A valid assignment pair: 出纳 has 乙 60 + 甲 40 = 100, and 会计 has 丙 100.
    QStringList standard()
    {
        return {post["出纳"] + "=" + judge("乙", "60") + "," + judge("甲", "40"), post["会计"] + "=" + judge("丙", "100")};
    }
    // Converts to the std::string lists that the library calls take and return.
    static std::vector<std::string> toStd(const QStringList& list)
    {
        std::vector<std::string> out;
        for (const QString& s : list)
            out.push_back(s.toStdString());
        return out;
    }
    // A choice of the judge (丙 unless named) for 会计.
    void storeChoice(const std::string& project, const char* judgeName = "丙")
    {
        auto db = rw::db::openDatabase(state->database.file());
        auto level = db->prepare("SELECT id, ysid FROM tpl_item ORDER BY id LIMIT 1");
        QVERIFY(level->step());
        db->prepare("INSERT INTO sco (prjid, empid, objid, ysid, itemid) VALUES (?, ?, ?, ?, ?)")
            ->bindAll(std::int64_t(std::stoll(project)), std::int64_t(person[judgeName].toLongLong()),
                      std::int64_t(post["会计"].toLongLong()), level->integer(1), level->integer(0))
            .execute();
    }
    // The number of score rows currently stored, across all projects.
    int choices()
    {
        auto db = rw::db::openDatabase(state->database.file());
        auto count = db->prepare("SELECT COUNT(*) AS n FROM sco");
        count->step();
        return static_cast<int>(count->integer(0));
    }
    // Adds an object the way the picker would. The list item carries the id under Qt::UserRole,
    // and a matching "=0" entry is appended, keeping the assignments in the same order as rb1.
    static void addObject(TFrm_add_prj* editor, const QString& name, const QString& id)
    {
        auto* item = new QListWidgetItem(name, editor->rb1);
        item->setData(Qt::UserRole, id);
        editor->assign_list.append(id + "=0");
    }
    // The row counts from the judge grid's header, so grid row 1 is model row 0. Pressing Return
    // commits the typed weight, and the wait ends once the line editor is gone or hidden.
    static void editJudgeWeight(TFrm_add_prj* editor, int row, const QString& weight)
    {
        editor->asg2->setCurrentCell(row - 1, 1);
        editor->asg2->edit(editor->asg2->model()->index(row - 1, 1));
        auto* line = editor->asg2->findChild<QLineEdit*>();
        QVERIFY(line);
        line->setText(weight);
        QTest::keyClick(line, Qt::Key_Return);
        // The view commits what was typed once the key has been handled.
        QTRY_VERIFY(!editor->asg2->findChild<QLineEdit*>() || !editor->asg2->findChild<QLineEdit*>()->isVisible());
    }

    // The kind is written to Edit1 before the list is shown in the shell, so the list loads that
    // kind.
    TFrmprj* open(const QString& kind)
    {
        auto* list = new TFrmprj;
        list->Edit1->setText(kind);
        return rwtest::showInShell(shell, list, {1100, 600});
    }
    TFrm_add_prj* openEditor(TFrmprj* list, bool edit)
    {
        // ToolButton2 edits the selected row, while ToolButton1 starts a new project.
        if (edit)
            list->ToolButton2Click();
        else
            list->ToolButton1Click();
        auto* editor = list->findChild<TFrm_add_prj*>();
        // The spy is attached before show() so that the editor's first requestDone cannot be
        // missed.
        QSignalSpy loaded(editor, &TFrm_add_prj::requestDone);
        editor->show();
        rwtest::waitOrFail(loaded, "the editor did not load");
        return editor;
    }
    TFrm_gw_emp_tree* openPicker(TFrm_add_prj* editor, const QString& mode)
    {
        // The picker is created as a child of the editor and is deleted when it closes. Each
        // openPicker call therefore builds a fresh tree.
        auto* picker = new TFrm_gw_emp_tree(editor, editor);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->Edit1->setText(mode);
        QSignalSpy loaded(picker, &TFrm_gw_emp_tree::requestDone);
        picker->show();
        rwtest::waitOrFail(loaded, "the picker did not load");
        return picker;
    }
    // Confirms the save and waits for the list to reload and for the editor to be gone.
    void save(TFrmprj* list, TFrm_add_prj* editor)
    {
        Messages::setNextAnswers({true});
        QSignalSpy reloaded(list, &TFrmprj::requestDone);
        editor->RzGlyphStatus3Click();
        QVERIFY(reloaded.wait(5000));
        QTRY_VERIFY(!list->findChild<TFrm_add_prj*>());
    }
    // The status label shows the row count, e.g. "共：1条数据" for one project.
    static QString status(TFrmprj* list) { return list->findChild<QLabel*>("RzGlyphStatus1")->text(); }

    // Owns the docked list window; cleanup resets it first.
    std::unique_ptr<QWidget> shell;
    // Names of posts and persons mapped to the ids stored by seedOrganisation.
    std::map<QString, QString> post, person;
    std::string postTemplate, competencyTemplate;
};

QTEST_MAIN(PrjTest)
#include "prj_test.moc"
