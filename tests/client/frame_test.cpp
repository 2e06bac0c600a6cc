// The request pattern, the waiting panel, control references and the grid.
#include "Iemp1.h"
#include "client_support.h"
#include "emp_api.h"
#include "grid.h"
#include "library_binding.h"
#include "messages.h"
#include "program_paths.h"
#include "request.h"
#include "wait_panel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using rw::client::Messages;
using rw::client::Request;

// Checks the client's request pattern, the waiting panel, a combo filled by a library call and the
// grid, each slot as a separate Qt test. A Request is built from a window and a mode, chained with
// disabling, waiting, run and then, and start returns the Worker. Every request test waits for
// that worker's destroyed signal and takes it as the point where the run, the completion and the
// re-enabling have all happened. Grid tests address cells as column then row. The grid's
// constructor takes a count of header rows that sit above the model's rows. A fresh
// ClientTestState is made before each slot and dropped after it.
class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { rwtest::setUpClient(); }
    void init()
    {
        state = std::make_unique<rwtest::ClientTestState>();
    }
    void cleanup()
    {
        state.reset();
    }

    void completionRunsOnTheUiThreadAndReenables()
    {
        QWidget window;
        auto* panel = new rw::client::WaitPanel(&window);
        std::atomic<bool> ranOnWorker{false};
        QThread* completionThread = nullptr;
        int completedMode = -1;
        // The mode given to Request, 3, is the value the completion receives; the returned worker
        // is the only handle the test has to wait on.
        rw::client::Worker* worker =
            Request(&window, 3)
                .disabling(&window)
                .waiting(panel)
                .run([&] { ranOnWorker = QThread::currentThread() != qApp->thread(); })
                .then([&](int mode) {
                    completionThread = QThread::currentThread();
                    completedMode = mode;
                    // This check runs inside the completion: the window must still be disabled
                    // here, so re-enabling comes only after the completion returns.
                    QVERIFY2(!window.isEnabled(), "still disabled while the completion runs");
                })
                .start();
        // start has already disabled the window and shown the panel before the run ends.
        QVERIFY(!window.isEnabled());
        QVERIFY(!panel->isHidden());
        QSignalSpy freed(worker, &QObject::destroyed);
        // Waits up to five seconds for the worker to be deleted, which ends the whole request.
        QVERIFY(freed.wait(5000));
        QVERIFY(ranOnWorker);
        // The run went to another thread, yet the completion came back to the application thread.
        QCOMPARE(completionThread, qApp->thread());
        QCOMPARE(completedMode, 3);
        QVERIFY(window.isEnabled());
        QVERIFY(panel->isHidden());
    }

    void completionSkipsAWindowFreedMeanwhile()
    {
        auto* window = new QWidget;
        // The widget to disable is separate from the request's window, so deleting the window
        // leaves it alive for the final check.
        QPointer<QWidget> shell = new QWidget;
        QSemaphore go;
        bool completed = false;
        // The run blocks on the semaphore until the window is gone, so the window is deleted while
        // the work is still in flight.
        rw::client::Worker* worker = Request(window, 0)
                                         .disabling(shell)
                                         .run([&] { go.acquire(); })
                                         .then([&](int) { completed = true; })
                                         .start();
        QSignalSpy freed(worker, &QObject::destroyed);
        delete window;
        go.release();
        QVERIFY(freed.wait(5000));
        // With its window freed, the completion is skipped, yet the disabled widget is still
        // enabled again.
        QVERIFY(!completed);
        QVERIFY2(shell->isEnabled(), "what the request disabled is enabled again");
        delete shell;
    }

    void abandonedRunStillCompletes()
    {
        // Points the program directory at a folder with no libraries, so the library call inside
        // run cannot load.
        rw::client::overrideProgramDirectory(QDir::tempPath() + "/rankwise-no-libraries");
        QWidget window;
        bool completed = false;
        int result = 42;
        rw::client::Worker* worker = Request(&window, 0)
                                         .disabling(&window)
                                         .run([&] { result = Iemp1::Get_userid(); })
                                         .then([&](int) { completed = true; })
                                         .start();
        QSignalSpy freed(worker, &QObject::destroyed);
        QVERIFY(freed.wait(5000));
        QVERIFY(completed);
        QCOMPARE(result, 42); // the result keeps its previous value
        QVERIFY(window.isEnabled());
        // Exactly one error message, naming emp.so, is shown, and the completion still ran.
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::last().title, QString("错误"));
        QCOMPARE(Messages::last().text, QString("加载emp.so失败"));
    }

    void waitPanelStaysCentred()
    {
        QWidget window;
        window.resize(600, 400);
        auto* panel = new rw::client::WaitPanel(&window);
        QCOMPARE(panel->objectName(), QString("ls_p"));
        // The panel has a fixed size of 233 by 49 and stays hidden when the window is shown.
        QCOMPARE(panel->size(), QSize(233, 49));
        QCOMPARE(panel->text(), QString("请稍等。。。"));
        window.show();
        QVERIFY(panel->isHidden());
        window.resize(801, 503);
        // A resize to 801 by 503 recentres the panel: (801 - 233) / 2 = 284 and (503 - 49) / 2 =
        // 227, with integer division dropping the half pixel. QTRY allows the move to come from a
        // later event.
        QTRY_COMPARE(panel->pos(), QPoint((801 - 233) / 2, (503 - 49) / 2));
    }

    void comboIsFilledOnTheUiThread()
    {
        rwtest::EmpApi emp;
        QCOMPARE(emp.addPost("生产部", "主任", "管理类", ""), 1);
        QCOMPARE(emp.addPost("质检部", "质检员", "技能类", ""), 1);
        QWidget window;
        auto* combo = new QComboBox(&window);
        combo->addItem("旧的");
        // There is no completion: the combo is filled by the run callback itself.
        rw::client::Worker* worker =
            Request(&window, 0)
                .run([combo] { Iemp1::SzCboList(combo, "select id,bmname as sname from bumen order by px", 1); })
                .start();
        QSignalSpy freed(worker, &QObject::destroyed);
        QVERIFY(freed.wait(5000));
        // The old item is gone. Index 0 is a placeholder with no data, followed by one entry per
        // department. The second department is expected at index 2, carrying an id as its data.
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QString("请选择"));
        QVERIFY(!combo->itemData(0).isValid());
        QCOMPARE(combo->itemText(2), QString("质检部"));
        QVERIFY(!combo->itemData(2).toString().isEmpty());
        QCOMPARE(combo->currentIndex(), 0);
    }

    void listsCrossTheBoundaryIntact()
    {
        rwtest::EmpApi emp;
        // The name holds a single quote, which must come back unchanged through the library call.
        QCOMPARE(emp.addEmployee("人力资源部", "专员", "张'三"), 1);
        const QStringList record = Iemp1::Get_user_logid("8001");
        QCOMPARE(record.size(), 5);
        QCOMPARE(record[1], QString("张'三"));
        // The test expects five strings in an employee record and nine from this register query,
        // and no error message at all.
        QCOMPARE(Iemp1::GetregBydata("0", "0", "2").size(), 9);
        QCOMPARE(Iemp1::Get_userid(), 8002);
        QCOMPARE(Messages::shown().size(), 0);
    }

    void gridAddressesCellsLikeTheDesigns()
    {
        // With one header row, grid row 0 is the table header and grid row r is model row r - 1.
        rw::client::Grid grid(1);
        grid.setColCount(4);
        grid.setRowCount(4);
        QCOMPARE(grid.rowCount(), 4);
        // A leading carriage return is kept in the cell text but stripped from the header item.
        grid.setCell(1, 0, "\r名称");
        QCOMPARE(grid.cell(1, 0), QString("\r名称"));
        QCOMPARE(grid.horizontalHeaderItem(1)->text(), QString("名称")); // the header row is the table's header
        QCOMPARE(grid.rowHeightOf(0), 30);
        grid.setCell(0, 3, "last");
        QCOMPARE(grid.cell(0, 3), QString("last"));
        // Grid row 3 is model row 2 because of the header row.
        QCOMPARE(grid.item(2, 0)->text(), QString("last"));
        // A width of zero hides the column instead of sizing it.
        grid.setColWidth(3, 0);
        QVERIFY(grid.isColumnHidden(3));
        grid.setCell(3, 1, "12|x");
        QCOMPARE(grid.cell(3, 1), QString("12|x")); // a hidden column keeps its data
        // An out-of-range address reads as an empty string.
        QCOMPARE(grid.cell(9, 9), QString());

        // With no header rows, grid row 0 is model row 0.
        rw::client::Grid sheet(0);
        sheet.setColCount(2);
        sheet.setRowCount(1);
        sheet.setCell(0, 0, "data");
        QCOMPARE(sheet.item(0, 0)->text(), QString("data"));
        sheet.addCheckBox(1, 0, false);
        QVERIFY(sheet.hasCheckBox(1, 0));
        QVERIFY(!sheet.isChecked(1, 0));
        sheet.setChecked(1, 0, true);
        QVERIFY(sheet.isChecked(1, 0));
        sheet.setRowCount(3);
        // The rows are grown to 3 before merging. The merge makes the cell at row 1, column 0 span
        // two columns.
        sheet.mergeCells(0, 1, 2, 1);
        QCOMPARE(sheet.columnSpan(1, 0), 2);
    }

    void gridSortsDataRowsByHeaderClick()
    {
        rw::client::Grid grid(1);
        grid.setColCount(2);
        grid.setSortOnHeaderClick(true);
        // These compare as numbers, not text: 9 sorts before 10 and 100, and the non-number goes
        // last.
        const QStringList numbers{"10", "9", "100", "甲"};
        grid.setRowCount(numbers.size() + 1);
        for (int i = 0; i < numbers.size(); ++i) {
            grid.setCell(0, i + 1, numbers[i]);
            grid.setCell(1, i + 1, QString::number(i));
            // Heights 21 to 24 tag each data row. This lets the check below see that the height of
            // "9" (i = 1, height 22) moved with it to row 1.
            grid.setRowHeightOf(i + 1, 21 + i);
        }
        grid.show();
        // A click five pixels into the first header section sorts by column 0; a second click
        // reverses the order.
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid.horizontalHeader()->sectionViewportPosition(0) + 5, 5));
        QStringList sorted;
        for (int row = 1; row < grid.rowCount(); ++row)
            sorted << grid.cell(0, row);
        QCOMPARE(sorted, (QStringList{"9", "10", "100", "甲"}));
        QCOMPARE(grid.cell(1, 1), QString("1")); // rows move whole
        QCOMPARE(grid.rowHeightOf(1), 22); // heights move with their rows
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid.horizontalHeader()->sectionViewportPosition(0) + 5, 5));
        // The second click sorts descending, so the non-number comes first.
        QCOMPARE(grid.cell(0, 1), QString("甲"));
        QCOMPARE(grid.cell(0, 0), QString()); // the header row does not move
    }

    void gridRowFlagsAndWrappedHeights()
    {
        rw::client::Grid grid(0);
        grid.setColCount(3);
        grid.setRowCount(2);
        grid.setColWidth(0, 80);
        grid.setColWidth(2, 0);
        // Column 2 is hidden and marks rows: a "1" there makes that row bold once refreshRowStyle
        // runs.
        grid.setFlagColumn(2);
        grid.setCell(2, 0, "1");
        grid.refreshRowStyle(0);
        grid.refreshRowStyle(1);
        QVERIFY(grid.item(0, 0)->font().bold());
        QVERIFY(!grid.item(1, 0)->font().bold());

        // wrappedLines takes a column and a text; a single character needs one line.
        QCOMPARE(grid.wrappedLines(0, "短"), 1);
        const QString longText = QString("很长的岗位职责说明").repeated(6);
        grid.setCell(0, 1, longText);
        grid.fitRowHeight(1, 16);
        // Six characters of 12 pixels to a line of the column's 80 pixels
        // (less the cell's margins): nine lines of 16.
        QCOMPARE(grid.rowHeightOf(1), 144);
        grid.setCell(0, 1, "短");
        grid.fitRowHeight(1, 16);
        // Refitting after shortening drops the old height, but one line of 16 still gives 21.
        QCOMPARE(grid.rowHeightOf(1), 21);
    }

private:
    std::unique_ptr<rwtest::ClientTestState> state;
};

QTEST_MAIN(FrameTest)
#include "frame_test.moc"
