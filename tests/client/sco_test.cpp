// The task list and the scoring sheet, driven against the real libraries.
#include "Public_s.h"
#include "TFrmLst.h"
#include "TFrm_sco_info.h"
#include "TFrmpg.h"
#include "client_support.h"
#include "db/driver.h"
#include "emp_api.h"
#include "grid.h"
#include "library_handles.h"
#include "login_state.h"
#include "messages.h"
#include "prj_api.h"
#include "program_paths.h"
#include "request.h"
#include "sco_api.h"
#include "tpl_api.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <filesystem>

#include <dlfcn.h>
#include <map>

using rw::client::Messages;

// Qt test class for the task list (TFrmpg) and the scoring sheet (TFrm_sco_info). It uses emp,
// tpl, prj, sco and state from LibraryHandles, and every slot runs between init, which opens the
// libraries, and cleanup, which takes the windows and the login down again.
class ScoTest : public QObject, private rwtest::LibraryHandles {
    Q_OBJECT
private slots:
    // Runs once, before the first slot and ahead of any per-slot init.
    void initTestCase() { rwtest::setUpClient(); }
    void init()
    {
        // Opened before each slot so that the seed helpers and the windows of that slot can call
        // the libraries; closeLibraries in cleanup is its pair.
        openLibraries();
    }
    void cleanup()
    {
        // The shell goes first. It holds the docked task list and the sheets are that list's
        // children, so all of them are gone before the libraries they call are closed.
        shell.reset();
        closeLibraries();
        // loginAs fills both of these. Clearing them leaves the next slot with no one logged in,
        // which is how the slots that never call loginAs get the administrator's task list.
        LoginState::cur_userid.clear();
        LoginState::login_list.clear();
    }

    // With no one logged in and Edit1 "1", the docked list shows the import button and a
    // completion count per project. After 甲 logs in and Edit1 is "2", the button is hidden and the
    // row lists the posts to score.
    void theShellShowsTheImportOnlyToTheAdministrator()
    {
        // Two elements, and one project in which 甲 judges 出纳 and 会计.
        seed(2);
        TFrmLst lst;
        lst.Edit1->setText("1");
        lst.show();
        lst.entryClick("RzPanel31"); // 评估结果批量导入
        // qobject_cast yields null for a window of any other type, so the QVERIFY catches a wrong
        // entry.
        auto* docked = qobject_cast<TFrmpg*>(lst.dockedWindow());
        QVERIFY(docked);
        QVERIFY(!docked->findChild<QToolButton*>("RzToolButton1")->isHidden());
        // QTRY_COMPARE retries until the cell holds the text or the timeout passes, so the check
        // does not depend on when the list finishes filling. "0/1": one judge in the project, none
        // finished.
        QTRY_COMPARE(docked->asg->cell(3, 1), QString("0/1人已完成"));

        // The administrator's shell stays open while 甲 logs in and a second shell is built for the
        // judge.
        loginAs("甲");
        TFrmLst judgeShell;
        judgeShell.Edit1->setText("2");
        judgeShell.show();
        judgeShell.entryClick("RzPanel24"); // 评估打分
        docked = qobject_cast<TFrmpg*>(judgeShell.dockedWindow());
        QVERIFY(docked);
        QVERIFY(docked->findChild<QToolButton*>("RzToolButton1")->isHidden());
        QTRY_COMPARE(docked->asg->cell(0, 1), QString("项目"));
        // Column 1 lists the posts 甲 is to judge, joined by commas in the order they were seeded.
        QCOMPARE(docked->asg->cell(1, 1), QString("出纳,会计"));
        QCOMPARE(docked->asg->cell(3, 1), QString("未评估"));
    }

