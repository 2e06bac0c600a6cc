// The indicator window with its editor and search dialog, driven through
// their buttons against the real libraries.
#include "Public_s.h"
#include "TFrmLst.h"
#include "TFrm_add_kpi.h"
#include "TFrm_kpi.h"
#include "TFrm_s_kpi.h"
#include "client_support.h"
#include "grid.h"
#include "kpi_api.h"
#include "library_handles.h"
#include "login_state.h"
#include "messages.h"
#include "program_paths.h"
#include "python_tools.h"
#include "request.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <filesystem>

using rw::client::Messages;
using Level = rwtest::KpiApi::Level;

// Drives the indicator list window, its add/edit dialog and its search dialog through their button
// slots. The libraries are opened before each slot and closed after it. Rows are seeded straight
// through KpiApi by add; open builds a TFrm_kpi whose Edit1 holds the kind ("1" or "2") and shows
// it in the shell; status reads the count label. Results are checked three ways: grid cells and
// heights, messages recorded by Messages, and what kpi->list returns from the library. Replies to
// confirmations and file dialogs are queued with setNextAnswers and setNextFileNames before a
// button is pressed, and requests are awaited by counting requestDone signals.
class KpiTest : public QObject, private rwtest::LibraryHandles {
    Q_OBJECT
private slots:
    void initTestCase() { rwtest::setUpClient(); }
    void init()
    {
        openLibraries();
    }
    void cleanup()
    {
        shell.reset();
        closeLibraries();
    }

    void theShellDocksBothLibraries()
    {
        LoginState::cur_userid.clear();
        TFrmLst lst;
        lst.Edit1->setText("1");
        lst.show();
        // Each entry docks an indicator window of its own kind. Kind 1 has 7 columns and kind 2
        // has 8, filled once the load request ends.
        for (const auto& [entry, kind] : {std::pair{"RzPanel83", "1"}, std::pair{"RzPanel21", "2"}}) {
            lst.entryClick(entry);
            auto* window = qobject_cast<TFrm_kpi*>(lst.dockedWindow());
            QVERIFY(window);
            QCOMPARE(window->kind(), QString(kind));
            QTRY_COMPARE(window->asg->colCount(), kind == QString("1") ? 7 : 8);
        }
    }

    void rowHeightsFollowTheLinesOfBothKinds()
    {
        add("1", "维度", "要素", "1", "一\n二\n三\n四");
        add("1", "维度", "要素", "2", "一行");
        TFrm_kpi* first = open("1");
        // Header cells keep the leading carriage return the grid uses for header text.
        QCOMPARE(first->asg->cell(4, 0), QString("\r分级定义说明"));
        // Four definition lines make row 1 taller, while the one-line row 2 keeps 21.
        QCOMPARE(first->asg->rowHeightOf(1), 68);
        QCOMPARE(first->asg->rowHeightOf(2), 21);
        QCOMPARE(status(first), QString("共：2条数据"));
        // Column 6 holds the record id used by deletions and stays hidden.
        QVERIFY(first->asg->isColumnHidden(6));

        add("2", "维度", "要素甲", "1", "一\n二\n三", "一行概述");
        add("2", "维度", "要素乙", "1", "一\n二\n三\n四\n五", "一\n二\n三");
        add("2", "维度", "要素丙", "1", "一行", "");
        // Kind 2 adds a summary column at 2. The five-line row comes out tallest, and a one-line
        // kind 2 row still gets 38.
        TFrm_kpi* second = open("2");
        QCOMPARE(second->asg->cell(2, 0), QString("\r要素概述"));
        QCOMPARE(second->asg->rowHeightOf(1), 55);
        QCOMPARE(second->asg->rowHeightOf(2), 85);
        QCOMPARE(second->asg->rowHeightOf(3), 38);
        QCOMPARE(second->asg->cell(2, 1), QString("一行概述"));
        QCOMPARE(status(second), QString("共：3条数据"));
        rwtest::saveScreenshot(shell.get(), "competency-indicators");
    }

