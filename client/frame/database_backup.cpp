/*
 * Runs the backup and restore commands as a chain of worker requests, each started from the
 * previous one's completion callback. askPlace asks the staff library where the data lives; a
 * backup then goes to writeBackup, and a restore goes to a file choice, checkBackup, a
 * confirmation and putBack. Results pass from each run lambda to its then lambda through
 * shared_ptr holders. Each branch of these callbacks ends with one finished emission, after any
 * message; failWith pairs an error box with finished(false).
 */
#include "database_backup.h"

#include "Iemp1.h"
#include "messages.h"
#include "request.h"

#include <QFileInfo>

#include <memory>

using rw::client::Messages;
using rw::client::Request;

namespace {

const QString kPrompt = QStringLiteral("系统提示");

const QString kServerBackups =
    QStringLiteral("数据保存在数据库服务器上，备份由服务器负责（例如服务器上的 pg_dump）。\n"
                   "rankwise-dbcopy 可以把服务器上的数据复制成一个数据库文件，也可以把数据库文件复制到服务器上。");

} // namespace

// The shell is also the parent, so this object is deleted with it.
DatabaseBackup::DatabaseBackup(QWidget* shell) : QObject(shell), m_shell(shell) {}

void DatabaseBackup::failWith(const QString& text)
{
    Messages::error(text, kPrompt);
    emit finished(false);
}

void DatabaseBackup::backup()
{
    askPlace(Command::Backup);
}

void DatabaseBackup::restore()
{
    askPlace(Command::Restore);
}

// Where the data is decides what the commands can do.
void DatabaseBackup::askPlace(Command command)
{
    auto place = std::make_shared<QStringList>();
    Request(this, Tbackup_Thread::Place)
        .disabling(m_shell)
        .run([place] { *place = Iemp1::Get_db_place(); })
        .then([this, place, command](int) {
            // Place "2" means a server database: the command only explains and counts as not done.
            // Any other value except "1", an empty answer included, is a failure.
            if (place->value(0) == QLatin1String("2")) {
                Messages::info(kServerBackups, kPrompt);
                emit finished(false);
                return;
            }
            if (place->value(0) != QLatin1String("1")) {
                failWith(command == Command::Backup ? QStringLiteral("备份失败！") : QStringLiteral("恢复失败！"));
                return;
            }
            if (command == Command::Backup) {
                writeBackup();
                return;
            }
            // The file dialog opens in the callback, on the user-interface thread, only after the
            // place check has passed.
            const QString file = Messages::openFileName(m_shell, QStringLiteral("选择要恢复的备份"),
                                                        QStringLiteral("数据库备份 (*.db);;所有文件 (*)"));
            if (file.isEmpty()) {
                emit finished(false);
                return;
            }
            checkBackup(file);
        })
        .start();
}

void DatabaseBackup::writeBackup()
{
    const QString folder = Messages::existingDirectory(m_shell, QStringLiteral("选择备份文件夹"));
    // An empty folder means the choice was cancelled, which ends the command quietly rather than
    // as an error.
    if (folder.isEmpty()) {
        emit finished(false);
        return;
    }
    auto written = std::make_shared<QString>();
    Request(this, Tbackup_Thread::Backup)
        .disabling(m_shell)
        .run([written, folder] { *written = Iemp1::I_backup_db(folder); })
        .then([this, written](int) {
            // An empty path from I_backup_db is taken as failure; otherwise it names the written
            // file.
            if (written->isEmpty()) {
                failWith(QStringLiteral("备份失败！"));
                return;
            }
            Messages::info(QStringLiteral("备份完成！\n备份文件：%1").arg(*written), kPrompt);
            emit finished(true);
        })
        .start();
}

void DatabaseBackup::checkBackup(const QString& file)
{
    auto problem = std::make_shared<QStringList>();
    Request(this, Tbackup_Thread::Check)
        .disabling(m_shell)
        .run([problem, file] { *problem = Iemp1::Get_backup_problem(file); })
        .then([this, problem, file](int) {
            // The first entry is the problem text, empty when the file can be used. An empty list
            // means no answer came, and the message then uses the fallback text.
            if (problem->isEmpty() || !problem->first().isEmpty()) {
                failWith(QStringLiteral("不能用此文件恢复：%1！").arg(problem->value(0, QStringLiteral("无法读取"))));
                return;
            }
            const QString question = QStringLiteral("确定用备份“%1”替换当前的全部数据吗？\n"
                                                     "当前的数据将先另存为安全副本。")
                                         .arg(QFileInfo(file).fileName());
            if (!Messages::question(question, kPrompt)) {
                emit finished(false);
                return;
            }
            putBack(file);
        })
        .start();
}

void DatabaseBackup::putBack(const QString& file)
{
    auto answer = std::make_shared<QStringList>();
    Request(this, Tbackup_Thread::Restore)
        .disabling(m_shell)
        .run([answer, file] { *answer = Iemp1::I_restore_db(file); })
        .then([this, answer](int) {
            // The first entry is "1" on success. The second holds the reason on failure, or the
            // safety copy's path on success.
            if (answer->value(0) != QLatin1String("1")) {
                const QString why = answer->value(1);
                failWith(why.isEmpty() ? QStringLiteral("恢复失败！") : QStringLiteral("恢复失败：%1！").arg(why));
                return;
            }
            // restored goes out before the message, and finished after it.
            emit restored();
            Messages::info(QStringLiteral("数据已恢复！\n原来的数据已另存为：%1").arg(answer->value(1)), kPrompt);
            emit finished(true);
        })
        .start();
}
