/*
 * Converts Kind to and from its text; only "2", blanks trimmed, means persons.
 */
#include "kind.h"

namespace rw::client {

Kind kindOf(const QString& text)
{
    return text.trimmed() == QLatin1String("2") ? Kind::Persons : Kind::Posts;
}

QString kindText(Kind kind)
{
    return kind == Kind::Persons ? QStringLiteral("2") : QStringLiteral("1");
}

} // namespace rw::client
