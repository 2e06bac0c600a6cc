/*
 * Editor dialog for one post or one employee, opened by TFrm_gw_emp, whose mode decides which of
 * the two it edits. The list window calls prepareAdd or prepareEdit before opening it; these set
 * the captions and the visible rows. They also set the hidden txta ("add" or "edit") and txtid
 * (record id). For a new employee, the first show fetches the next account number on a worker.
 * saveRecord checks the fields and saves through Iemp1 on a worker; saveDone then reloads the list
 * and closes only on success.
 */
#include "TFrm_add_gw_emp.h"

#include "Iemp1.h"
#include "Public_s.h"
#include "TFrm_gw_emp.h"
#include "grid.h"
#include "look.h"
#include "messages.h"
#include "kind.h"
#include "request.h"
#include "text_limits.h"
#include "util/names.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

using rw::client::Messages;

namespace {
const QString kSystem = QStringLiteral("系统提示");
// Written by the worker thread and read in the completion on the GUI thread, hence atomic; one
// value at file scope for every editor.
std::atomic<int> nextAccount{0};
} // namespace

TFrm_add_gw_emp::TFrm_add_gw_emp(TFrm_gw_emp* list) : RoundedDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("Frm_add_gw_emp"));
    useDialogLook();
    setFixedSize(470, 400);

    // Hidden fields carry the editor's state into saveRecord and saveDone.
    txta = new QLineEdit(this);
    txta->setObjectName(QStringLiteral("txta"));
    txta->hide();
    txtid = new QLineEdit(this);
    txtid->setObjectName(QStringLiteral("txtid"));
    txtid->hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 14);
    RzGroupBox1 = addEditorGroup(outer, QStringLiteral("添加岗位"), 1);
    auto* rows = new QVBoxLayout(RzGroupBox1);
    rows->setSpacing(6);
    auto addRow = [&](const QString& caption, QWidget* field, bool marked, QLabel** labelOut = nullptr) {
        return addFormRow(RzGroupBox1, rows, caption, field, marked, labelOut);
    };
    auto edit = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        rw::client::limitToName(e);
        return e;
    };
    RzEdit1 = edit("RzEdit1");
    RzEdit2 = edit("RzEdit2");
    RzEdit3 = edit("RzEdit3");
    RzEdit4 = edit("RzEdit4");
    // Only FormShow or prepareEdit fill the account; the user cannot type it.
    RzEdit4->setReadOnly(true);
    RzEdit4->setStyleSheet(QStringLiteral("background: #F0F0F0;"));
    RzEdit5 = edit("RzEdit5");
    RzMemo1 = new QPlainTextEdit;
    RzMemo1->setObjectName(QStringLiteral("RzMemo1"));
    rw::client::limitToLongText(RzMemo1);
    RzMemo1->setFixedWidth(300);
    addRow(QStringLiteral("部       门 ："), RzEdit1, true);
    addRow(QStringLiteral("岗       位 ："), RzEdit2, true);
    addRow(QStringLiteral("类       别 ："), RzEdit3, true, &Label3);
    m_accountRow = addRow(QStringLiteral("账       号 ："), RzEdit4, true);
    m_passwordRow = addRow(QStringLiteral("密       码 ："), RzEdit5, true);
    addRow(QStringLiteral("职 责 描 述 ："), RzMemo1, false, &Label6);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label6->setObjectName(QStringLiteral("Label6"));
    // The editor starts in the post layout; prepareAdd and prepareEdit switch it to staff when
    // needed.
    setStaffRows(false);

    addConfirmAndClose(outer, QStringLiteral("保存"), [this] { saveRecord(); }, [this] { closeEditor(); });

    rw::client::roundCorners(this);
}

QString TFrm_add_gw_emp::mode() const
{
    return m_list ? m_list->mode() : QString();
}

// Hiding the staff rows leaves the captions as they are; only showing them swaps in the employee
// and remark captions.
void TFrm_add_gw_emp::setStaffRows(bool staff)
{
    m_accountRow->setVisible(staff);
    m_passwordRow->setVisible(staff);
    if (staff) {
        Label3->setText(QStringLiteral("员       工 ："));
        Label6->setText(QStringLiteral("备       注 ："));
    }
}

void TFrm_add_gw_emp::prepareAdd()
{
    // Without a list window mode() is empty, so the editor treats the record as a post.
    const bool staff = kindOf(mode()) == Kind::Persons;
    setStaffRows(staff);
    RzGroupBox1->setTitle(staff ? QStringLiteral("添加人员") : QStringLiteral("添加岗位"));
    txta->setText(QStringLiteral("add"));
}

void TFrm_add_gw_emp::prepareEdit(const QStringList& row)
{
    // value() gives an empty string for a missing column, so a short row leaves fields blank
    // instead of failing.
    auto cell = [&row](int col) { return row.value(col); };
    // Column order matches the grid: posts are department, post, category, duty, id; staff are
    // account, department, post, name, remark, password, id.
    if (kindOf(mode()) == Kind::Posts) {
        RzGroupBox1->setTitle(QStringLiteral("修改岗位"));
        RzEdit1->setText(cell(0));
        RzEdit2->setText(cell(1));
        RzEdit3->setText(cell(2));
        RzMemo1->setPlainText(cell(3));
        txtid->setText(cell(4));
    } else {
        setStaffRows(true);
        RzGroupBox1->setTitle(QStringLiteral("修改人员"));
        RzEdit1->setText(cell(1));
        RzEdit2->setText(cell(2));
        RzEdit3->setText(cell(3));
        RzEdit4->setText(cell(0));
        RzEdit5->setText(cell(5));
        RzMemo1->setPlainText(cell(4));
        txtid->setText(cell(6));
    }
    txta->setText(QStringLiteral("edit"));
}

