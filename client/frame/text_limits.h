// Editors hold a user to what the libraries store: names up to 255
// characters, long texts up to 32,767, so the limit shows while typing
// rather than as a failed save.
#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace rw::client {

// Whether a name passes the libraries' one rule for names (not blank, no
// control characters or line breaks); an editor that finds one that does
// not says kUnfitName before it asks anything.
bool isFitName(const QString& name);
inline const QString kUnfitName = QStringLiteral("名称不能为空或包含控制字符！");

void limitToName(QLineEdit* edit);
// Digits only, at most this many: typed, pasted or set, nothing else stays.
void digitsOnly(QLineEdit* edit, int digits);
void limitToLongText(QPlainTextEdit* edit);

} // namespace rw::client
