// Common ground of the window tests: headless messages, the real libraries
// in app/Sbin, and a fresh database per test.
#pragma once

#include "fresh_database.h"

#include <QSignalSpy>
#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <source_location>

namespace rwtest {

// Call from initTestCase(): messages are recorded instead of shown and the
// client finds its libraries in the build's app/ directory.
void setUpClient();

// What one window test starts from and leaves behind: a fresh database,
// no recorded messages or queued answers, the real libraries.
class ClientTestState {
public:
    ClientTestState();
    ~ClientTestState();
    FreshDatabase database;
};

// Waits up to five seconds for the spy's signal; without it the running
// test fails here (and false is answered), so a window that never loads or
// a request that never ends fails the test that needed it.
bool waitOrFail(QSignalSpy& spy, const char* what, std::source_location where = std::source_location::current());

// Fails the running test when a step of its setup did not succeed; answers
// whether it did.  For helpers that return a value, where QVERIFY cannot.
bool requireOrFail(bool done, const char* what, std::source_location where = std::source_location::current());

// Puts a module window (its kind already written) into a plain shell of
// this size, in place of the shell before, shows it and waits for the
// window's first request to complete.
template <typename Window>
Window* showInShell(std::unique_ptr<QWidget>& shell, Window* window, QSize size,
                    std::source_location where = std::source_location::current())
{
    shell = std::make_unique<QWidget>();
    shell->resize(size);
    auto* layout = new QVBoxLayout(shell.get());
    layout->addWidget(window);
    QSignalSpy loaded(window, &Window::requestDone);
    shell->show();
    waitOrFail(loaded, "the window did not load", where);
    return window;
}

// The app/ directory of a stand-in library built for the tests.
QString fakeAppDirectory(const char* name);

// Saves a picture of the widget when RW_SCREENSHOT_DIR names a directory,
// so a person can look at what the tests drove.
void saveScreenshot(QWidget* widget, const QString& name);

} // namespace rwtest