void TFrm_add_gw_emp::showEvent(QShowEvent* event)
{
    RoundedDialog::showEvent(event);
    // FormShow runs once per dialog, not on every re-show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_add_gw_emp::FormShow()
{
    // Only adding a person needs a new account number.
    if (kindOf(mode()) != Kind::Persons || Public_s::Trimmed(txta->text()) != QLatin1String("add"))
        return;
    // Reset first: if the call fails, the value stays 0 and the account and password fields keep
    // what they had.
    nextAccount = 0;
    rw::client::Request(this, Tadd_gw_Thread::NextAccount)
        .disabling(this)
        .run([] { nextAccount = Iemp1::Get_userid(); })
        .then([this](int done) {
            // A new person's password starts out equal to the account number.
            if (nextAccount > 0) {
                RzEdit4->setText(QString::number(nextAccount));
                RzEdit5->setText(QString::number(nextAccount));
            }
            emit requestDone(done);
        })
        .start();
}

QString TFrm_add_gw_emp::memoText() const
{
    // Lines end in CR LF, as the stored texts always have.
    QString text = RzMemo1->toPlainText();
    // Example: "a\nb" becomes "a\r\nb" before trimming.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return Public_s::Trimmed(text);
}

void TFrm_add_gw_emp::saveRecord()
{
    const bool posts = kindOf(mode()) == Kind::Posts;
    const QString department = Public_s::Trimmed(RzEdit1->text());
    const QString post = Public_s::Trimmed(RzEdit2->text());
    const QString third = Public_s::Trimmed(RzEdit3->text());
    const QString password = Public_s::Trimmed(RzEdit5->text());
    auto refuse = [](const QString& text, const QString& title, QWidget* field) {
        Messages::info(text, title);
        field->setFocus();
    };
    if (department.isEmpty())
        return refuse(QStringLiteral("部门不能为空！"), kSystem, RzEdit1);
    if (post.isEmpty())
        return refuse(QStringLiteral("岗位不能为空！"), kSystem, RzEdit2);
    if (third.isEmpty())
        return refuse((posts ? QStringLiteral("类别") : QStringLiteral("员工")) + QStringLiteral("不能为空！"), kSystem,
                      RzEdit3);
    // These name checks run after the empty checks, in field order, so focus goes to the first
    // unfit field.
    for (QLineEdit* name : {RzEdit1, RzEdit2, RzEdit3})
        if (!rw::client::isFitName(name->text()))
            return refuse(rw::client::kUnfitName, kSystem, name);
    // Employee names travel inside the judge-assignment texts of projects.
    if (!posts && !rw::isSafeName(third.toStdString()))
        return refuse(QStringLiteral("员工姓名不能包含 = , | 引号或换行！"), kSystem, RzEdit3);
    // A password is required only for staff; posts have no password row.
    if (!posts && password.isEmpty())
        return refuse(QStringLiteral("密码不能为空！"), QStringLiteral("提示"), RzEdit5);
    if (!Public_s::Msg_yes(QStringLiteral("确定要保存吗？"), kSystem))
        return;

    const QString memo = memoText();
    const QString id = Public_s::Trimmed(txtid->text());
    const QString action = Public_s::Trimmed(txta->text());
    // Starts at -1 so that an answer the worker never set reaches saveDone as neither 0 nor 1,
    // which does nothing.
    auto answer = std::make_shared<int>(-1);
    rw::client::Request(this, posts ? Tadd_gw_Thread::SavePost : Tadd_gw_Thread::SaveEmployee)
        .run([=] {
            *answer = posts ? Iemp1::I_add_gw(department, post, third, memo, id, action)
                            : Iemp1::I_add_emp(department, post, third, memo, password, id, action);
        })
        .then([this, answer](int done) {
            saveDone(*answer);
            emit requestDone(done);
        })
        .start();
}

void TFrm_add_gw_emp::saveDone(int answer)
{
    const QString word = kindOf(mode()) == Kind::Posts ? QStringLiteral("岗位") : QStringLiteral("员工");
    // A duplicate name keeps the dialog open so the user can change it.
    if (answer == 0) {
        Messages::info(word + QStringLiteral("已经存在！"), QStringLiteral("提示"));
        return;
    }
    if (answer != 1)
        return;
    if (m_list) {
        if (Public_s::Trimmed(txta->text()) == QLatin1String("edit")) {
            // After an edit the same grid row is selected again; after an add the whole list
            // reloads with no row forced.
            m_list->reloadSelecting(m_list->asg->currentRowNumber());
        } else {
            m_list->refresh();
        }
    }
    // The dialog closes only after a successful save.
    accept();
}

void TFrm_add_gw_emp::closeEditor()
{
    reject();
}
