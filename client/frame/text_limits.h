// Editors hold a user to what the libraries store: names up to 255
// characters, long texts up to 32,767, so the limit shows while typing
// rather than as a failed save.
#pragma once

class QLineEdit;
class QPlainTextEdit;

namespace rw::client {

void limitToName(QLineEdit* edit);
// Digits only, at most this many: typed, pasted or set, nothing else stays.
void digitsOnly(QLineEdit* edit, int digits);
void limitToLongText(QPlainTextEdit* edit);

} // namespace rw::client
