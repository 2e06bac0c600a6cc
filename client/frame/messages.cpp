/*
 * Sends every message box, question and file dialog through one process-wide State guarded by a
 * mutex. In headless mode, each call is recorded in shown and answered from the queued answers or
 * file names, and nothing is displayed. setNextAnswers and setNextFileNames fill those queues;
 * shown, last and clearShown read and reset the record. Otherwise boxes are built on the
 * user-interface thread, and a worker that calls in blocks until the box closes.
 */
#include "messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QThread>

namespace rw::client {

namespace {

struct State {
    QMutex mutex;
    bool headless = false;
    QList<bool> answers;
    QStringList fileNames;
    QList<Messages::Shown> shown;
};

State& state()
{
    // A function-local static, built on first use and shared by every thread.
    static State s;
    return s;
}

// In headless mode: records the box and answers from the queues.
bool recordHeadless(const QString& kind, const QString& title, const QString& text, bool* answer,
                    QString* fileName)
{
    State& s = state();
    // The headless check, the record and the taking of an answer happen under one lock, so
    // concurrent callers each consume one queued answer, in the order they take the lock.
    QMutexLocker lock(&s.mutex);
    if (!s.headless)
        return false;
    s.shown.append({kind, title, text});
    if (answer)
        *answer = !s.answers.isEmpty() && s.answers.takeFirst();
    if (fileName)
        *fileName = s.fileNames.isEmpty() ? QString() : s.fileNames.takeFirst();
    return true;
}

QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

// Runs a box on the user-interface thread, waiting for it from a worker.
template <typename Show>
void onUiThread(Show&& show)
{
    // A blocking queued call from the user-interface thread would wait on itself, so that thread
    // runs the box directly.
    if (QThread::currentThread() == qApp->thread())
        show();
    else
        QMetaObject::invokeMethod(qApp, std::forward<Show>(show), Qt::BlockingQueuedConnection);
}

void box(QMessageBox::Icon icon, const QString& kind, const QString& text, const QString& title)
{
    if (recordHeadless(kind, title, text, nullptr, nullptr))
        return;
    // Capturing by reference works because onUiThread returns only after the lambda has run, on
    // either path.
    onUiThread([&] {
        QMessageBox message(icon, title, text, QMessageBox::Ok, dialogParent());
        message.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        message.exec();
    });
}

} // namespace

void Messages::info(const QString& text, const QString& title)
{
    box(QMessageBox::Information, QStringLiteral("info"), text, title);
}

void Messages::error(const QString& text, const QString& title)
{
    box(QMessageBox::Critical, QStringLiteral("error"), text, title);
}

bool Messages::question(const QString& text, const QString& title)
{
    bool answer = false;
    if (recordHeadless(QStringLiteral("question"), title, text, &answer, nullptr))
        return answer;
    onUiThread([&] {
        QMessageBox message(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, dialogParent());
        message.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        message.button(QMessageBox::No)->setText(QStringLiteral("否"));
        answer = message.exec() == QMessageBox::Yes;
    });
    return answer;
}

QString Messages::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    QString name;
    if (recordHeadless(QStringLiteral("open"), caption, filter, nullptr, &name))
        return name;
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QStringList Messages::openFileNames(QWidget* parent, const QString& caption, const QString& filter)
{
    QString names;
    // One queued name holds several files, one per line; blank lines are dropped, so an empty name
    // gives no files.
    if (recordHeadless(QStringLiteral("open"), caption, filter, nullptr, &names))
        return names.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QFileDialog::getOpenFileNames(parent, caption, QString(), filter, nullptr,
                                         QFileDialog::DontResolveSymlinks);
}

QString Messages::saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                               QString* chosenFilter, const QString& proposed)
{
    QString name;
    // The proposed name is recorded on its own line after the filter, and only when one was given.
    const QString recorded = proposed.isEmpty() ? filter : filter + QLatin1Char('\n') + proposed;
    if (recordHeadless(QStringLiteral("save"), caption, recorded, nullptr, &name)) {
        // Headless, no filter is chosen, so callers comparing filters take their default branch.
        if (chosenFilter)
            *chosenFilter = QString();
        return name;
    }
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, chosenFilter);
}

QString Messages::existingDirectory(QWidget* parent, const QString& caption)
{
    QString name;
    if (recordHeadless(QStringLiteral("folder"), caption, QString(), nullptr, &name))
        return name;
    return QFileDialog::getExistingDirectory(parent, caption);
}

void Messages::setHeadless(bool headless)
{
    QMutexLocker lock(&state().mutex);
    state().headless = headless;
}

void Messages::setNextAnswers(const QList<bool>& answers)
{
    QMutexLocker lock(&state().mutex);
    state().answers = answers;
}

void Messages::setNextFileNames(const QStringList& names)
{
    QMutexLocker lock(&state().mutex);
    state().fileNames = names;
}

QList<Messages::Shown> Messages::shown()
{
    QMutexLocker lock(&state().mutex);
    return state().shown;
}

Messages::Shown Messages::last()
{
    QMutexLocker lock(&state().mutex);
    // With nothing recorded, answers a default Shown with empty fields.
    return state().shown.isEmpty() ? Shown{} : state().shown.last();
}

void Messages::clearShown()
{
    QMutexLocker lock(&state().mutex);
    state().shown.clear();
}

} // namespace rw::client
