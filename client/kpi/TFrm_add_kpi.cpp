/*
 * Implements the editor of one indicator level. The constructor builds a fixed-size form of seven
 * captioned rows with digits-only number fields and three hidden fields. The list window then
 * calls prepareAdd or prepareEdit, which set the kind and action; for the persons kind they show
 * the summary row and shift the columns read from a grid row. saveIndicator validates field by
 * field, asks for confirmation and runs the library save on a worker; saveDone reacts to the
 * answer by warning, refreshing or reselecting in the list, and closing.
 */
#include "TFrm_add_kpi.h"

#include "Ikpi.h"
#include "Public_s.h"
#include "TFrm_kpi.h"
#include "grid.h"
#include "kind.h"
#include "messages.h"
#include "request.h"
#include "text_limits.h"
#include "widgets.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

using rw::client::Messages;

namespace {
const QString kSystem = QStringLiteral("系统提示");
// Levels and point values of up to six digits.
constexpr int kDigits = 6;
} // namespace

TFrm_add_kpi::TFrm_add_kpi(TFrm_kpi* list) : RoundedDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("Frm_add_kpi"));
    useDialogLook();
    setFixedSize(520, 500);

    txtlb = rw::client::hiddenField(this, "txtlb");
    txta = rw::client::hiddenField(this, "txta");
    txtid = rw::client::hiddenField(this, "txtid");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 14);
    RzGroupBox1 = addEditorGroup(outer, QStringLiteral("添加"), 1);
    auto* rows = new QVBoxLayout(RzGroupBox1);
    rows->setSpacing(6);
    // Editors are created without a parent; addFormRow reparents each into its row widget.
    auto line = [](const char* name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    auto box = [](const char* name) {
        auto* memo = new QPlainTextEdit;
        memo->setObjectName(QString::fromLatin1(name));
        rw::client::limitToLongText(memo);
        return memo;
    };
    RzEdit1 = line("RzEdit1");
    RzEdit2 = line("RzEdit2");
    rw::client::limitToName(RzEdit1);
    rw::client::limitToName(RzEdit2);
    RzMemo2 = box("RzMemo2");
    RzMemo2->setFixedHeight(70);
    RzEdit3 = line("RzEdit3");
    // The user cannot change the weight; prepareEdit overwrites the starting 100 with the row's
    // value.
    RzEdit3->setText(QStringLiteral("100"));
    RzEdit3->setReadOnly(true);
    RzEdit3->setStyleSheet(QStringLiteral("background: #F0F0F0;"));
    RzEdit4 = line("RzEdit4");
    RzEdit5 = line("RzEdit5");
    for (QLineEdit* number : {RzEdit3, RzEdit4, RzEdit5})
        rw::client::digitsOnly(number, kDigits);
    RzMemo1 = box("RzMemo1");

    addFormRow(RzGroupBox1, rows, QStringLiteral("评 估  纬 度 ："), RzEdit1, true);
    addFormRow(RzGroupBox1, rows, QStringLiteral("评 估  要 素 ："), RzEdit2, true);
    // Kept so the whole summary row, caption and red mark included, can be hidden outside the
    // persons kind.
    m_summaryRow = addFormRow(RzGroupBox1, rows, QStringLiteral("要 素  概 述 ："), RzMemo2, true);
    addFormRow(RzGroupBox1, rows, QStringLiteral("权        重 ："), RzEdit3, true);
    addFormRow(RzGroupBox1, rows, QStringLiteral("级        别 ："), RzEdit4, true);
    QWidget* definitionRow = addFormRow(RzGroupBox1, rows, QStringLiteral("分级定义说明 ："), RzMemo1, true);
    // Only the definition row stretches, so extra group height goes to the definition box.
    rows->setStretchFactor(definitionRow, 1);
    addFormRow(RzGroupBox1, rows, QStringLiteral("点       值 ："), RzEdit5, true);

    addConfirmAndClose(outer, QStringLiteral("保存"), [this] { saveIndicator(); }, [this] { closeEditor(); });

    rw::client::roundCorners(this);
}

bool TFrm_add_kpi::competency() const
{
    // Reads the hidden kind field, so the answer is right only after prepareAdd or prepareEdit has
    // copied the kind from the list window.
    return kindOf(txtlb->text()) == Kind::Persons;
}

void TFrm_add_kpi::prepareAdd()
{
    txtlb->setText(m_list ? m_list->kind() : QString());
    txta->setText(QStringLiteral("add"));
    m_summaryRow->setVisible(competency());
}

