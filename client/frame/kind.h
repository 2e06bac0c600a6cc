// What an evaluation evaluates: posts (job evaluation) or persons
// (competency assessment).  The libraries, the hidden fields and the
// search statements carry it as the text "1" or "2"; the windows decide
// by this type.
#pragma once

#include <QString>

namespace rw::client {

enum class Kind { Posts = 1, Persons = 2 };

// "2" (blanks around allowed) is persons; anything else posts.
Kind kindOf(const QString& text);
// "1" or "2".
QString kindText(Kind kind);

} // namespace rw::client
