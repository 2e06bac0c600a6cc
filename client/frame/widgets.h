// Small widgets of the frame: clickable pictures and panels, and the
// borderless rounded window that dialogs are made of.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QToolButton;

namespace rw::client {

// A picture or caption that acts on a click (hand cursor).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Borderless, with corners rounded by 20 x 20 ellipses; pressing the mouse
// anywhere on it (outside its controls) moves it.
class RoundedDialog : public QDialog {
    Q_OBJECT
public:
    explicit RoundedDialog(QWidget* parent = nullptr, bool mainWindow = false);

protected:
    // The look the dialogs share: light grey, "宋体" at 12 pixels.
    void useDialogLook();
    // A row for the text buttons at the bottom right, and one button in it.
    QHBoxLayout* buttonRow();
    QToolButton* addButton(QHBoxLayout* row, const char* name, const QString& caption);
    // A form row: the caption right-aligned in a column of labelWidth, the
    // field, and a red "(*)" for a required field.  Answers the row.
    QWidget* addFormRow(QWidget* parent, QBoxLayout* rows, const QString& caption, QWidget* field, bool required,
                        QLabel** label = nullptr, int labelWidth = 100);
    // An editor's body: the group "RzGroupBox1" under this title, added to
    // the outer layout with the given stretch.
    QGroupBox* addEditorGroup(QBoxLayout* outer, const QString& title, int stretch = 0);
    // The name row at the top of an editor: its caption and "RzEdit1",
    // held to the name rule.
    QLineEdit* addNameRow(QWidget* group, QBoxLayout* rows, const QString& caption);
    // The bottom row: the confirming "RzGlyphStatus3" under its caption and
    // "关闭" ("RzGlyphStatus1"), added to the outer layout.
    void addConfirmAndClose(QBoxLayout* outer, const QString& caption, std::function<void()> confirm,
                            std::function<void()> close);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_mainWindow;
};

// A hidden text field of the window, named: where the opener writes the
// window's variant or the record it edits.
QLineEdit* hiddenField(QWidget* window, const char* name);

// Sets a rounded window region on any window.
void roundCorners(QWidget* window, int ellipse = 20);

} // namespace rw::client