    // Rows for 1 to 5 elements at two per page: pages = (e+1)/2, and lastStart = e-2+e%2 is the
    // index of the first element on the last page. For 5 elements that gives 3 pages with the last
    // starting at 4; for 4, 2 pages starting at 2; for 1, one page starting at 0.
    void pagesHoldTwoElements_data()
    {
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastStart");
        for (int e = 1; e <= 5; ++e)
            QTest::newRow(qPrintable(QString("%1 elements").arg(e))) << e << (e + 1) / 2 << e - 2 + e % 2;
    }
    void pagesHoldTwoElements()
    {
        QFETCH(int, elements);
        QFETCH(int, pages);
        QFETCH(int, lastStart);
        seed(elements);
        loginAs("甲");
        // With 甲 logged in, openSheet opens the sheet for row 1 of the task list.
        TFrm_sco_info* sheet = openSheet();
        QCOMPARE(sheet->pageCount(), pages);
        // Cell (4,0) of the element grid carries the page caption "(current/total)".
        QCOMPARE(sheet->asg->cell(4, 0), QString("(1/%1)").arg(pages));
        // On the first page previousPage stays at 0.
        sheet->previousPage();
        QCOMPARE(sheet->page_no, 0);
        sheet->lastPage();
        QCOMPARE(sheet->page_no, pages - 1);
        QCOMPARE(sheet->page_start, lastStart);
        QCOMPARE(sheet->asg->cell(4, 0), QString("(%1/%1)").arg(pages));
        // On the last page nextPage leaves page_no unchanged.
        sheet->nextPage();
        QCOMPARE(sheet->page_no, pages - 1);
        // The last page shows its one or two elements.
        int headers = 0;
        // Each element drawn on a page has one header row whose column 0 starts with 评估纬度：, so
        // counting those rows counts the page's elements. With 5 elements the last page, starting
        // at 4, holds 1; with 4, starting at 2, it holds 2.
        for (int row = 0; row < sheet->asg->rowCount(); ++row)
            headers += sheet->asg->cell(0, row).startsWith("评估纬度：") ? 1 : 0;
        QCOMPARE(headers, elements - lastStart >= 2 ? 2 : 1);
        sheet->firstPage();
        QCOMPARE(sheet->page_start, 0);
        delete sheet;
    }

    // E1's two levels are 无 (0) and 有 (10). In asg1, row 1 is 出纳, and its column 2 shows the
    // running total in brackets.
    void tickingReplacesAndUntickingRemoves()
    {
        seed(2);
        loginAs("甲");
        TFrm_sco_info* sheet = openSheet();
        // With two elements both levels are on the first page, so levelRow does not change the
        // page.
        const int low = levelRow(sheet, "E1", "无"), high = levelRow(sheet, "E1", "有");
        tick(sheet, high, true);
        QCOMPARE(sheet->choice_list.size(), 1);
        QCOMPARE(sheet->asg1->cell(2, 1), QString("(10)"));
        tick(sheet, low, true); // the other level of the element
        // Ticking a second level of the same element unticks the first one and replaces its entry
        // in choice_list rather than adding a new one.
        QVERIFY(!sheet->asg->isChecked(1, high));
        QCOMPARE(sheet->choice_list.size(), 1);
        QCOMPARE(sheet->asg1->cell(2, 1), QString("(0)"));
        tick(sheet, low, false);
        QVERIFY(sheet->choice_list.isEmpty());
        // With no level ticked the total reads 未评估 rather than (0), so an object with no choice
        // and an object with a zero choice are told apart.
        QCOMPARE(sheet->asg1->cell(2, 1), QString("(未评估)"));
        // Leaving with ticks not saved asks first.
        tick(sheet, high, true);
        // The confirmation is answered no, so leave must keep the sheet open.
        Messages::setNextAnswers({false});
        sheet->leave();
        QCOMPARE(Messages::last().text, QString("有未保存的评估，确定要退出吗？"));
        QVERIFY(sheet->isVisible());
        delete sheet;
    }

