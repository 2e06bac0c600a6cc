#include "client_support.h"

#include "library.h"
#include "look.h"
#include "messages.h"
#include "program_paths.h"
#include "request.h"

#include <QElapsedTimer>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace rwtest {

void setUpClient()
{
    rw::client::Messages::setHeadless(true);
    rw::client::overrideProgramDirectory(QString::fromStdString(appDirectory()));
    rw::client::look::installFontSubstitutes();
    qApp->setFont(rw::client::look::songti(12));
    // Test windows open and close all the time, and the application must not quit when the last
    // one closes.
    qApp->setQuitOnLastWindowClosed(false);
}

ClientTestState::ClientTestState()
{
    rw::client::Messages::clearShown();
    rw::client::Messages::setNextAnswers({});
    rw::client::Messages::setNextFileNames({});
}

ClientTestState::~ClientTestState()
{
    // A request a test left running must not reach into the next test's
    // database.
    QElapsedTimer waited;
    waited.start();
    // Waits up to ten seconds in 20 ms slices of event handling; after that the test moves on even
    // if requests are still running.
    while (rw::client::Worker::running() > 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A test may have pointed the client at fakeAppDirectory; the next test starts from the real
    // libraries again.
    rw::client::overrideProgramDirectory(QString::fromStdString(appDirectory()));
}

bool waitOrFail(QSignalSpy& spy, const char* what, std::source_location where)
{
    if (spy.wait(5000))
        return true;
    // where defaults to the caller's location, so the failure is reported at the test's own line.
    QTest::qFail(what, where.file_name(), static_cast<int>(where.line()));
    return false;
}

bool requireOrFail(bool done, const char* what, std::source_location where)
{
    if (!done)
        QTest::qFail(what, where.file_name(), static_cast<int>(where.line()));
    return done;
}

void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString directory = qEnvironmentVariable("RW_SCREENSHOT_DIR");
    if (directory.isEmpty() || !widget)
        return;
    // Layouts settle over a few passes of the event loop.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    widget->grab().save(directory + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString fakeAppDirectory(const char* name)
{
    // RW_FAKES_DIR is fixed when the tests are built.
    return QStringLiteral(RW_FAKES_DIR) + QLatin1Char('/') + QLatin1String(name);
}

} // namespace rwtest