    void aFailedLoadShowsNoEarlierList()
    {
        add("2", "维度", "要素", "1", "定义", "概述");
        TFrm_kpi* second = open("2");
        QCOMPARE(status(second), QString("共：1条数据"));
        // Without the library the next load fails: the kind "2" list must not
        // come back under kind "1" columns.
        rw::client::overrideProgramDirectory(rwtest::fakeAppDirectory("fake_without_record"));
        TFrm_kpi* first = open("1");
        QVERIFY(Messages::last().text.startsWith("加载kpi"));
        // A failed load leaves the header plus one empty row with no id in it, and a count of
        // zero.
        QCOMPARE(first->asg->rowCount(), 2);
        QVERIFY(first->asg->cell(6, 1).isEmpty());
        QCOMPARE(status(first), QString("共：0条数据"));
    }

    void anEmptyLibraryShowsOneEmptyRow()
    {
        TFrm_kpi* list = open("1");
        // With no records, the grid still has a header and one empty data row.
        QCOMPARE(list->asg->rowCount(), 2);
        QCOMPARE(status(list), QString("共：0条数据"));
    }

    void sortThenDeleteRemovesExactlyTheChosenIds()
    {
        for (const char* level : {"1", "2", "3", "4"})
            add("1", "维度", "要素", level, QString("定义%1").arg(level));
        TFrm_kpi* list = open("1");
        auto* header = list->asg->horizontalHeader();
        // Two clicks on column 3's header sort it first ascending, then descending, so rows 1 to 4
        // hold levels 4, 3, 2 and 1.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 5, 5));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 5, 5));
        QCOMPARE(list->asg->cell(3, 1), QString("4")); // descending now
        // Rows 1 and 3 now hold levels 4 and 2.
        const QString gone4 = list->asg->cell(6, 1), gone2 = list->asg->cell(6, 3);
        // Non-adjacent rows are chosen. Their ids were read from column 6 before deleting, so the
        // check below confirms the deleted records are exactly those, not whatever rows now sit at
        // those positions.
        list->asg->selectRows({1, 3});
        // One queued yes answers the delete confirmation.
        Messages::setNextAnswers({true});
        QSignalSpy done(list, &TFrm_kpi::requestDone);
        list->ToolButton3Click();
        QCOMPARE(Messages::last().text, QString("删除指标，确定吗？"));
        // The shell stays disabled while the request runs.
        QVERIFY(!shellWidget()->isEnabled());
        QTRY_COMPARE(done.size(), 2); // the deletion, then the tidy
        // The second requestDone carries the Tidy mode.
        QCOMPARE(done[1].first().toInt(), int(Tkpi_Thread::Tidy));
        QCOMPARE(list->asg->rowCount(), 3);
        // Levels 3 and 1 remain, still in descending order.
        QCOMPARE(list->asg->cell(3, 1), QString("3"));
        QCOMPARE(list->asg->cell(3, 2), QString("1"));
        QCOMPARE(status(list), QString("共：2条数据"));
        const rwtest::KpiApi::Strings left = kpi->list("1");
        // The library holds 16 strings for the two remaining records, and neither deleted id is
        // among them.
        QCOMPARE(left.size(), size_t(16));
        for (const QString& id : {gone4, gone2})
            QVERIFY(std::find(left.begin(), left.end(), id.toStdString()) == left.end());
        QVERIFY(shellWidget()->isEnabled());
    }