    void savedChoicesComeBackAndAZeroTotalIsComplete()
    {
        seed(2);
        loginAs("甲");
        TFrm_sco_info* sheet = openSheet();
        // 出纳: worth nothing, but complete.
        tick(sheet, levelRow(sheet, "E1", "无"), true);
        tick(sheet, levelRow(sheet, "E2", "零"), true);
        // Both elements are chosen even though they are worth 0+0. The save marks row 1 with "1"
        // in column 4 and moves the selection on to 会计 in row 2.
        saveCurrent(sheet);
        QCOMPARE(sheet->asg1->cell(4, 1), QString("1"));
        QCOMPARE(sheet->asg1->currentRowNumber(), 2); // on to the next object
        // Saving an incomplete object is refused with its name.
        tick(sheet, levelRow(sheet, "E1", "有"), true);
        // Cleared so that Messages::last() can only be the message this refused save shows.
        Messages::clearShown();
        // Called bare rather than through saveCurrent, which would wait up to five seconds for
        // requestDone.
        sheet->save();
        QCOMPARE(Messages::last().text, QString("[财务部—会计]，未完成评估！"));
        QCOMPARE(Messages::last().title, QString("系统"));
        // 有 (10) plus 高 (20) completes 会计 at 30. With both objects saved, the task list row turns
        // to 已完成.
        tick(sheet, levelRow(sheet, "E2", "高"), true);
        saveCurrent(sheet);
        QCOMPARE(tasks->asg->cell(3, 1), QString("已完成"));
        Messages::setNextAnswers({true});
        sheet->leave();
        // Polled because openSheet finds the sheet with findChild on the task list, and that must
        // not return the sheet just left.
        QTRY_VERIFY(!tasks->findChild<TFrm_sco_info*>());

        // Reopened: the same choices, "(0)" counts as saved.
        TFrm_sco_info* again = openSheet();
        QCOMPARE(again->asg1->cell(2, 1), QString("(0)"));
        QCOMPARE(again->asg1->cell(4, 1), QString("1"));
        // 会计 as saved: 有 10 + 高 20 = 30.
        QCOMPARE(again->asg1->cell(2, 2), QString("(30)"));
        QVERIFY(again->asg->isChecked(1, levelRow(again, "E1", "无")));
        // Two elements times two objects: every saved choice is loaded back, not only those of the
        // selected object.
        QCOMPARE(again->choice_list.size(), 4);
        delete again;
        // The task list agrees after a reload.
        QSignalSpy loaded(tasks, &TFrmpg::requestDone);
        tasks->refresh();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(tasks->asg->cell(3, 1), QString("已完成"));
    }

    void aSaveTheLibraryRefusesShowsWhatIsStored()
    {
        seed(2);
        loginAs("甲");
        TFrm_sco_info* sheet = openSheet();
        tick(sheet, levelRow(sheet, "E1", "有"), true);
        tick(sheet, levelRow(sheet, "E2", "零"), true);
        saveCurrent(sheet);
        // Back to 出纳's row, since the first save moved on to 会计; the next save rewrites the same
        // object.
        sheet->asg1->selectRow(1);
        // From here on, inserts into sco whose itemid is the E2/高 level id learnt in seed are
        // refused, so only the rewrite below fails.
        rwtest::refuseInserts(state->database.file(), "sco", "NEW.itemid = " + level["E2/高"]);
        tick(sheet, levelRow(sheet, "E2", "高"), true);
        // The screen total before saving is 有 10 + 高 20 = 30.
        QCOMPARE(sheet->asg1->cell(2, 1), QString("(30)"));
        // The same yes answer that saveCurrent queues. It is given here by hand because this save
        // is driven directly so that its message can be checked.
        Messages::setNextAnswers({true});
        QSignalSpy done(sheet, &TFrm_sco_info::requestDone);
        sheet->save();
        QVERIFY(done.wait(5000));
        QCOMPARE(Messages::last().text, QString("保存失败！"));
        QCOMPARE(sheet->asg1->cell(2, 1), QString("(10)")); // the stored choices, read again
        QVERIFY(!sheet->asg->isChecked(1, levelRow(sheet, "E2", "高")));
        // The selection stays on 出纳 instead of moving on, as a successful save would.
        QCOMPARE(sheet->asg1->currentRowNumber(), 1);
        QVERIFY(sheet->isEnabled());
        delete sheet;
    }

    // The database server goes away while a judge scores: the save says it
    // failed, and once the server is back the same save goes through.
    void aSaveWhileTheServerIsDownSaysItFailed()
    {
        seed(2);
        loginAs("甲");
        TFrm_sco_info* sheet = openSheet();
        tick(sheet, levelRow(sheet, "E1", "有"), true);
        tick(sheet, levelRow(sheet, "E2", "零"), true);
        // Kept so that RANKWISE_DB can point back at the working database after the failure.
        const std::string database = state->database.file();
        // connect_timeout=2 bounds the attempt well inside the 5000 ms that saveCurrent waits for
        // requestDone.
        setenv("RANKWISE_DB", "postgresql://127.0.0.1:1/rankwise?connect_timeout=2", 1); // nobody answers there
        Messages::clearShown();
        saveCurrent(sheet);
        QCOMPARE(Messages::last().text, QString("保存失败！"));
        // After the failure the sheet is enabled again, so the judge can retry.
        QVERIFY(sheet->isEnabled());
        setenv("RANKWISE_DB", database.c_str(), 1);
        tick(sheet, levelRow(sheet, "E1", "有"), true);
        tick(sheet, levelRow(sheet, "E2", "零"), true);
        Messages::clearShown();
        saveCurrent(sheet);
        // No message shown since clearShown may be the failure text.
        for (const auto& shown : Messages::shown())
            QVERIFY(shown.text != QString("保存失败！"));
        // choices returns five entries per stored choice. Two elements give 10 here, just as two
        // objects of two elements give 20 in the import test.
        QCOMPARE(sco->choices(project, person["甲"], "1").size(), size_t(2 * 5)); // two elements chosen
        delete sheet;
    }

