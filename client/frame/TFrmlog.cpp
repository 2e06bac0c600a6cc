/*
 * Runs the login window: a frameless, draggable window that on first show checks the database
 * files in the background and fills the hint row. Each login then runs two worker stages before
 * opening the main shell. The first checks the account and, if refused, whether it is locked; the
 * second fetches the user's record and the administrator's password state. Results pass between
 * worker and GUI through shared_ptr cells and the LoginState globals login_ret, login_list and
 * cur_userid. The window is disabled for an attempt, and every ending path re-enables it and emits
 * attemptFinished. While the shell is open the window is shrunk out of sight, and the shell's
 * loggedOut brings it back.
 */
#include "TFrmlog.h"

#include "Iemp1.h"
#include "Public_s.h"
#include "TFrmLst.h"
#include "artwork.h"
#include "login_state.h"
#include "look.h"
#include "messages.h"
#include "request.h"
#include "text_limits.h"
#include "widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <memory>

using rw::client::Messages;
using rw::client::Request;

namespace {
const QString kAdminAccount = QStringLiteral("qm470");
const QString kPrompt = QStringLiteral("提示");
constexpr int kWidth = 427;
constexpr int kHeight = 245;
} // namespace

TFrmlog::TFrmlog(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Frmlog"));
    setWindowTitle(QStringLiteral("Rankwise"));
    resize(kWidth, kHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image1->setPixmap(rw::client::artwork::loginBackground(QSize(kWidth, kHeight)));
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents); // presses reach the window, which moves

    m_hints = new QLabel(this);
    m_hints->setObjectName(QStringLiteral("hints"));
    m_hints->setGeometry(40, 84, kWidth - 60, 20);
    m_hints->setFont(rw::client::look::songti(12));
    // Until the start-up check answers, the hint row shows no administrator password part.
    showHints(-1);

    auto addLabel = [this](const QString& text, int y) {
        auto* label = new QLabel(text, this);
        label->setFont(rw::client::look::songti(14));
        label->setStyleSheet(QStringLiteral("color: white;"));
        label->setGeometry(60, y, 70, 26);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    addLabel(QStringLiteral("账  号："), 114);
    addLabel(QStringLiteral("密  码："), 150);

    txtUserId = new QLineEdit(this);
    txtUserId->setObjectName(QStringLiteral("txtUserId"));
    txtUserId->setGeometry(134, 114, 200, 26);
    txtpwd = new QLineEdit(this);
    txtpwd->setObjectName(QStringLiteral("txtpwd"));
    txtpwd->setGeometry(134, 150, 200, 26);
    txtpwd->setEchoMode(QLineEdit::Password);
    // Both fields share the font and the name length limit.
    for (QLineEdit* edit : {txtUserId, txtpwd}) {
        edit->setFont(rw::client::look::songti(14));
        rw::client::limitToName(edit);
    }
    setTabOrder(txtUserId, txtpwd);

    Image2 = new rw::client::ClickLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(134, 192, 82, 31);
    Image2->setPixmap(rw::client::artwork::button(QSize(82, 31), QStringLiteral("登 录"), true));
    Image3 = new rw::client::ClickLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(253, 192, 81, 30);
    Image3->setPixmap(rw::client::artwork::button(QSize(81, 30), QStringLiteral("关 闭"), false));

    auto* version = new QLabel(QStringLiteral("Ver：2.0.0.1"), this);
    version->setObjectName(QStringLiteral("version"));
    version->setFont(rw::client::look::songti(12));
    version->setStyleSheet(QStringLiteral("color: white;"));
    version->setGeometry(kWidth - 110, kHeight - 22, 100, 18);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(Image2, &rw::client::ClickLabel::clicked, this, &TFrmlog::logIn);
    connect(Image3, &rw::client::ClickLabel::clicked, this, &TFrmlog::closeLogin);
    // Return in the account field moves to the password; Return in the password field logs in.
    connect(txtUserId, &QLineEdit::returnPressed, txtpwd, qOverload<>(&QWidget::setFocus));
    connect(txtpwd, &QLineEdit::returnPressed, this, &TFrmlog::logIn);

    FormCreate();
    // Centred on the primary screen's available area; with no screen it stays where placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmlog::FormCreate()
{
    rw::client::roundCorners(this);
    // login_ret -1 means no answer yet; clearing both keeps anything from an earlier login from
    // counting.
    LoginState::login_list.clear();
    LoginState::login_ret = -1;
}

void TFrmlog::showHints(int adminState)
{
    // The administrator's password shows only while it is the untouched
    // initial one; the sample ordinary account always does.
    const QString password = adminState == 1 ? QStringLiteral("<span style='color:white'>&nbsp;密码：</span>"
                                                              "<span style='color:aqua'>qm470</span>")
                             : adminState == 0 ? QStringLiteral("<span style='color:white'>&nbsp;密码：已修改</span>")
                                               : QString();
    // Both accounts are always named; only the administrator's password part varies with
    // adminState.
    m_hints->setText(QStringLiteral("<span style='color:white'>管理员账号：</span><span style='color:aqua'>qm470</span>") +
                     password +
                     QStringLiteral("<span style='color:white'>&nbsp;&nbsp;普通用户账号：</span>"
                                    "<span style='color:yellow'>8001</span>"
                                    "<span style='color:white'>&nbsp;密码：</span><span style='color:yellow'>1</span>"));
}

void TFrmlog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The check runs on the first show only; a return from logout reruns it through
    // restoreAfterLogout instead.
    if (m_checked)
        return;
    m_checked = true;
    checkData();
}

void TFrmlog::checkData()
{
    // At start: a database the user cannot read or write is named now, not
    // met later as empty lists; and the hint row learns whether the
    // administrator's password is still the initial one.
    auto check = std::make_shared<QStringList>();
    // Stays -1 when the files are unusable, so the hint row then shows no administrator password
    // part.
    auto adminState = std::make_shared<int>(-1);
    Request(this, Tlog_Thread::CheckData)
        .run([check, adminState] {
            *check = Iemp1::Get_db_check();
            // An empty first entry means the files are usable; only then is the administrator's
            // state asked.
            if (check->value(0).isEmpty())
                *adminState = Iemp1::Get_admin_state();
        })
        .then([this, check, adminState](int) {
            showHints(*adminState);
            dataUsable(*check);
            // Emitted whether or not the data turned out usable.
            emit dataChecked();
        })
        .start();
}

bool TFrmlog::dataUsable(const QStringList& check)
{
    // Entry 0 is an error that blocks use; entry 1 is a notice shown at most once per window.
    if (!check.value(0).isEmpty()) {
        Messages::error(check.value(0), QStringLiteral("错误"));
        return false;
    }
    if (!check.value(1).isEmpty() && !m_noticeShown) {
        m_noticeShown = true;
        Messages::info(check.value(1), kPrompt);
    }
    return true;
}

void TFrmlog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rw::client::roundCorners(this);
}