    void theEditorChecksItsFieldsInOrder_data()
    {
        // Each row fills every field validly except one, so the message shows which check fails.
        // Whitespace-only text counts as empty.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("fields"); // dimension, element, summary, level, definition, points
        QTest::addColumn<QString>("message");
        QTest::newRow("dimension") << "1" << QStringList{" ", "要", "", "1", "定义", "10"} << "评估纬度不能为空！";
        QTest::newRow("element") << "1" << QStringList{"维", "", "", "1", "定义", "10"} << "评估要素不能为空！";
        // The summary is checked only in kind 2 rows, where the summary memo is shown.
        QTest::newRow("summary") << "2" << QStringList{"维", "要", " \n ", "1", "定义", "10"} << "要素概述不能为空！";
        QTest::newRow("level") << "1" << QStringList{"维", "要", "", "", "定义", "10"} << "级别不能为空！";
        QTest::newRow("definition") << "1" << QStringList{"维", "要", "", "1", "\n  \n", "10"}
                                    << "分级定义说明不能为空！";
        QTest::newRow("points") << "2" << QStringList{"维", "要", "概述", "1", "定义", ""} << "点值不能为空！";
        // A lone zero-width space, or a control character inside a name, gets the naming message
        // instead of the empty-field one.
        QTest::newRow("a zero-width dimension") << "1" << QStringList{"\u200B", "要", "", "1", "定义", "10"}
                                                << "名称不能为空或包含控制字符！";
        QTest::newRow("a control character in an element")
            << "2" << QStringList{"维", "要\u0002素", "概述", "1", "定义", "10"} << "名称不能为空或包含控制字符！";
    }
    void theEditorChecksItsFieldsInOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        TFrm_kpi* list = open(kind);
        // ToolButton1Click opens the editor as a child of the list window, so findChild reaches
        // it.
        list->ToolButton1Click();
        auto* editor = list->findChild<TFrm_add_kpi*>();
        fillEditor(editor, fields);
        editor->RzGlyphStatus3Click();
        QCOMPARE(Messages::last().text, message);
        QCOMPARE(Messages::last().title, QString("系统提示"));
        // A rejected save writes nothing to the library.
        QVERIFY(kpi->list(kind.toStdString()).empty());
        // No save closed the editor, so it is deleted by hand.
        delete editor;
    }

    void digitFieldsTakeOnlyDigits()
    {
        TFrm_kpi* list = open("1");
        list->ToolButton1Click();
        auto* editor = list->findChild<TFrm_add_kpi*>();
        QVERIFY(editor->RzEdit3->isReadOnly());
        // The weight field is read-only and preset to 100.
        QCOMPARE(editor->RzEdit3->text(), QString("100"));
        editor->RzEdit4->setFocus();
        // Typed keys are filtered one by one, so only 1, 2 and 3 get in.
        QTest::keyClicks(editor->RzEdit4, "1a2-3.");
        QCOMPARE(editor->RzEdit4->text(), QString("123"));
        editor->RzEdit5->clear();
        editor->RzEdit5->insert("12x");
        // An insert is all or nothing.
        QVERIFY(editor->RzEdit5->text().isEmpty()); // a paste with letters does not go in
        QTest::keyClicks(editor->RzEdit5, "12345678");
        // Points take at most six digits: eight typed keys leave 123456.
        QCOMPARE(editor->RzEdit5->text(), QString("123456"));
        // Kind 1 hides the summary memo.
        QVERIFY(!editor->findChild<QWidget*>("RzMemo2")->isVisibleTo(editor));
        delete editor;
    }

    void aNewLevelIsSavedOnceAndJoinedLineByLine()
    {
        TFrm_kpi* list = open("2");
        list->ToolButton1Click();
        auto* editor = list->findChild<TFrm_add_kpi*>();
        editor->show();
        QVERIFY(editor->RzMemo2->isVisibleTo(editor));
        fillEditor(editor, {"沟通", "倾听", " 能听 \n 懂 ", "1", "  A  \nB", "10"});
        // Two yes answers are queued for the save's confirmations.
        Messages::setNextAnswers({true, true});
        QSignalSpy saved(editor, &TFrm_add_kpi::requestDone);
        auto* save = editor->findChild<QToolButton*>("RzGlyphStatus3");
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!editor->isEnabled()); // the dialog waits for its save...
        // The second click lands on a disabled dialog.
        QTest::mouseClick(save, Qt::LeftButton); // ...so a second click goes nowhere
        QTRY_VERIFY(!list->findChild<TFrm_add_kpi*>());
        // Whatever was started has ended before anything is counted.
        QTRY_COMPARE(rw::client::Worker::running(), 0);
        // Only one save request ran.
        QCOMPARE(saved.size(), 1);
        const rwtest::KpiApi::Strings records = kpi->list("2");
        QCOMPARE(records.size(), size_t(9));
        // Each line is trimmed and the lines are joined with nothing between them. So "  A  \nB"
        // becomes "AB", the summary becomes 能听懂, and the read-only weight is saved as 100.
        QCOMPARE(QString::fromStdString(records[5]), QString("AB"));
        QCOMPARE(QString::fromStdString(records[8]), QString("能听懂"));
        QCOMPARE(QString::fromStdString(records[3]), QString("100"));
        QTRY_COMPARE(status(list), QString("共：1条数据"));

        // The same level again: the editor says so and stays open.
        list->ToolButton1Click();
        editor = list->findChild<TFrm_add_kpi*>();
        fillEditor(editor, {"沟通", "倾听", "能听懂", "1", "别的", "20"});
        Messages::setNextAnswers({true});
        QSignalSpy again(editor, &TFrm_add_kpi::requestDone);
        // This has the same dimension, element and level 1 as the saved record. The duplicate
        // check is done by a request, so the test waits for requestDone.
        editor->RzGlyphStatus3Click();
        QVERIFY(again.wait(5000));
        QCOMPARE(Messages::last().text, QString("级别已经存在！"));
        QCOMPARE(Messages::last().title, QString("提示"));
        // A duplicate keeps the editor open.
        QVERIFY(list->findChild<TFrm_add_kpi*>());
        delete editor;
    }

    void anEditKeepsTheIndicatorSelectedByItsId()
    {
        for (const char* level : {"1", "2", "3"})
            add("1", "维度", "要素", level, QString("定义%1").arg(level));
        TFrm_kpi* list = open("1");
        // Sorted descending, the level 1 row is the last; it is edited there.
        auto* header = list->asg->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 5, 5));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 5, 5));
        // In descending order, row 3 holds level 1.
        QCOMPARE(list->asg->cell(3, 3), QString("1"));
        list->asg->selectRow(3);
        list->ToolButton2Click();
        auto* editor = list->findChild<TFrm_add_kpi*>();
        QCOMPARE(editor->RzEdit4->text(), QString("1"));
        QCOMPARE(editor->RzMemo1->toPlainText(), QString("定义1"));
        // The editor is filled from the selected row, and txta marks it as an edit.
        QCOMPARE(editor->txta->text(), QString("edit"));
        editor->RzMemo1->setPlainText("新的定义");
        Messages::setNextAnswers({true});
        QSignalSpy loaded(list, &TFrm_kpi::requestDone);
        editor->RzGlyphStatus3Click();
        // After the save the list reloads, and the list's requestDone is awaited.
        QVERIFY(loaded.wait(5000));
        // Reloaded in the library's order, level 1 is row 1 again, and chosen.
        QCOMPARE(list->asg->currentRowNumber(), 1);
        QCOMPARE(list->asg->cell(4, 1), QString("新的定义"));
    }

    void aFailedExportSaysSoAndAGoodOneImportsAgain()
    {
        add("1", "维度", "要素", "1", "第一行\n第二行");
        TFrm_kpi* list = open("1");
        QSignalSpy done(list, &TFrm_kpi::requestDone);
        // This path lies inside a directory that does not exist, so the export fails.
        Messages::setNextFileNames({QString::fromStdString((state->database.directory() / "nowhere" / "x").string())});
        list->ToolButton7Click();
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(Messages::last().text, QString("导出失败！"));

        // The second export, to kpi.xls, succeeds, and the same file is imported back below.
        const QString file = QString::fromStdString((state->database.directory() / "kpi.xls").string());
        Messages::setNextFileNames({file});
        list->ToolButton7Click();
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(Messages::last().text, QString("导出成功！"));

        // The only record is removed straight from the library before the import.
        QVERIFY(kpi->remove(kpi->list("1")[0]) == 1);
        Messages::setNextFileNames({file});
        list->ToolButton6Click();
        QVERIFY(!shellWidget()->isEnabled());
        // The count of 4 adds the two exports' signals to the import and its reload.
        QTRY_COMPARE(done.size(), 4); // the import, then the reload
        QCOMPARE(status(list), QString("共：1条数据"));
        // The multi-line definition survives the round trip.
        QCOMPARE(list->asg->cell(4, 1), QString("第一行\n第二行"));
    }

    void anImportThatLeavesARowOutSaysHowManyAndWhich()
    {
        const QString file = QString::fromStdString((state->database.directory() / "in.xls").string());
        // Row 1 is the title, row 2 the headers, and data starts at row 3. The second data row has
        // a non-integer points value.
        rwtest::writeXlsWithXlwt(file.toStdString(), {{"岗位评估指标库"},
                                                      {"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"},
                                                      {"维度", "要素", "100", "1", "定义", "10"},
                                                      {"维度", "要素", "100", "2", "定义", "二十"},
                                                      {"维度", "要素", "100", "3", "定义", "30"}});
        TFrm_kpi* list = open("1");
        QSignalSpy done(list, &TFrm_kpi::requestDone);
        Messages::setNextFileNames({file});
        list->ToolButton6Click();
        QTRY_COMPARE(done.size(), 2); // the import, then the reload
        // Sheet rows count from 1, including the title and header rows, so the bad row is row 4
        // and the other 2 are imported.
        QCOMPARE(Messages::last().text, QString("导入未完成：已导入2行；第4行未导入（权重、级别或点值不是整数）。"));
        QCOMPARE(status(list), QString("共：2条数据"));
    }

    void searchOffersTheDimensionsOfItsKind()
    {
        // Three records of kind 1 in two dimensions, and one of kind 2 in a third.
        add("1", "维度甲", "要素一", "1", "定义");
        add("1", "维度甲", "要素二", "1", "定义");
        add("1", "维度乙", "要素三", "1", "定义");
        add("2", "维度丙", "要素四", "1", "定义", "概述");
        TFrm_kpi* list = open("1");
        list->ToolButton5Click();
        auto* search = list->findChild<TFrm_s_kpi*>();
        QSignalSpy done(search, &TFrm_s_kpi::requestDone);
        // Opening the search runs one request that fills the dimension combo.
        QTRY_COMPARE(done.size(), 1);
        // The combo holds the placeholder plus the two kind 1 dimensions; the kind 2 dimension is
        // left out.
        QTRY_COMPARE(search->RzComboBox1->count(), 3);
        QCOMPARE(search->RzComboBox1->currentText(), QString("请选择"));
        const int first = search->RzComboBox1->findText("维度甲");
        QVERIFY(first > 0);
        search->RzComboBox1->setCurrentIndex(first);
        search->RzComboBox1Change();
        QTRY_COMPARE(done.size(), 2);
        // Picking a dimension loads its elements: the placeholder plus two.
        QTRY_COMPARE(search->RzComboBox2->count(), 3);
        search->RzComboBox1->setCurrentIndex(0);
        search->RzComboBox1Change();
        // Going back to the placeholder clears the elements at once, without a request.
        QCOMPARE(search->RzComboBox2->count(), 1);
        search->RzComboBox1->setCurrentIndex(first);
        // Confirming filters the list to that dimension's two records and closes the dialog.
        search->RzGlyphStatus3Click();
        QTRY_VERIFY(!list->findChild<TFrm_s_kpi*>());
        QCOMPARE(status(list), QString("共：2条数据"));
        QCOMPARE(list->asg->cell(0, 2), QString("维度甲"));
    }

