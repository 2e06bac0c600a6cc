/*
 * Implements the frame's small widgets and the borderless rounded dialog base. ClickLabel turns a
 * left-button release inside its bounds into clicked(). RoundedDialog makes itself frameless and
 * offers helpers that build named rows and buttons, so a form's handlers and tests can find them
 * by object name. Its event overrides keep the rounded mask in step with the size, centre a
 * non-main dialog on its screen when the program shows it, and let a left press anywhere move the
 * window.
 */
#include "widgets.h"

#include "look.h"
#include "text_limits.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QPainterPath>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace rw::client {

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Checking the release point against rect() means that a press followed by dragging off the
    // label and releasing emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

QLineEdit* hiddenField(QWidget* window, const char* name)
{
    auto* field = new QLineEdit(window);
    field->setObjectName(QString::fromLatin1(name));
    // The field is hidden but parented, so it is deleted with the window and can still be found by
    // its object name.
    field->hide();
    return field;
}

void roundCorners(QWidget* window, int ellipse)
{
    QPainterPath path;
    // Qt takes radii, so the ellipse size is halved: the default 20 gives 10-pixel radii. The mask
    // is built from the current rect, so it must be rebuilt whenever the size changes.
    path.addRoundedRect(QRectF(window->rect()), ellipse / 2.0, ellipse / 2.0);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

RoundedDialog::RoundedDialog(QWidget* parent, bool mainWindow) : QDialog(parent), m_mainWindow(mainWindow)
{
    // Both kinds lose the system frame, which is why this class masks the corners and moves the
    // window itself.
    setWindowFlags((mainWindow ? Qt::Window : Qt::Dialog) | Qt::FramelessWindowHint);
}

void RoundedDialog::useDialogLook()
{
    setModal(true);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, look::kDialogBackground);
    setPalette(colours);
    setFont(look::songti(12));
}

QHBoxLayout* RoundedDialog::buttonRow()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    return row;
}

QGroupBox* RoundedDialog::addEditorGroup(QBoxLayout* outer, const QString& title, int stretch)
{
    auto* group = new QGroupBox(title, this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    outer->addWidget(group, stretch);
    return group;
}

QLineEdit* RoundedDialog::addNameRow(QWidget* group, QBoxLayout* rows, const QString& caption)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, group));
    auto* name = new QLineEdit(group);
    name->setObjectName(QStringLiteral("RzEdit1"));
    limitToName(name);
    row->addWidget(name, 1);
    rows->addLayout(row);
    return name;
}

void RoundedDialog::addConfirmAndClose(QBoxLayout* outer, const QString& caption, std::function<void()> confirm,
                                       std::function<void()> close)
{
    QHBoxLayout* row = buttonRow();
    connect(addButton(row, "RzGlyphStatus3", caption), &QToolButton::clicked, this, std::move(confirm));
    connect(addButton(row, "RzGlyphStatus1", QStringLiteral("关闭")), &QToolButton::clicked, this, std::move(close));
    outer->addLayout(row);
}

QToolButton* RoundedDialog::addButton(QHBoxLayout* row, const char* name, const QString& caption)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(72, 26);
    row->addWidget(button);
    return button;
}

QWidget* RoundedDialog::addFormRow(QWidget* parent, QBoxLayout* rows, const QString& caption, QWidget* field,
                                   bool required, QLabel** labelOut, int labelWidth)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, row);
    label->setFixedWidth(labelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(label);
    // The field is reparented into the row widget, so a field created without a parent becomes
    // owned by the row, and hiding the row hides caption, field and mark together.
    field->setParent(row);
    line->addWidget(field, 1);
    auto* mark = new QLabel(required ? QStringLiteral("(*)") : QString(), row);
    mark->setStyleSheet(QStringLiteral("color: red;"));
    mark->setFixedWidth(24);
    line->addWidget(mark);
    rows->addWidget(row);
    if (labelOut)
        *labelOut = label;
    return row;
}

void RoundedDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Dialogs open in the middle of the screen, whatever the size of the
    // window that opened them.
    if (!m_mainWindow && !event->spontaneous()) {
        const QScreen* where = parentWidget() ? parentWidget()->screen() : screen();
        if (where)
            move(where->availableGeometry().center() - rect().center());
    }
}

void RoundedDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Without this the mask would keep the old size and clip or leave square corners after any
    // resize, including the first one from setFixedSize.
    roundCorners(this);
}

void RoundedDialog::mousePressEvent(QMouseEvent* event)
{
    // The window system moves the window, as a caption drag would.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}

} // namespace rw::client
