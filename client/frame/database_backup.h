// The administrator's "备份数据" and "恢复数据": a copy of the database
// written to a chosen folder, and a chosen backup put back after a question.
// On a server database both explain that backups are the server's.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The backup commands' worker modes.
namespace Tbackup_Thread {
enum Mode { Place = 0, Backup = 1, Check = 2, Restore = 3 };
}

class DatabaseBackup : public QObject {
    Q_OBJECT
public:
    // `shell` is disabled while a copy is written or put back.
    explicit DatabaseBackup(QWidget* shell);

    void backup();
    void restore();

signals:
    // The command has ended, after its last message (true when it did its
    // work); a restore that replaced the data emits restored() first.
    void finished(bool done);
    void restored();

private:
    enum class Command { Backup, Restore };
    void askPlace(Command command);
    void writeBackup();
    void checkBackup(const QString& file);
    void putBack(const QString& file);
    void failWith(const QString& text);

    QPointer<QWidget> m_shell;
};