private:
    void add(const QString& kind, const QString& dimension, const QString& element, const QString& level,
             const QString& definition, const QString& summary = QString())
    {
        // The summary defaults to empty, which is how kind 1 rows are seeded here.
        Level l;
        l.kind = kind.toStdString();
        l.dimension = dimension.toStdString();
        l.element = element.toStdString();
        l.level = level.toStdString();
        l.definition = definition.toStdString();
        l.summary = summary.toStdString();
        // A QCOMPARE failure here returns only from the helper, but the failure is still recorded
        // for the slot.
        QCOMPARE(kpi->add(l), 1);
    }

    static void fillEditor(TFrm_add_kpi* editor, const QStringList& fields)
    {
        // The field order matches the data table: dimension, element, summary, level, definition,
        // points.
        editor->RzEdit1->setText(fields[0]);
        editor->RzEdit2->setText(fields[1]);
        editor->RzMemo2->setPlainText(fields[2]);
        editor->RzEdit4->setText(fields[3]);
        editor->RzMemo1->setPlainText(fields[4]);
        editor->RzEdit5->setText(fields[5]);
    }

    TFrm_kpi* open(const QString& kind)
    {
        auto* list = new TFrm_kpi;
        list->Edit1->setText(kind);
        // showInShell takes the shell by reference and returns the list window, shown at 1100 by
        // 600.
        return rwtest::showInShell(shell, list, {1100, 600});
    }
    QWidget* shellWidget() const { return shell.get(); }

    // Reads the count text from the label named RzGlyphStatus1.
    static QString status(TFrm_kpi* list) { return list->findChild<QLabel*>("RzGlyphStatus1")->text(); }

    std::unique_ptr<QWidget> shell;
};

QTEST_MAIN(KpiTest)
#include "kpi_test.moc"
