// Logging in, the shell per role, logout, password change, and the binding
// failures, driven through the real windows and the real staff library.
#include "Iemp1.h"
#include "Public_s.h"
#include "TFrmLst.h"
#include "TFrm_gw_emp.h"
#include "TFrm_p.h"
#include "TFrmlog.h"
#include "database_backup.h"
#include "client_support.h"
#include "emp_api.h"
#include "login_state.h"
#include "messages.h"
#include "permissions.h"
#include "program_paths.h"
#include "request.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

#include <filesystem>

using rw::client::Messages;

class LoginTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { rwtest::setUpClient(); }
    void init()
    {
        state = std::make_unique<rwtest::ClientTestState>();
        login = std::make_unique<TFrmlog>();
        QSignalSpy checked(login.get(), &TFrmlog::dataChecked);
        login->show();
        // The check of the database's files made at start.
        QVERIFY(checked.wait(5000));
        Messages::clearShown();
    }
    void cleanup()
    {
        if (login && login->shell())
            delete login->shell();
        login.reset();
        state.reset();
    }

    void emptyFieldsAreRefusedBeforeAnyCall_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("no account") << "" << "x" << "请输入用户名！";
        QTest::newRow("blank account") << "   " << "x" << "请输入用户名！";
        QTest::newRow("no password") << "qm470" << " " << "请输入密码！";
    }
    void emptyFieldsAreRefusedBeforeAnyCall()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, message);
        attempt(account, password);
        QCOMPARE(Messages::last().text, message);
        QCOMPARE(Messages::last().title, QString("提示"));
        QVERIFY(login->isEnabled());
        QCOMPARE(LoginState::login_ret, -1);
    }

    void administratorGetsTheAdministratorsShell()
    {
        rwtest::saveScreenshot(login.get(), "login");
        QVERIFY(loginAs(" qm470 ", "qm470"));
        TFrmLst* shell = login->shell();
        shell->resize(1100, 600);
        rwtest::saveScreenshot(shell, "shell-administrator");
        QCOMPARE(shell->Label1->text(), QString("当前用户：管理员"));
        QCOMPARE(shell->Edit1->text(), QString("1"));
        QVERIFY(LoginState::cur_userid.isEmpty());
        QVERIFY(login->isHidden());
        QVERIFY(edit("txtUserId")->text().isEmpty());
        QVERIFY(edit("txtpwd")->text().isEmpty());

        QVERIFY(visible(shell, "pp1"));
        QVERIFY(visible(shell, "RzPanel80"));
        QVERIFY(visible(shell, "RzGlyphStatus4"));
        QVERIFY(visible(shell, "RzGlyphStatus5"));
        QVERIFY(!visible(shell, "gw_p"));
        QCOMPARE(colour(shell, "RzPanel79"), QString("#FEF4ED"));
        for (const char* other : {"RzPanel81", "RzPanel83", "RzPanel13", "RzPanel21", "RzPanel26"})
            QCOMPARE(colour(shell, other), QString("#FACAA3"));

        // "岗位设置" docks the post list, "人员设置" a new list in staff mode.
        auto* posts = qobject_cast<TFrm_gw_emp*>(shell->dockedWindow());
        QVERIFY(posts);
        QCOMPARE(posts->Edit1->text(), QString("1"));
        QPointer<QWidget> first = posts;
        click(shell, "RzPanel81");
        QVERIFY(first.isNull());
        auto* staff = qobject_cast<TFrm_gw_emp*>(shell->dockedWindow());
        QVERIFY(staff);
        QCOMPARE(staff->Edit1->text(), QString("2"));
        QCOMPARE(colour(shell, "RzPanel81"), QString("#FEF4ED"));
        QCOMPARE(colour(shell, "RzPanel79"), QString("#FACAA3"));

        // Per kind, the administrator's entries: not "评估打分".
        click(shell, "RzPanel19");
        QVERIFY(visible(shell, "gw_p"));
        QVERIFY(!visible(shell, "RzPanel80"));
        for (const char* shown : {"RzPanel30", "RzPanel23", "RzPanel27"})
            QVERIFY2(visible(shell, shown), shown);
        QVERIFY(!visible(shell, "RzPanel29"));
        QCOMPARE(colour(shell, "RzPanel22"), QString("#FEF4ED"));
        click(shell, "RzPanel14");
        QVERIFY(visible(shell, "srl_p"));
        QVERIFY(!visible(shell, "gw_p"));
        QVERIFY(!visible(shell, "RzPanel34"));
        QCOMPARE(colour(shell, "RzPanel37"), QString("#FEF4ED"));
    }

    void employeeGetsTheOrdinaryShell()
    {
        rwtest::EmpApi emp;
        QCOMPARE(emp.addEmployee("财务部", "会计", "李四", "", "pw"), 1);
        const rwtest::Strings staff = emp.registerRows("0", "0", "2");

        QVERIFY(loginAs(" 8001", " pw "));
        TFrmLst* shell = login->shell();
        shell->resize(1100, 600);
        rwtest::saveScreenshot(shell, "shell-employee");
        QCOMPARE(shell->Label1->text(), QString("当前用户：会计(李四)"));
        QCOMPARE(shell->Edit1->text(), QString("2"));
        QCOMPARE(LoginState::cur_userid, QString::fromStdString(staff[0]));
        QCOMPARE(LoginState::login_list, (QStringList{QString::fromStdString(staff[0]), "李四", "会计", "财务部", "8001"}));

        QVERIFY(!visible(shell, "pp1"));
        QVERIFY2(!visible(shell, "RzGlyphStatus4"), "backups are the administrator's");
        QVERIFY(!visible(shell, "RzGlyphStatus5"));
        QVERIFY(visible(shell, "gw_p"));
        QVERIFY(visible(shell, "RzPanel29"));
        for (const char* hidden : {"RzPanel30", "RzPanel23", "RzPanel27"})
            QVERIFY2(!visible(shell, hidden), hidden);
        QCOMPARE(colour(shell, "RzPanel24"), QString("#FEF4ED"));

        click(shell, "RzPanel14");
        QVERIFY(visible(shell, "RzPanel34"));
        for (const char* hidden : {"RzPanel36", "RzPanel39", "RzPanel41"})
            QVERIFY2(!visible(shell, hidden), hidden);
        QCOMPARE(colour(shell, "RzPanel35"), QString("#FEF4ED"));
    }

    void wrongPasswordIsRefusedAndTheWindowStaysUsable()
    {
        rwtest::EmpApi emp;
        QCOMPARE(emp.addEmployee("财务部", "会计", "李四", "", "pw"), 1);
        QVERIFY(!loginAs("8001", "PW"));
        QCOMPARE(Messages::last().text, QString("用户名或密码不正确！"));
        QCOMPARE(Messages::last().title, QString("提示"));
        QVERIFY(login->isEnabled());
        QCOMPARE(edit("txtUserId")->text(), QString("8001"));
        QCOMPARE(edit("txtpwd")->text(), QString("PW"));

        QVERIFY(loginAs("8001", "pw"));
    }

    void aDatabaseTheUserCannotUseIsNamedAtStartAndAtLogin()
    {
        const std::string locked = (state->database.directory() / "locked").string();
        std::filesystem::create_directory(locked);
        chmod(locked.c_str(), 0500);
        setenv("RANKWISE_DB", (locked + "/database/Gw_db.db").c_str(), 1);
        const QString named = QStringLiteral("无法使用数据库文件：") + QString::fromStdString(locked) +
                              QStringLiteral("（没有读写权限）");
        {
            const rwtest::WithoutPermissionOverride asAUser;
            auto started = std::make_unique<TFrmlog>();
            QSignalSpy checked(started.get(), &TFrmlog::dataChecked);
            started->show();
            QVERIFY(checked.wait(5000));
            QCOMPARE(Messages::last().text, named);
            QCOMPARE(Messages::last().title, QString("错误"));
            login = std::move(started);
            Messages::clearShown();
            QVERIFY(!loginAs("qm470", "qm470"));
            QCOMPARE(Messages::shown().size(), 1);
            QCOMPARE(Messages::last().text, named);
            QVERIFY(login->isEnabled());
        }
        chmod(locked.c_str(), 0700);
        setenv("RANKWISE_DB", state->database.file().c_str(), 1);
        QVERIFY2(loginAs("qm470", "qm470"), "fixed, the same window logs in");
    }

    void aDatabaseOthersCouldReadIsMadePrivateAndSaidOnce()
    {
        rwtest::EmpApi emp;
        QCOMPARE(emp.addEmployee("财务部", "会计", "李四", "", "pw"), 1);
        const std::string file = state->database.file();
        chmod(file.c_str(), 0644);
        auto started = std::make_unique<TFrmlog>();
        QSignalSpy checked(started.get(), &TFrmlog::dataChecked);
        started->show();
        QVERIFY(checked.wait(5000));
        QCOMPARE(Messages::last().title, QString("提示"));
        QVERIFY(Messages::last().text.startsWith("以下数据文件原来本机其他用户也能读取"));
        QVERIFY(Messages::last().text.contains(QString::fromStdString(file)));
        struct stat info {};
        QCOMPARE(stat(file.c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        login = std::move(started);
        Messages::clearShown();
        QVERIFY(loginAs("8001", "pw"));
        QVERIFY(Messages::shown().isEmpty());
    }

    void missingLibraryIsReported()
    {
        rw::client::overrideProgramDirectory(state->database.directory().c_str());
        QVERIFY(!loginAs("qm470", "qm470"));
        QCOMPARE(Messages::last().kind, QString("error"));
        QCOMPARE(Messages::last().title, QString("错误"));
        QCOMPARE(Messages::last().text, QString("加载emp.so失败"));
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(LoginState::login_ret, -1);
        QVERIFY(login->isEnabled());
    }

    void missingExportIsReportedAndOthersStillWork()
    {
        rw::client::overrideProgramDirectory(rwtest::fakeAppDirectory("fake_without_login"));
        QVERIFY(!loginAs("8001", "1"));
        QCOMPARE(Messages::last().title, QString("错误"));
        QCOMPARE(Messages::last().text, QString("加载I_Check_Login函数失败！"));
        QVERIFY(login->isEnabled());
        QCOMPARE(Iemp1::Get_userid(), 8001);
        QCOMPARE(Messages::shown().size(), 1);
    }

    void acceptedAccountWithoutEmployeeIsRefused()
    {
        rw::client::overrideProgramDirectory(rwtest::fakeAppDirectory("fake_without_record"));
        QVERIFY(!loginAs("8001", "1"));
        QCOMPARE(Messages::last().text, QString("用户名或密码不正确！"));
        QVERIFY(login->isEnabled());
    }

    void logoutAndLoginAsAnother()
    {
        rwtest::EmpApi emp;
        QCOMPARE(emp.addEmployee("财务部", "会计", "李四", "", "a"), 1);
        QCOMPARE(emp.addEmployee("技术部", "工程师", "王五", "", "b"), 1);
        QVERIFY(loginAs("8001", "a"));
        QPointer<TFrmLst> first = login->shell();

        Messages::setNextAnswers({false});
        first->RzGlyphStatus1Click();
        QCOMPARE(Messages::last().text, QString("注销吗？"));
        QCOMPARE(Messages::last().title, QString("系统提示"));
        QVERIFY(first && first->isVisible());

        Messages::setNextAnswers({true});
        first->RzGlyphStatus1Click();
        QTRY_VERIFY(first.isNull());
        QVERIFY(login->isVisible());
        QCOMPARE(login->size(), QSize(427, 245));

        QVERIFY(loginAs("8002", "b"));
        QCOMPARE(login->shell()->Label1->text(), QString("当前用户：工程师(王五)"));
        QCOMPARE(LoginState::login_list.value(1), QString("王五"));
        QCOMPARE(LoginState::login_list.value(4), QString("8002"));
    }

    void passwordChange()
    {
        rwtest::EmpApi emp;
        QCOMPARE(emp.addEmployee("财务部", "会计", "李四", "", "old"), 1);
        QVERIFY(loginAs("8001", "old"));
        TFrmLst* shell = login->shell();
        shell->RzGlyphStatus3Click();
        QPointer<TFrm_p> dialog = shell->findChild<TFrm_p*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        rwtest::saveScreenshot(dialog, "password");
        QCOMPARE(dialog->findChild<QLineEdit*>("RzEdit1")->text(), QString("财务部"));
        QCOMPARE(dialog->findChild<QLineEdit*>("RzEdit2")->text(), QString("会计"));
        QCOMPARE(dialog->findChild<QLineEdit*>("RzEdit3")->text(), QString("李四"));
        QCOMPARE(dialog->findChild<QLineEdit*>("RzEdit4")->text(), QString("8001"));

        struct Case {
            const char* password;
            const char* confirmation;
            const char* message;
        } refused[] = {
            {"", "x", "密码不能为空！"},
            {"new", " ", "确认密码不能为空！"},
            {"New", "new", "两次密码输入不一致！"},
        };
        for (const Case& c : refused) {
            dialog->findChild<QLineEdit*>("RzEdit6")->setText(c.password);
            dialog->findChild<QLineEdit*>("RzEdit5")->setText(c.confirmation);
            dialog->RzGlyphStatus3Click();
            QCOMPARE(Messages::last().text, QString(c.message));
            QCOMPARE(Messages::last().title, QString("提示"));
        }

        dialog->findChild<QLineEdit*>("RzEdit6")->setText("new");
        dialog->findChild<QLineEdit*>("RzEdit5")->setText("new ");
        Messages::setNextAnswers({false});
        dialog->RzGlyphStatus3Click();
        QCOMPARE(Messages::last().text, QString("确定要保存吗？"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(emp.checkLogin("8001", "old"), 1);

        Messages::setNextAnswers({true});
        QSignalSpy answered(dialog.data(), &TFrm_p::saveFinished);
        dialog->findChild<QToolButton*>("RzGlyphStatus3")->click();
        QVERIFY(answered.wait(5000));
        QCOMPARE(answered.first().first().toBool(), true);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(emp.checkLogin("8001", "old"), 0);
        QCOMPARE(emp.checkLogin("8001", "new"), 1);
    }

    void theAdministratorChangesTheInitialPasswordAndTheHintsFollow()
    {
        auto* hints = login->findChild<QLabel*>("hints");
        QVERIFY2(hints->text().contains("密码：</span><span style='color:aqua'>qm470</span>"), qPrintable(hints->text()));
        QVERIFY(loginAs("qm470", "qm470"));
        TFrmLst* shell = login->shell();
        QTRY_COMPARE(Messages::last().text, QString("管理员密码仍为初始密码，请尽快修改！"));
        QVERIFY(!shell->restricted());

        shell->RzGlyphStatus3Click();
        QPointer<TFrm_p> dialog = shell->findChild<TFrm_p*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        rwtest::saveScreenshot(dialog, "password-administrator");
        QCOMPARE(dialog->findChild<QLineEdit*>("RzEdit4")->text(), QString("qm470"));
        QVERIFY(!dialog->findChild<QLineEdit*>("RzEdit1")->isVisible());
        QVERIFY(dialog->findChild<QLineEdit*>("RzEdit7")->isVisible());
        auto fill = [&](const char* old, const char* password, const char* confirmation) {
            dialog->findChild<QLineEdit*>("RzEdit7")->setText(old);
            dialog->findChild<QLineEdit*>("RzEdit6")->setText(password);
            dialog->findChild<QLineEdit*>("RzEdit5")->setText(confirmation);
        };
        struct Case {
            const char* old;
            const char* password;
            const char* confirmation;
            const char* message;
        } refused[] = {
            {"", "Rankwise2026", "Rankwise2026", "原密码不能为空！"},
            {"qm470", "", "", "密码不能为空！"},
            {"qm470", "Rankwise2026", "Rankwise2027", "两次密码输入不一致！"},
            {"qm470", "short12", "short12", "新密码至少8位，且不能与账号相同！"},
            {"qm470", "qm470", "qm470", "新密码至少8位，且不能与账号相同！"},
        };
        for (const Case& c : refused) {
            fill(c.old, c.password, c.confirmation);
            dialog->RzGlyphStatus3Click();
            QCOMPARE(Messages::last().text, QString(c.message));
        }
        rwtest::EmpApi emp;
        QSignalSpy answered(dialog.data(), &TFrm_p::saveFinished);
        fill("wrong", "Rankwise2026", "Rankwise2026");
        Messages::setNextAnswers({true});
        dialog->RzGlyphStatus3Click();
        QVERIFY(answered.wait(5000));
        QCOMPARE(Messages::last().text, QString("原密码不正确！"));
        QVERIFY(dialog->isVisible());
        fill("qm470", "Rankwise2026", "Rankwise2026");
        Messages::setNextAnswers({true});
        dialog->RzGlyphStatus3Click();
        QVERIFY(answered.wait(5000));
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(emp.checkLogin("qm470", "Rankwise2026"), 1);

        // Back at the login window the hint row hides the password, and the
        // next login has nothing to remind of.
        QSignalSpy checked(login.get(), &TFrmlog::dataChecked);
        Messages::setNextAnswers({true});
        shell->RzGlyphStatus1Click();
        QVERIFY(checked.wait(5000));
        QVERIFY2(hints->text().contains("密码：已修改"), qPrintable(hints->text()));
        QVERIFY(!hints->text().contains("'color:aqua'>qm470</span><span style='color:white'>&nbsp;密码：</span>"));
        Messages::clearShown();
        QVERIFY(loginAs("qm470", "Rankwise2026"));
        QCoreApplication::processEvents();
        QVERIFY(Messages::shown().isEmpty());
    }

    void tooManyWrongPasswordsLockTheAccount()
    {
        for (int attempt = 1; attempt <= 4; ++attempt) {
            QVERIFY(!loginAs("qm470", "wrong"));
            QCOMPARE(Messages::last().text, QString("用户名或密码不正确！"));
        }
        QVERIFY(!loginAs("qm470", "wrong"));
        QCOMPARE(Messages::last().text, QString("登录失败次数过多，请5分钟后再试！"));
        QVERIFY(!loginAs("qm470", "qm470"));
        QCOMPARE(Messages::last().text, QString("登录失败次数过多，请5分钟后再试！"));
        QVERIFY(login->isEnabled());
    }

    // On a shared server everyone knows the initial password: the shell
    // offers its change and nothing else until it is done.
    void onAServerTheInitialPasswordIsChangedFirst()
    {
        LoginState::cur_userid.clear();
        auto* shell = new TFrmLst;
        QPointer<TFrmLst> alive = shell;
        shell->setAdminPassword(AdminPassword::InitialOnServer);
        shell->Edit1->setText("1");
        shell->show();
        QTRY_VERIFY(shell->findChild<TFrm_p*>() && shell->findChild<TFrm_p*>()->isVisible());
        QVERIFY(shell->restricted());
        QVERIFY(!shell->findChild<QWidget*>("navigation")->isEnabled());
        QVERIFY(!shell->findChild<QWidget*>("RzGlyphStatus4")->isEnabled());
        QVERIFY(!shell->dockedWindow());
        rwtest::saveScreenshot(shell, "shell-password-first");
        // Closed unchanged: still nothing else.
        shell->findChild<TFrm_p*>()->RzGlyphStatus1Click();
        QTRY_VERIFY(!shell->findChild<TFrm_p*>() || !shell->findChild<TFrm_p*>()->isVisible());
        QVERIFY(shell->restricted());

        shell->RzGlyphStatus3Click();
        TFrm_p* dialog = nullptr;
        QTRY_VERIFY((dialog = shell->findChild<TFrm_p*>()) && dialog->isVisible());
        dialog->findChild<QLineEdit*>("RzEdit7")->setText("qm470");
        dialog->findChild<QLineEdit*>("RzEdit6")->setText("Rankwise2026");
        dialog->findChild<QLineEdit*>("RzEdit5")->setText("Rankwise2026");
        Messages::setNextAnswers({true});
        dialog->RzGlyphStatus3Click();
        QTRY_VERIFY(!shell->restricted());
        // The first window's load holds the shell for a moment.
        QTRY_VERIFY(shell->findChild<QWidget*>("navigation")->isEnabled());
        QTRY_VERIFY(shell->dockedWindow());
        QTRY_COMPARE(rw::client::Worker::running(), 0);
        delete alive.data();
    }

    void aBackupIsWrittenAndPutBackThroughTheShell()
    {
        rwtest::EmpApi emp;
        QCOMPARE(emp.addPost("生产部", "主任", "管理类", ""), 1);
        QVERIFY(loginAs("qm470", "qm470"));
        TFrmLst* shell = login->shell();
        QTRY_VERIFY(shell->isEnabled());
        remindedOfTheInitialPassword();
        auto* commands = shell->findChild<DatabaseBackup*>();
        QVERIFY(commands);
        const QString folder = QString::fromStdString((state->database.directory() / "备份").string());
        QVERIFY(QDir().mkpath(folder));

        Messages::setNextFileNames({folder});
        QSignalSpy finished(commands, &DatabaseBackup::finished);
        click(shell, "RzGlyphStatus4");
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        QCOMPARE(Messages::shown().value(0).kind, QString("folder"));
        QCOMPARE(Messages::shown().value(0).title, QString("选择备份文件夹"));
        const QStringList backups = QDir(folder).entryList({"Rankwise-*.db"}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        const QString backup = folder + "/" + backups.first();
        QCOMPARE(Messages::last().kind, QString("info"));
        QCOMPARE(Messages::last().text, QString("备份完成！\n备份文件：") + backup);

        QCOMPARE(emp.addPost("质检部", "质检员", "技能类", ""), 1);
        Messages::clearShown();
        Messages::setNextFileNames({backup});
        Messages::setNextAnswers({false});
        click(shell, "RzGlyphStatus5");
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.takeFirst().first().toBool(), false);
        QCOMPARE(Messages::last().kind, QString("question"));
        QCOMPARE(Messages::last().text,
                 QString("确定用备份“%1”替换当前的全部数据吗？\n当前的数据将先另存为安全副本。").arg(backups.first()));
        QCOMPARE(emp.departments().size(), 4u); // a No changes nothing

        Messages::clearShown();
        Messages::setNextFileNames({backup});
        Messages::setNextAnswers({true});
        QSignalSpy restored(commands, &DatabaseBackup::restored);
        click(shell, "RzGlyphStatus5");
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        QCOMPARE(restored.size(), 1);
        QCOMPARE(emp.departments(), (rwtest::Strings{emp.departments().at(0), "生产部"}));
        QVERIFY(Messages::last().text.startsWith("数据已恢复！\n原来的数据已另存为："));
        const QString kept = Messages::last().text.section("：", 1);
        QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
        QVERIFY(shell->dockedWindow()); // the shell opens its first window afresh
        QVERIFY(shell->isEnabled());
    }

    void aFileThatIsNoBackupIsRefusedBeforeTheQuestion()
    {
        QVERIFY(loginAs("qm470", "qm470"));
        TFrmLst* shell = login->shell();
        auto* commands = shell->findChild<DatabaseBackup*>();
        const QString garbage = QString::fromStdString((state->database.directory() / "notes.db").string());
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
        file.close();
        Messages::setNextFileNames({garbage});
        Messages::setNextAnswers({true});
        QSignalSpy finished(commands, &DatabaseBackup::finished);
        click(shell, "RzGlyphStatus5");
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(Messages::last().kind, QString("error"));
        QCOMPARE(Messages::last().text, QString("不能用此文件恢复：不是本程序的数据库！"));
        for (const Messages::Shown& shown : Messages::shown())
            QVERIFY(shown.kind != "question");
    }

    void aServerDatabaseLeavesBackupsToTheServer()
    {
        QVERIFY(loginAs("qm470", "qm470"));
        TFrmLst* shell = login->shell();
        QTRY_VERIFY(shell->isEnabled());
        remindedOfTheInitialPassword();
        auto* commands = shell->findChild<DatabaseBackup*>();
        const QByteArray file = qgetenv("RANKWISE_DB");
        // Where the data is is read from the location alone: no server needed.
        qputenv("RANKWISE_DB", "postgresql://hr:secret@db.example.org/rankwise");
        QSignalSpy finished(commands, &DatabaseBackup::finished);
        for (const char* command : {"RzGlyphStatus4", "RzGlyphStatus5"}) {
            Messages::clearShown();
            click(shell, command);
            QVERIFY(finished.wait(10000));
            QCOMPARE(Messages::shown().size(), 1);
            QCOMPARE(Messages::last().kind, QString("info"));
            QVERIFY(Messages::last().text.startsWith("数据保存在数据库服务器上，备份由服务器负责"));
            QVERIFY(Messages::last().text.contains("rankwise-dbcopy"));
        }
        qputenv("RANKWISE_DB", file);
    }

private:
    QLineEdit* edit(const char* name) { return login->findChild<QLineEdit*>(name); }

    void attempt(const QString& account, const QString& password)
    {
        edit("txtUserId")->setText(account);
        edit("txtpwd")->setText(password);
        QTest::mouseClick(login->findChild<QWidget*>("Image2"), Qt::LeftButton);
    }

    // The shell of an administrator with the initial password says so once.
    static void remindedOfTheInitialPassword()
    {
        QTRY_COMPARE(Messages::last().text, QString("管理员密码仍为初始密码，请尽快修改！"));
        Messages::clearShown();
    }

    // Logs in through the window; true when a shell opened.
    bool loginAs(const QString& account, const QString& password)
    {
        QSignalSpy finished(login.get(), &TFrmlog::attemptFinished);
        attempt(account, password);
        if (!finished.wait(10000))
            return false;
        return login->shell() != nullptr;
    }

    static bool visible(QWidget* shell, const char* name)
    {
        auto* widget = shell->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(shell);
    }

    static QString colour(QWidget* shell, const char* name)
    {
        return Public_s::Nav_color(shell->findChild<QWidget*>(name));
    }

    // Waits for the docked window's first load, which blocks the shell.
    static void click(QWidget* shell, const char* name)
    {
        QTRY_VERIFY(shell->isEnabled());
        QTest::mouseClick(shell->findChild<QWidget*>(name), Qt::LeftButton);
    }

    std::unique_ptr<rwtest::ClientTestState> state;
    std::unique_ptr<TFrmlog> login;
};

QTEST_MAIN(LoginTest)
#include "login_test.moc"