void TFrmlog::mousePressEvent(QMouseEvent* event)
{
    // Image1 lets presses through, so a left press anywhere on the background drags the window;
    // there is no handle before the window exists.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void TFrmlog::closeEvent(QCloseEvent* event)
{
    // Closing the login window ends the program.
    event->accept();
    // Ending the application here also takes the hidden login window's role as main window with
    // it.
    qApp->quit();
}

void TFrmlog::closeLogin()
{
    close();
}

void TFrmlog::logIn()
{
    // The window stays disabled from the start of an attempt to its end, so a second call
    // meanwhile returns at once.
    if (!isEnabled())
        return;
    const QString account = Public_s::Trimmed(txtUserId->text());
    if (account.isEmpty()) {
        Messages::info(QStringLiteral("请输入用户名！"), kPrompt);
        txtUserId->setFocus();
        return;
    }
    const QString password = Public_s::Trimmed(txtpwd->text());
    if (password.isEmpty()) {
        Messages::info(QStringLiteral("请输入密码！"), kPrompt);
        txtpwd->setFocus();
        return;
    }
    setEnabled(false);
    // Reset so a value from an earlier attempt is not read when this attempt never reaches the
    // check.
    LoginState::login_ret = -1;
    m_account = account;
    auto check = std::make_shared<QStringList>();
    // Filled only when the login was refused (login_ret 0); above 0 means locked.
    auto locked = std::make_shared<int>(0);
    Request(this, Tlog_Thread::CheckAccount)
        .run([account, password, check, locked] {
            // The files first: with a permission problem no login is tried.
            *check = Iemp1::Get_db_check();
            // Returns with login_ret still -1 and no login tried; the GUI side then stops at
            // dataUsable.
            if (!check->value(0).isEmpty())
                return;
            LoginState::login_ret = Iemp1::I_Check_Login(account, password);
            if (LoginState::login_ret == 0)
                *locked = Iemp1::Get_login_lock(account);
        })
        .then([this, check, locked](int) {
            // Unusable data ends the attempt before stage two.
            if (!dataUsable(*check)) {
                setEnabled(true);
                emit attemptFinished();
                return;
            }
            m_locked = *locked > 0;
            stageOneDone();
        })
        .start();
}

void TFrmlog::stageOneDone()
{
    // 0 is a refusal: a locked account gets the wait message, otherwise the wrong-credentials one.
    if (LoginState::login_ret == 0) {
        setEnabled(true);
        Messages::info(m_locked ? QStringLiteral("登录失败次数过多，请5分钟后再试！")
                                : QStringLiteral("用户名或密码不正确！"),
                       kPrompt);
        emit attemptFinished();
        return;
    }
    if (LoginState::login_ret != 1) {
        // The check did not run; the binding layer has said why.
        setEnabled(true);
        emit attemptFinished();
        return;
    }
    // Copied so the worker does not read the member while the GUI thread owns it.
    const QString account = m_account;
    auto adminPassword = std::make_shared<AdminPassword>(AdminPassword::Changed);
    Request(this, Tlog_Thread::FetchRecord)
        .run([account, adminPassword] {
            // A record left from an earlier login must never stand in.
            LoginState::login_list.clear();
            LoginState::login_list = Iemp1::Get_user_logid(account);
            // Only the administrator account with state 1 (initial password) changes the result;
            // every other case stays Changed.
            if (account != kAdminAccount || Iemp1::Get_admin_state() != 1)
                return;
            // The initial password on a shared server: the network knows it.
            const bool server = Iemp1::Get_db_place().value(0) == QLatin1String("2");
            *adminPassword = server ? AdminPassword::InitialOnServer : AdminPassword::Initial;
        })
        .then([this, adminPassword](int) { stageTwoDone(*adminPassword); })
        .start();
}

void TFrmlog::stageTwoDone(AdminPassword adminPassword)
{
    const QStringList& record = LoginState::login_list;
    QString display, person, role;
    // The administrator needs no record: cur_userid is cleared and the role and display are fixed.
    if (m_account == kAdminAccount) {
        LoginState::cur_userid.clear();
        display = QStringLiteral("管理员");
        role = QStringLiteral("1");
    } else if (!record.isEmpty() && !Public_s::Trimmed(record[0]).isEmpty()) {
        LoginState::cur_userid = record[0];
        display = record.value(2);
        person = record.value(1);
        role = QStringLiteral("2");
    } else {
        // Accepted, but no employee stands behind the account: no shell,
        // and never the administrator's view.
        setEnabled(true);
        Messages::info(QStringLiteral("用户名或密码不正确！"), kPrompt);
        emit attemptFinished();
        return;
    }
    // Cleared so the form is empty when logout brings the window back.
    txtUserId->clear();
    txtpwd->clear();
    // Only role "1" passes the administrator's password state on; every other role gets Changed.
    openShell(display, person, role, role == QLatin1String("1") ? adminPassword : AdminPassword::Changed);
    setEnabled(true);
    emit attemptFinished();
}

void TFrmlog::openShell(const QString& display, const QString& person, const QString& role,
                        AdminPassword adminPassword)
{
    // Made without a parent; m_shell is a QPointer, so it turns null once the shell is destroyed.
    auto* shell = new TFrmLst;
    shell->setAdminPassword(adminPassword);
    connect(shell, &TFrmLst::loggedOut, this, &TFrmlog::restoreAfterLogout);
    // The label's own text is the prefix: display "D" with person "P" gives prefix + "D(P)", and a
    // blank person adds no brackets.
    QString status = shell->Label1->text() + display;
    if (!Public_s::Trimmed(person).isEmpty())
        status += QStringLiteral("(") + person + QStringLiteral(")");
    shell->Label1->setText(status);
    shell->Edit1->setText(role);
    m_shell = shell;
    // Out of sight while the shell is open; it stays the program's main window.
    Public_s::Set_form_size(this, 0, 0, false);
    shell->showMaximized();
}

void TFrmlog::restoreAfterLogout()
{
    // The administrator may have changed the password meanwhile.
    checkData();
    Public_s::Set_form_size(this, kWidth, kHeight, true);
    activateWindow();
    // Focus returns to the account field for the next login.
    txtUserId->setFocus();
}
