// Statements are written with "?" for every bound value; the server engine
// numbers its parameters ($1, $2, ...).
#pragma once

#include <string>
#include <string_view>

namespace rw::db {

struct NumberedStatement {
    std::string text;
    int parameters = 0;
};

// Replaces each "?" outside quoted text, quoted names and comments by $n.
NumberedStatement numberParameters(std::string_view sql);

// True when the statement starts with SELECT or WITH (after blanks,
// comments and opening brackets): a query, not a change.
bool startsAsQuery(std::string_view sql);

} // namespace rw::db