void TFrm_add_kpi::prepareEdit(const QStringList& row)
{
    // value() answers an empty string past the end, so a short row leaves fields blank instead of
    // failing.
    auto cell = [&row](int col) { return row.value(col); };
    txtlb->setText(m_list ? m_list->kind() : QString());
    txta->setText(QStringLiteral("edit"));
    m_summaryRow->setVisible(competency());
    RzEdit1->setText(cell(0));
    RzEdit2->setText(cell(1));
    // The row follows the grid: dimension, element, [summary], weight, level, definition, points,
    // id. With the summary at column 2 every later column moves by one; the id, for example, is
    // read from 7 instead of 6.
    const int shift = competency() ? 1 : 0;
    if (competency())
        RzMemo2->setPlainText(cell(2));
    RzEdit3->setText(cell(2 + shift));
    RzEdit4->setText(cell(3 + shift));
    RzMemo1->setPlainText(cell(4 + shift));
    RzEdit5->setText(cell(5 + shift));
    txtid->setText(cell(6 + shift));
}

QString TFrm_add_kpi::joinedLines(const QPlainTextEdit* box)
{
    QString joined;
    // Line breaks are dropped rather than kept, so the text sent is a single line.
    for (const QString& line : box->toPlainText().split(QLatin1Char('\n')))
        joined += Public_s::Trimmed(line);
    return joined;
}

void TFrm_add_kpi::saveIndicator()
{
    const QString dimension = Public_s::Trimmed(RzEdit1->text());
    const QString element = Public_s::Trimmed(RzEdit2->text());
    const QString weight = Public_s::Trimmed(RzEdit3->text());
    const QString level = Public_s::Trimmed(RzEdit4->text());
    const QString points = Public_s::Trimmed(RzEdit5->text());
    const bool secondKind = competency();
    auto refuse = [](const QString& text, QWidget* field) {
        Messages::info(text, kSystem);
        field->setFocus();
    };
    // Checks run in field order and stop at the first failure, which is reported and focused;
    // emptiness is tested before the name rule, so a blank dimension gets its own message.
    if (dimension.isEmpty())
        return refuse(QStringLiteral("评估纬度不能为空！"), RzEdit1);
    if (element.isEmpty())
        return refuse(QStringLiteral("评估要素不能为空！"), RzEdit2);
    for (QLineEdit* name : {RzEdit1, RzEdit2})
        if (!rw::client::isFitName(name->text()))
            return refuse(rw::client::kUnfitName, name);
    // The summary is required only for the persons kind, where its row is visible.
    if (secondKind && Public_s::Trimmed(RzMemo2->toPlainText()).isEmpty())
        return refuse(QStringLiteral("要素概述不能为空！"), RzMemo2);
    if (weight.isEmpty())
        return refuse(QStringLiteral("权重不能为空！"), RzEdit3);
    if (level.isEmpty())
        return refuse(QStringLiteral("级别不能为空！"), RzEdit4);
    if (Public_s::Trimmed(RzMemo1->toPlainText()).isEmpty())
        return refuse(QStringLiteral("分级定义说明不能为空！"), RzMemo1);
    if (points.isEmpty())
        return refuse(QStringLiteral("点值不能为空！"), RzEdit5);
    // Nothing is sent unless the user confirms; a refusal leaves the form as it was.
    if (!Public_s::Msg_yes(QStringLiteral("确定要保存吗？"), kSystem))
        return;

    // Every value is copied into a local before the run, because the worker must not read widgets.
    const QString definition = joinedLines(RzMemo1);
    const QString summary = secondKind ? Public_s::Trimmed(joinedLines(RzMemo2)) : QString();
    const QString id = Public_s::Trimmed(txtid->text());
    const QString action = Public_s::Trimmed(txta->text());
    const QString which = Public_s::Trimmed(txtlb->text());
    // The dialog waits for its save: a second click cannot save twice.
    auto answer = std::make_shared<int>(-1);
    // answer is shared by the worker and the completion. If the run is abandoned or fails, -1
    // stays, and saveDone treats it like any answer other than 0 and 1: nothing happens and the
    // dialog stays open.
    rw::client::Request(this, Tadd_kpi_Thread::Save)
        .disabling(this)
        .run([=] {
            *answer = Ikpi::I_add_kpi(dimension, element, weight, level, definition, points, id, action, which, summary);
        })
        .then([this, answer](int done) {
            // saveDone runs before requestDone is emitted, so by the signal the list's reload has
            // already been started.
            saveDone(*answer);
            emit requestDone(done);
        })
        .start();
}

void TFrm_add_kpi::saveDone(int answer)
{
    // 0 means the level already exists: the dialog stays open so the user can change it.
    if (answer == 0) {
        Messages::info(QStringLiteral("级别已经存在！"), QStringLiteral("提示"));
        return;
    }
    if (answer != 1)
        return;
    if (m_list) {
        // An edit reloads and reselects the edited id; an add refreshes without a selection,
        // because prepareAdd sets no id.
        if (Public_s::Trimmed(txta->text()) == QLatin1String("edit")) {
            m_list->reloadSelecting(Public_s::Trimmed(txtid->text()));
        } else {
            m_list->refresh();
        }
    }
    // The list window sets WA_DeleteOnClose, so closing here also frees the editor.
    accept();
}

void TFrm_add_kpi::closeEditor()
{
    reject();
}