    void clearingUnticksTheLevelsAndLeavesTheHeaderRowsAsDrawn()
    {
        // Three elements put E3 on a second page, so the sheet has a page that is not shown.
        seed(3);
        loginAs("甲");
        TFrm_sco_info* sheet = openSheet();
        tick(sheet, levelRow(sheet, "E1", "有"), true);
        tick(sheet, levelRow(sheet, "E2", "零"), true);
        // Snapshot of every row: "[box]" when column 1 has a check box, then the seven cells
        // joined by '|'. A change in layout, not only in the ticks, therefore alters the snapshot.
        auto rowsAsDrawn = [sheet] {
            QStringList rows;
            for (int r = 0; r < sheet->asg->rowCount(); ++r) {
                QString row = sheet->asg->hasCheckBox(1, r) ? QStringLiteral("[box]") : QString();
                for (int c = 0; c < 7; ++c)
                    row += QLatin1Char('|') + sheet->asg->cell(c, r);
                rows.append(row);
            }
            return rows;
        };
        // Only level rows (their flag an element key) carry a check box.
        const QStringList before = rowsAsDrawn();
        // Header rows carry "1" in column 6 and some rows carry nothing. The check box must follow
        // that flag on every row.
        for (int r = 0; r < sheet->asg->rowCount(); ++r) {
            const QString flag = sheet->asg->cell(6, r);
            QCOMPARE(sheet->asg->hasCheckBox(1, r), !flag.isEmpty() && flag != QLatin1String("1"));
        }
        Messages::setNextAnswers({true});
        // clear asks first, naming the selected object's department and post. With a yes it
        // unticks the levels and keeps the rows as they were drawn.
        sheet->clear();
        QCOMPARE(Messages::last().text, QString("确定要清空 [财务部—出纳] 下的评估吗？"));
        // Ticks are not part of the snapshot, so after unticking the rows must equal the snapshot
        // taken before.
        QCOMPARE(rowsAsDrawn(), before);
        for (int r = 0; r < sheet->asg->rowCount(); ++r)
            QVERIFY(!sheet->asg->isChecked(1, r));
        QCOMPARE(sheet->asg1->cell(2, 1), QString("(未评估)"));
        rwtest::saveScreenshot(sheet, "scoring-sheet-cleared");
        Messages::setNextAnswers({true});
        delete sheet;
    }

    void withoutElementsNothingIsSavedClearedOrExported()
    {
        seed(2);
        loginAs("甲");
        // 99999 is passed as the template id. It gives the sheet no elements, as the next check
        // confirms.
        TFrm_sco_info* sheet = openSheet("99999");
        QCOMPARE(sheet->elementCount(), 0);
        Messages::clearShown();
        sheet->save();
        sheet->clear();
        // Neither save nor clear shows a question or a message when there is nothing to save or
        // clear.
        QVERIFY(Messages::shown().isEmpty());
        sheet->exportResults();
        // Export is still refused, with the message that asks for every post to be done first.
        QCOMPARE(Messages::last().text, QString("请完成所有岗位的评估，再进行导出操作！"));
        delete sheet;
    }

