// The client on a real screen: the shell with each of its windows and views
// fits 1280 x 800 and stays usable at 1024 x 768; leaving asks once; the
// scoring sheet shows object numbers whole; list rows grow to their text and
// a row taller than the view can be read to its end.
#include "Public_s.h"
#include "TFrmLst.h"
#include "TFrm_gw_emp_tpl.h"
#include "TFrm_sco_info.h"
#include "TFrm_search.h"
#include "TFrmpg.h"
#include "TFrmprj.h"
#include "analysis_view.h"
#include "client_support.h"
#include "emp_api.h"
#include "grid.h"
#include "library.h"
#include "login_state.h"
#include "messages.h"
#include "prj_api.h"
#include "python_tools.h"
#include "request.h"
#include "tpl_api.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

using rw::client::Messages;

namespace {

// Runs the client's shell and windows at real screen sizes and checks four things: the windows
// fit, leaving asks once, the scoring sheet's number column is wide enough, and tall list rows can
// be scrolled through. Data comes from the rankwise-seed program through seedDemo. settle waits
// for every worker to finish and then flushes pending events; each size or cell check follows a
// settle or a QTRY wait. kScreen bounds the windows' actual size, and kSmallScreen bounds their
// minimum size.
const QSize kScreen(1280, 800), kSmallScreen(1024, 768);

// The demo organisation and scored evaluations, through the seeding tool.
bool seedDemo(const std::string& arguments)
{
    const rwtest::CommandOutput out =
        rwtest::runCommand("'" + rwtest::appDirectory() + "/rankwise-seed' " + arguments + " 2>&1");
    if (out.exitCode != 0)
        qWarning("%s", out.text.c_str());
    return out.exitCode == 0;
}

void settle()
{
    // Waits up to ten seconds for every worker to end, then runs three event passes so events
    // posted by the completions are handled.
    QTRY_COMPARE_WITH_TIMEOUT(rw::client::Worker::running(), 0, 10000);
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { rwtest::setUpClient(); }
    void init() { state = std::make_unique<rwtest::ClientTestState>(); }
    void cleanup()
    {
        // The login id is cleared along with the state, so none carries into the next slot.
        LoginState::cur_userid.clear();
        state.reset();
    }

    void everyWindowAndViewFitsTheScreen()
    {
        QVERIFY(seedDemo("-o 12 -j 5"));
        LoginState::cur_userid.clear();
        TFrmLst lst;
        lst.Edit1->setText("1");
        lst.resize(kScreen);
        lst.show();
        auto fits = [&](const QString& where) {
            settle();
            // The least size honours both the layout's hint and any explicit minimum.
            const QSize least = lst.minimumSizeHint().expandedTo(lst.minimumSize());
            // The minimum must fit 1024 x 768, while the shell itself must not have grown past
            // 1280 x 800.
            QVERIFY2(least.width() <= kSmallScreen.width() && least.height() <= kSmallScreen.height(),
                     qPrintable(QStringLiteral("%1 needs %2 x %3").arg(where).arg(least.width()).arg(least.height())));
            QVERIFY2(lst.width() <= kScreen.width() && lst.height() <= kScreen.height(),
                     qPrintable(QStringLiteral("%1 grew the shell to %2 x %3").arg(where).arg(lst.width()).arg(lst.height())));
        };
        // Each entry panel docks a window into the shell, and each is checked after its requests
        // end.
        for (const char* entry : {"RzPanel79", "RzPanel81", "RzPanel83", "RzPanel13", "RzPanel21", "RzPanel26",
                                  "RzPanel22", "RzPanel31", "RzPanel37", "RzPanel40", "RzPanel32", "RzPanel42"}) {
            lst.entryClick(entry);
            fits(entry);
        }
        // Each view of the statistics window, the analysis with a result.
        lst.entryClick("RzPanel32");
        settle();
        auto* search = qobject_cast<TFrm_search*>(lst.dockedWindow());
        QVERIFY(search);
        search->RzComboBox1->setCurrentIndex(1);
        search->projectChanged();
        for (QRadioButton* view : {search->RzRadioButton1, search->RzRadioButton2, search->RzRadioButton3,
                                   search->RzRadioButton4}) {
            view->click();
            fits(view->text());
        }
        QSignalSpy done(search, &TFrm_search::requestDone);
        search->RzComboBox2->setCurrentIndex(1);
        // The analysis appears only after its request ends, so it is awaited for up to ten
        // seconds.
        search->RzBitBtn1Click();
        QTRY_VERIFY_WITH_TIMEOUT(search->analysisView->isVisible(), 10000);
        fits("the analysis shown");
        rwtest::saveScreenshot(&lst, "analysis-1280x800");
        lst.resize(kSmallScreen);
        fits("the analysis at 1024 x 768");
        rwtest::saveScreenshot(&lst, "analysis-1024x768");
        // Leaving it leaves the shell as it was.
        lst.resize(kScreen);
        lst.entryClick("RzPanel22");
        fits("项目设置 after the analysis");
        // After leaving the analysis, the shell is back to exactly 1280 x 800.
        QCOMPARE(lst.size(), kScreen);
    }

    void leavingAsksOnce()
    {
        LoginState::cur_userid.clear();
        TFrmLst lst;
        lst.Edit1->setText("1");
        lst.show();
        settle();
        Messages::clearShown();
        Messages::setNextAnswers({true});
        // One yes answer is queued, for the quit prompt.
        lst.RzGlyphStatus2Click();
        // Quitting closes every window; this one goes without asking again.
        QVERIFY(lst.close());
        int asked = 0;
        for (const auto& shown : Messages::shown())
            asked += shown.text == QString("退出吗？");
        QCOMPARE(asked, 1);
    }

    void theScoringSheetShowsObjectNumbersWhole()
    {
        QVERIFY(seedDemo("-o 12 -j 5"));
        rwtest::EmpApi emp;
        LoginState::cur_userid = QString::fromStdString(emp.allEmployees().at(0)); // the first judge
        std::unique_ptr<QWidget> shell;
        auto* tasks = new TFrmpg;
        tasks->Edit1->setText("1");
        rwtest::showInShell(shell, tasks, kScreen);
        tasks->asg->selectRow(1);
        tasks->ToolButton1Click();
        auto* sheet = tasks->findChild<TFrm_sco_info*>();
        QVERIFY(sheet);
        // A header row plus the 12 seeded objects.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->asg1->rowCount() == 13, 10000);
        // Text fits when its advance, plus the focus-frame margin and one pixel on each side, is
        // within the column width.
        const int margins = 2 * (sheet->asg1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sheet->asg1) + 1);
        const QFontMetrics metrics(sheet->asg1->font());
        // Both the last object's number and a three-digit 999 must fit.
        for (const QString& number : {sheet->asg1->cell(0, 12), QStringLiteral("999")})
            QVERIFY2(metrics.horizontalAdvance(number) + margins <= sheet->asg1->columnWidth(0), qPrintable(number));
        QCOMPARE(sheet->asg1->cell(0, 12), QString("12"));
        rwtest::saveScreenshot(sheet, "scoring-sheet-12-objects");
        // A yes answer is queued before the sheet is deleted.
        Messages::setNextAnswers({true});
        delete sheet;
    }

