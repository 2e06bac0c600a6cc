/*
 * Builds the frame shared by the search dialogs: a fixed-size modal dialog with a hidden kind
 * field, a two-column grid that subclasses append captioned rows to, and a 查询/关闭 button row. A
 * subclass adds its rows in its constructor and implements search(), which passes its worker step
 * and its fill step to runQuery; the completion fills the list window, re-emits the mode and
 * accepts the dialog.
 */
#include "search_dialog.h"

#include "Public_s.h"
#include "combo_fill.h"
#include "request.h"
#include "text_limits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace rw::client {

SearchDialog::SearchDialog(QWidget* list, const QString& objectName, int height) : RoundedDialog(list)
{
    setObjectName(objectName);
    useDialogLook();
    setFixedSize(360, height);
    Edit1 = hiddenField(this, "Edit1");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 22, 24, 14);
    m_fields = new QGridLayout;
    m_fields->setVerticalSpacing(12);
    m_fields->setColumnStretch(1, 1);
    outer->addLayout(m_fields);
    outer->addStretch(1);

    addConfirmAndClose(outer, QStringLiteral("查询"), [this] { search(); }, [this] { closeDialog(); });
    roundCorners(this);
}

QString SearchDialog::kind() const
{
    return Public_s::Trimmed(Edit1->text());
}

QLineEdit* SearchDialog::addNameField(const QString& caption)
{
    // Each call takes the next free grid row, so rows appear in the order the subclass adds them:
    // caption in column 0, field in the stretched column 1.
    const int row = m_fields->rowCount();
    m_fields->addWidget(new QLabel(caption, this), row, 0);
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("RzEdit1"));
    limitToName(field);
    m_fields->addWidget(field, row, 1);
    return field;
}

QComboBox* SearchDialog::addChoice(const QString& caption, const char* name, QLabel** label)
{
    const int row = m_fields->rowCount();
    auto* captionLabel = new QLabel(caption, this);
    m_fields->addWidget(captionLabel, row, 0);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    resetToPleaseChoose(combo);
    m_fields->addWidget(combo, row, 1);
    if (label)
        *label = captionLabel;
    return combo;
}

void SearchDialog::runQuery(int mode, std::function<void()> work, std::function<void()> fill)
{
    // Disabling the dialog keeps a second 查询 click from starting another query while one runs. The
    // completion runs on the user-interface thread, and only while this dialog exists, so fill may
    // touch widgets.
    Request(this, mode)
        .disabling(this)
        .run(std::move(work))
        .then([this, fill = std::move(fill)](int done) {
            fill();
            emit requestDone(done);
            // This comes after fill and the signal, so the dialog closes only once the list has
            // been given its results.
            accept();
        })
        .start();
}

void SearchDialog::closeDialog()
{
    reject();
}

} // namespace rw::client