    void theExportWaitsForEveryObjectThenImportsIntoTheMaster()
    {
        seed(2);
        loginAs("甲");
        TFrm_sco_info* sheet = openSheet();
        // Before any object is saved, the export is refused.
        sheet->exportResults();
        QCOMPARE(Messages::last().text, QString("请完成所有岗位的评估，再进行导出操作！"));
        // saveCurrent moves the selection to the next object, so the two rounds score 出纳 and then
        // 会计, each at 10 + 20.
        for (int object = 0; object < 2; ++object) {
            tick(sheet, levelRow(sheet, "E1", "有"), true);
            tick(sheet, levelRow(sheet, "E2", "高"), true);
            saveCurrent(sheet);
        }
        // The export file is placed next to the database and handed over as the queued answer to
        // the file dialog.
        const QString file = QString::fromStdString((state->database.directory() / "甲.xls").string());
        Messages::setNextFileNames({file});
        sheet->exportResults();
        // The entry before 导出成功 is the save dialog, whose suggested name ends in the project name
        // and the judge's name.
        QVERIFY(Messages::shown()[Messages::shown().size() - 2].text.endsWith("岗位评估_项目_甲"));
        QCOMPARE(Messages::last().text, QString("导出成功！"));
        Messages::setNextAnswers({true});
        delete sheet;

        // The master had nothing: the administrator imports the file.
        rwtest::executeDirectly(state->database.file(), "DELETE FROM sco");
        // With no user id set, openTasks("1") gives the administrator's list with the import
        // button.
        LoginState::cur_userid.clear();
        TFrmpg* admin = openTasks("1");
        QCOMPARE(admin->asg->cell(3, 1), QString("0/1人已完成"));
        admin->asg->selectRow(1);
        Messages::setNextFileNames({file});
        QSignalSpy done(admin, &TFrmpg::requestDone);
        admin->RzToolButton1Click();
        // The task list is disabled while the import runs.
        QVERIFY(!admin->isEnabled());
        QTRY_COMPARE(done.size(), 2); // the import, then the reload
        QCOMPARE(admin->asg->cell(3, 1), QString("1/1人已完成"));
        // The status line counts one row listed, one file imported and its two results, one per
        // object.
        QCOMPARE(admin->findChild<QLabel*>("RzGlyphStatus1")->text(), QString("共：1条数据　已导入1个文件，2个评估结果"));
        const auto stored = sco->choices(project, person["甲"], "1");
        // Two objects times two elements, five entries each.
        QCOMPARE(stored.size(), size_t(20));
        // The same file again is stored again, and changes nothing.
        Messages::setNextFileNames({file});
        Messages::clearShown();
        admin->RzToolButton1Click();
        // A second import and its reload add two more signals.
        QTRY_COMPARE(done.size(), 4);
        QCOMPARE(Messages::shown().size(), 1); // the file dialog, and no message
        QCOMPARE(Messages::last().kind, QString("open"));
        QCOMPARE(admin->findChild<QLabel*>("RzGlyphStatus1")->text(), QString("共：1条数据　已导入1个文件，2个评估结果"));
        // Importing the same file again leaves the stored choices exactly as they were.
        QCOMPARE(sco->choices(project, person["甲"], "1"), stored);
        QCOMPARE(admin->asg->cell(3, 1), QString("1/1人已完成"));

        // With a second project listed, the project chosen for an import
        // stays chosen after the list reloads.
        QCOMPARE(prj->save("第二项目", templateId, "", "1", {post["出纳"] + "=乙|" + person["乙"] + "|100"}), 1);
        admin->refresh();
        // The refresh alone adds one signal, making 5.
        QTRY_COMPARE(done.size(), 5);
        // Row 2 is 第二项目, as the last check confirms.
        admin->asg->selectRow(2);
        Messages::setNextFileNames({file});
        admin->RzToolButton1Click();
        // The import plus its reload bring the count to 7. Importing 甲's file into 第二项目 is refused
        // with a message.
        QTRY_COMPARE(done.size(), 7);
        QVERIFY(Messages::last().text.contains("不是所选项目的评估结果"));
        // The selection survives the reload and stays on the project chosen for the import.
        QCOMPARE(admin->asg->currentRowNumber(), 2);
        QCOMPARE(admin->asg->cell(0, 2), QString("第二项目"));
    }