    void listRowsGrowToTheirTextAndATallRowScrollsToItsEnd()
    {
        // 25 departments of 20 posts: a project of all 500.
        QVERIFY(seedDemo("-o 12 -j 5"));
        QVERIFY(seedDemo("-d 25 -p 20 -s 1 -o 0"));
        rwtest::EmpApi emp;
        rwtest::TplApi tpl;
        rwtest::PrjApi prj;
        const auto posts = emp.registerRows("0", "0", "1");
        const std::string judge = emp.allEmployees().at(0);
        std::vector<std::string> assignments;
        // Steps seven strings at a time, takes the first string of a group only when all seven
        // exist, and stops at 500. Each assignment reads post=role|judge|100.
        for (size_t i = 0; i + 6 < posts.size() && assignments.size() < 500; i += 7)
            assignments.push_back(posts[i] + "=评委|" + judge + "|100");
        QCOMPARE(assignments.size(), size_t(500));
        QCOMPARE(prj.save("五百个岗位", tpl.idOf("岗位价值评估模板", "1"), "", "1", assignments), 1);

        // The competency templates' element names wrap, as the posts' do.
        std::unique_ptr<QWidget> shell;
        for (const char* kind : {"1", "2"}) {
            auto* templates = new TFrm_gw_emp_tpl;
            templates->Edit1->setText(kind);
            rwtest::showInShell(shell, templates, kScreen);
            settle();
            rw::client::Grid* grid = templates->asg;
            QVERIFY(grid->rowCount() >= 2);
            // Every data row must be at least as tall as its text.
            for (int row = 1; row < grid->rowCount(); ++row)
                QVERIFY2(grid->rowHeightOf(row) >= grid->textHeightOf(row),
                         qPrintable(QStringLiteral("kind %1, row %2 cuts its text").arg(kind).arg(row)));
            rwtest::saveScreenshot(shell.get(), QStringLiteral("templates-%1").arg(kind));
        }

        auto* projects = new TFrmprj;
        projects->Edit1->setText("1");
        rwtest::showInShell(shell, projects, kScreen);
        settle();
        rw::client::Grid* grid = projects->asg;
        int tall = -1;
        for (int row = 1; row < grid->rowCount(); ++row)
            if (grid->cell(0, row) == QString("五百个岗位"))
                tall = row;
        QVERIFY(tall >= 1);
        // The project's row, listing 500 posts, is taller than the view.
        QVERIFY(grid->rowHeightOf(tall) > grid->viewport()->height());
        QVERIFY(grid->rowHeightOf(tall) >= grid->textHeightOf(tall));
        // Scrolled to the end, the row's last line is in view.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        // Model row tall - 1 is used because grid row 0 is the header. The cell's bottom edge must
        // lie inside the viewport.
        const QRect shown = grid->visualRect(grid->model()->index(tall - 1, 1));
        QVERIFY2(shown.bottom() <= grid->viewport()->height(),
                 qPrintable(QStringLiteral("the row ends at %1 of %2").arg(shown.bottom()).arg(grid->viewport()->height())));
    }

private:
    std::unique_ptr<rwtest::ClientTestState> state;
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
