/*
 * Builds the password-change dialog in one of two shapes chosen at construction. The ordinary
 * user's shape fills department, post, name and account read-only from the login record. The
 * built-in administrator's shape hides those three rows and asks for the old password instead.
 * Saving checks the fields locally, asks for confirmation, then runs the update on a worker
 * through Request. On the answer it re-enables the save button, emits saveFinished and accepts
 * only on success. The ordinary update reports through the file-wide pass_ret flag; the
 * administrator's update reports through a shared int code.
 */
#include "TFrm_p.h"

#include "Iemp1.h"
#include "Public_s.h"
#include "login_state.h"
#include "look.h"
#include "messages.h"
#include "request.h"
#include "text_limits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

using rw::client::Messages;

namespace {
// The answer of the last update, shared with the worker.
std::atomic<bool> pass_ret{false};
const QString kPrompt = QStringLiteral("提示");
// Shown both by the local check and when the administrator update answers -1, so the two refusals
// read alike.
const QString kAdministratorRule = QStringLiteral("新密码至少8位，且不能与账号相同！");
} // namespace

TFrm_p::TFrm_p(QWidget* parent, bool administrator) : RoundedDialog(parent), m_administrator(administrator)
{
    setObjectName(QStringLiteral("Frm_p"));
    setWindowTitle(QStringLiteral("密码修改"));
    useDialogLook();
    setFixedSize(432, 299);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(22, 16, 22, 14);
    auto* box = new QGroupBox(QStringLiteral("密码修改"), this);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Each row puts a caption, an edit and a red "(*)" marker in columns 0–2 of row r; shown=false
    // hides all three together, so a hidden row leaves no stray caption or marker.
    auto row = [&](int r, const QString& label, const char* name, bool readOnly, bool secret, bool shown = true) {
        auto* caption = new QLabel(label, box);
        grid->addWidget(caption, r, 0, Qt::AlignRight);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(readOnly);
        rw::client::limitToName(edit);
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        grid->addWidget(edit, r, 1);
        auto* mark = new QLabel(QStringLiteral("(*)"), box);
        mark->setStyleSheet(QStringLiteral("color: red;"));
        grid->addWidget(mark, r, 2);
        for (QWidget* part : {static_cast<QWidget*>(caption), static_cast<QWidget*>(edit), static_cast<QWidget*>(mark)})
            part->setVisible(shown);
        return edit;
    };
    // The administrator has no department, post or name; he gives the old
    // password instead.
    RzEdit1 = row(0, QStringLiteral("部    门 ："), "RzEdit1", true, false, !administrator);
    RzEdit2 = row(1, QStringLiteral("岗    位 ："), "RzEdit2", true, false, !administrator);
    RzEdit3 = row(2, QStringLiteral("姓    名 ："), "RzEdit3", true, false, !administrator);
    RzEdit4 = row(3, QStringLiteral("账    号 ："), "RzEdit4", true, false);
    RzEdit7 = row(4, QStringLiteral("原 密 码 ："), "RzEdit7", false, true, administrator);
    RzEdit6 = row(5, QStringLiteral("密    码 ："), "RzEdit6", false, true);
    RzEdit5 = row(6, QStringLiteral("确认密码 ："), "RzEdit5", false, true);
    outer->addWidget(box, 1);

    QHBoxLayout* buttons = buttonRow();
    RzGlyphStatus3 = addButton(buttons, "RzGlyphStatus3", QStringLiteral("保存"));
    RzGlyphStatus1 = addButton(buttons, "RzGlyphStatus1", QStringLiteral("关闭"));
    outer->addLayout(buttons);

    connect(RzGlyphStatus3, &QToolButton::clicked, this, &TFrm_p::savePassword);
    connect(RzGlyphStatus1, &QToolButton::clicked, this, &TFrm_p::closeDialog);
    // Resets pass_ret, so a true left by an earlier dialog cannot pass for this dialog's answer.
    FormCreate();
}

void TFrm_p::FormCreate()
{
    pass_ret = false;
    rw::client::roundCorners(this);
}

void TFrm_p::showEvent(QShowEvent* event)
{
    RoundedDialog::showEvent(event);
    // Runs on every show, so the fields are refilled from the current login each time the dialog
    // appears.
    FormShow();
}