    void leavingDuringAnImportIsSafe()
    {
        seed(2);
        // No loginAs here, so this is the administrator's task list.
        TFrmpg* admin = openTasks("1");
        admin->asg->selectRow(1);
        // The import stops half-way in a stand-in library until let go.
        const QString fake = rwtest::fakeAppDirectory("fake_sco_blocking");
        // The test opens this library only to reach its two exported hooks. RTLD_NOW resolves
        // every symbol at load time, and RTLD_LOCAL keeps them out of the global scope.
        void* library = dlopen(QFile::encodeName(fake + "/Sbin/sco.so").constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY(library);
        auto waitForImport = reinterpret_cast<void (*)()>(dlsym(library, "fake_wait_for_import"));
        auto finishImport = reinterpret_cast<void (*)()>(dlsym(library, "fake_finish_import"));
        QVERIFY(waitForImport && finishImport);
        // Points the client's program directory at that directory for the import started below.
        rw::client::overrideProgramDirectory(fake);
        const QString file = QString::fromStdString((state->database.directory() / "甲.xls").string());
        Messages::setNextFileNames({file});
        QSignalSpy done(admin, &TFrmpg::requestDone);
        admin->RzToolButton1Click();
        // Cleared after the click, so the file dialog entry is dropped and only messages that come
        // later are counted.
        Messages::clearShown();
        // Returns once the import is held inside the library; Worker::running then reports one
        // worker.
        waitForImport();
        QCOMPARE(rw::client::Worker::running(), 1);

        // The shell docks another window meanwhile: the task list and its
        // progress bar go while the import still reports to them.
        shell.reset();
        finishImport();
        // finishImport lets the worker end, and the poll waits until it has stopped.
        QTRY_COMPARE(rw::client::Worker::running(), 0);
        QCoreApplication::processEvents(); // the reports queued to the bar
        // dlclose comes only after the running count has reached 0, so no worker is inside the
        // library when the test drops its handle.
        rw::client::overrideProgramDirectory(QString::fromStdString(rwtest::appDirectory()));
        dlclose(library);
        // No requestDone was recorded from the destroyed task list.
        QCOMPARE(done.size(), 0);
        QVERIFY2(Messages::shown().isEmpty(), "nothing is said for a window that is gone");

        // The shell's next window works as before.
        TFrmpg* again = openTasks("1");
        QCOMPARE(again->asg->cell(3, 1), QString("0/1人已完成"));
    }

private:
    // An organisation, a template of n elements (levels 无/有 worth 0/10 for
    // E1, 零/高 worth 0/20 for E2, one level for the rest), a project in
    // which 甲 judges 出纳 and 会计.
    void seed(int elements)
    {
        // Each add returns 1 on success; 会计's description spans two lines with \r\n.
        QCOMPARE(emp->addPost("财务部", "出纳", "职能类", "管现金"), 1);
        QCOMPARE(emp->addPost("财务部", "会计", "职能类", "记账\r\n报表"), 1);
        // Both people work as 会计. Only 甲 judges in 项目; 乙 appears in the second project of the
        // import test.
        for (const char* name : {"甲", "乙"})
            QCOMPARE(emp->addEmployee("财务部", "会计", name), 1);
        // Name-to-id maps: "1" gives posts and "2" gives people, as their use below shows.
        post = emp->idsByName("1");
        person = emp->idsByName("2");
        std::vector<rwtest::TplApi::Row> rows;
        // Integer weights that sum to 1000, with E1 taking the remainder: 3 elements give 334, 333
        // and 333.
        const int weight = 1000 / elements;
        for (int e = 1; e <= elements; ++e) {
            const std::string w = std::to_string(e == 1 ? 1000 - weight * (elements - 1) : weight);
            const std::string name = "E" + std::to_string(e);
            if (e == 1) {
                // Each row is one level: 维 and the element name, then the element's weight, the
                // level number, the definition and the points, all as strings.
                rows.push_back({"维", name, "", w, "1", "无", "0", ""});
                rows.push_back({"维", name, "", w, "2", "有", "10", ""});
            } else if (e == 2) {
                rows.push_back({"维", name, "", w, "1", "零", "0", ""});
                rows.push_back({"维", name, "", w, "2", "高", "20", ""});
            } else {
                rows.push_back({"维", name, "", w, "1", "一", "1", ""});
            }
        }
        // The template is saved as kind "1", and its id is looked up by name and kind.
        QCOMPARE(tpl->save("模板", "", "1", rows), 1);
        templateId = tpl->idOf("模板", "1");
        // 甲 judges both posts at weight 100; each entry reads postId=judgeName|personId|weight.
        QCOMPARE(prj->save("项目", templateId, "", "1",
                           {post["出纳"] + "=甲|" + person["甲"] + "|100", post["会计"] + "=甲|" + person["甲"] + "|100"}),
                 1);
        project = prj->idOf("项目", "1");
        // Keys such as "E2/高" map to level ids, which refuseInserts uses.
        for (const rwtest::ScoApi::Level& l : sco->levelList(templateId, "1"))
            level[l.element + "/" + l.definition] = l.id;
    }
    void loginAs(const char* name)
    {
        // The login list carries the id and the name, followed by the post and department seeded
        // for both people.
        LoginState::cur_userid = QString::fromStdString(person[name]);
        LoginState::login_list = {LoginState::cur_userid, QString::fromUtf8(name), "会计", "财务部", "8001"};
    }
    TFrmpg* openTasks(const QString& kind)
    {
        // tasks is a QPointer, so it becomes null when the shell destroys the window; openSheet
        // checks for that.
        tasks = new TFrmpg;
        tasks->Edit1->setText(kind);
        // Docked in the shell at 1000 by 600 pixels.
        return rwtest::showInShell(shell, tasks.data(), {1000, 600});
    }
    TFrm_sco_info* openSheet(const std::string& otherTemplate = "")
    {
        // Reopens the task list when either the shell or the list is gone.
        if (!tasks || !shell)
            openTasks("1");
        // Row 1 is the seeded project 项目.
        tasks->asg->selectRow(1);
        TFrm_sco_info* sheet = nullptr;
        if (otherTemplate.empty()) {
            // ToolButton1 opens the sheet as a child of the task list, where findChild finds it.
            tasks->ToolButton1Click();
            sheet = tasks->findChild<TFrm_sco_info*>();
        } else {
            // With another template, the sheet is built and prepared directly for 项目, kind "1",
            // the seeded project id and that template, without using the task list's button.
            sheet = new TFrm_sco_info(tasks);
            sheet->prepare("项目", "1", QString::fromStdString(project), QString::fromStdString(otherTemplate));
        }
        // The spy exists before show, so the first requestDone, the sheet's load, is caught.
        QSignalSpy opened(sheet, &TFrm_sco_info::requestDone);
        sheet->show();
        rwtest::waitOrFail(opened, "the sheet did not open");
        return sheet;
    }
    // The row of a level on the current page, found by its element and definition.
    static int levelRow(TFrm_sco_info* sheet, const QString& element, const QString& definition)
    {
        // Searches from the page shown onward: each round scans the rows and then moves on with
        // nextPage. The sheet is left on the page where the level was found, and earlier pages are
        // never searched.
        for (int page = 0; page < sheet->pageCount(); ++page) {
            QString current;
            for (int row = 0; row < sheet->asg->rowCount(); ++row) {
                // Element header rows start with the five-character prefix 评估要素：, which mid(5)
                // cuts off: "评估要素：E1" gives "E1".
                if (sheet->asg->cell(3, row).startsWith("评估要素："))
                    current = sheet->asg->cell(3, row).mid(5);
                // A level row of the current element has a check box and holds its definition in
                // column 2.
                if (current == element && sheet->asg->hasCheckBox(1, row) && sheet->asg->cell(2, row) == definition)
                    return row;
            }
            sheet->nextPage();
        }
        // -1 when the level is not found, which tick rejects.
        return -1;
    }
    static void tick(TFrm_sco_info* sheet, int row, bool on)
    {
        // On failure QVERIFY returns from this helper and marks the test failed, so a missing
        // level never ticks row -1.
        QVERIFY(row >= 0);
        sheet->asg->setChecked(1, row, on); // as a click on the box does
    }
    void saveCurrent(TFrm_sco_info* sheet)
    {
        // Queues a yes for the save's question, sets up the spy before the call, and allows up to
        // five seconds for requestDone.
        Messages::setNextAnswers({true});
        QSignalSpy done(sheet, &TFrm_sco_info::requestDone);
        sheet->save();
        QVERIFY(done.wait(5000));
    }

    // Owns the docked window; resetting it destroys the task list and its sheets.
    std::unique_ptr<QWidget> shell;
    // Guarded pointer that becomes null once the shell has destroyed the task list.
    QPointer<TFrmpg> tasks;
    // Name-to-id maps for posts and people, and "element/definition" to level id.
    std::map<std::string, std::string> post, person, level;
    std::string templateId, project;
};

// QTEST_MAIN builds the application and runs the slots; the .moc include compiles the Q_OBJECT
// code generated for this file.
QTEST_MAIN(ScoTest)
#include "sco_test.moc"
