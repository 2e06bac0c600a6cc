#include "text_limits.h"

#include "util/text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextCursor>

namespace rw::client {

// Qt counts UTF-16 units; a character beyond the first plane takes two, so
// these limits never let through more characters than the libraries take.
void limitToName(QLineEdit* edit)
{
    edit->setMaxLength(static_cast<int>(rw::kMaxNameLength));
}

bool isFitName(const QString& name)
{
    return rw::cleanName(name.toStdString()).has_value();
}

void digitsOnly(QLineEdit* edit, int digits)
{
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), edit));
    edit->setMaxLength(digits);
}

void limitToLongText(QPlainTextEdit* edit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const int limit = static_cast<int>(rw::kMaxTextLength);
        const QString text = edit->toPlainText();
        if (text.size() <= limit)
            return;
        // Cut what was typed or pasted beyond the limit, keeping the caret.
        const int caret = qMin(edit->textCursor().position(), limit);
        edit->setPlainText(text.left(limit));
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(caret);
        edit->setTextCursor(cursor);
    });
}

} // namespace rw::client