void TFrm_p::FormShow()
{
    if (m_administrator) {
        // The administrator's account field is fixed here rather than read from the login record.
        RzEdit4->setText(QStringLiteral("qm470"));
        return;
    }
    // By the row captions, index 1 is the name, 2 the post, 3 the department and 4 the account;
    // value() yields an empty string past the end, so a short record leaves fields blank.
    const QStringList& record = LoginState::login_list;
    RzEdit1->setText(Public_s::Trimmed(record.value(3)));
    RzEdit2->setText(Public_s::Trimmed(record.value(2)));
    RzEdit3->setText(Public_s::Trimmed(record.value(1)));
    RzEdit4->setText(Public_s::Trimmed(record.value(4)));
}

bool TFrm_p::fieldsAreSound()
{
    // Shows the text, focuses the offending field when one is given, and returns false so each
    // check can end with return refuse(...). A mismatch blames neither field, so it passes
    // nullptr.
    auto refuse = [](const QString& text, QLineEdit* field) {
        Messages::info(text, kPrompt);
        if (field)
            field->setFocus();
        return false;
    };
    // Checks run in order (old password for the administrator only, new, confirmation, match,
    // rule), and the first failure stops the rest.
    if (m_administrator && Public_s::Trimmed(RzEdit7->text()).isEmpty())
        return refuse(QStringLiteral("原密码不能为空！"), RzEdit7);
    const QString password = Public_s::Trimmed(RzEdit6->text());
    if (password.isEmpty())
        return refuse(QStringLiteral("密码不能为空！"), RzEdit6);
    if (Public_s::Trimmed(RzEdit5->text()).isEmpty())
        return refuse(QStringLiteral("确认密码不能为空！"), RzEdit5);
    if (password != Public_s::Trimmed(RzEdit5->text()))
        return refuse(QStringLiteral("两次密码输入不一致！"), nullptr);
    // The administrator's password guards every evaluation: it is long
    // enough to guess slowly, and not the account itself.
    if (m_administrator && (password.toUcs4().size() < 8 || password == Public_s::Trimmed(RzEdit4->text())))
        return refuse(kAdministratorRule, RzEdit6);
    return true;
}

void TFrm_p::savePassword()
{
    if (!fieldsAreSound())
        return;
    // Validation comes before the question, so the user is never asked to confirm input that would
    // be refused.
    if (!Public_s::Msg_yes(QStringLiteral("确定要保存吗？"), QStringLiteral("系统提示")))
        return;
    if (m_administrator)
        saveAdministratorPassword();
    else
        saveUserPassword();
}

void TFrm_p::saveUserPassword()
{
    // Trimmed copies are captured by value, so the worker reads no widgets.
    const QString password = Public_s::Trimmed(RzEdit6->text());
    const QString account = Public_s::Trimmed(RzEdit4->text());
    // One update at a time: the button waits for the answer.
    RzGlyphStatus3->setEnabled(false);
    rw::client::Request(this, Tpass_Thread::UpdatePassword)
        .run([password, account] { pass_ret = Iemp1::Update_pass(password, account); })
        .then([this](int) {
            RzGlyphStatus3->setEnabled(true);
            // Read once on the GUI thread after the worker wrote it; on failure the dialog stays
            // open with its fields intact.
            const bool saved = pass_ret;
            emit saveFinished(saved);
            if (saved)
                accept();
        })
        .start();
}

void TFrm_p::saveAdministratorPassword()
{
    const QString oldPassword = Public_s::Trimmed(RzEdit7->text());
    const QString password = Public_s::Trimmed(RzEdit6->text());
    // Starts at -2, which no branch handles, so an untouched answer shows no message and reports
    // false. Codes: 1 saved, 0 wrong old password, -1 refused by the rule.
    auto answer = std::make_shared<int>(-2);
    RzGlyphStatus3->setEnabled(false);
    rw::client::Request(this, Tpass_Thread::UpdatePassword)
        .run([oldPassword, password, answer] { *answer = Iemp1::Update_admin_pass(oldPassword, password); })
        .then([this, answer](int) {
            RzGlyphStatus3->setEnabled(true);
            if (*answer == 0) {
                Messages::info(QStringLiteral("原密码不正确！"), kPrompt);
                RzEdit7->setFocus();
            } else if (*answer == -1) {
                Messages::info(kAdministratorRule, kPrompt);
            }
            // Emitted for every answer, true only for code 1.
            emit saveFinished(*answer == 1);
            if (*answer == 1)
                accept();
        })
        .start();
}

void TFrm_p::closeDialog()
{
    // Closes with Rejected; nothing is saved.
    reject();
}
