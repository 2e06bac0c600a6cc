// What the search dialogs share: drop-down lists filled from the shared
// database through the staff library's SzCboList, each starting with
// "请选择", each item's id as its data.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QWidget;

namespace rw::client {

// Fills the combo box from a statement (columns id and sname) on a worker,
// with the dialog disabled meanwhile; then runs done with the request mode.
void fillCombo(QWidget* dialog, int requestMode, QComboBox* combo, const QString& sql, std::function<void(int)> done);

// The chosen item's id, trimmed; "0" while "请选择" is chosen.
QString chosenId(const QComboBox* combo);
// The chosen id as a number, for a statement; nothing for "请选择".
std::optional<qlonglong> chosenNumber(const QComboBox* combo);

// Back to the single item "请选择", chosen.
void resetToPleaseChoose(QComboBox* combo);

} // namespace rw::client
