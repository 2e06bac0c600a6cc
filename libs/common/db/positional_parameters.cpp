/*
 * Rewrites each "?" placeholder as a numbered $n parameter and tells queries from changes,
 * scanning left to right. Quoted text, quoted names and comments are skipped as whole runs, so a
 * "?" or keyword inside them is left alone.
 */
#include "db/positional_parameters.h"

#include <cctype>

namespace rw::db {

namespace {

// The index just past a quoted run that starts at `at` with `quote`; a
// doubled quote stays inside.
size_t pastQuoted(std::string_view sql, size_t at, char quote)
{
    for (size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != quote)
            continue;
        // A doubled quote, as in 'it''s', stands for one quote inside the run, so both are
        // skipped.
        if (i + 1 < sql.size() && sql[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    // An unclosed quote runs to the end of the text.
    return sql.size();
}

size_t pastComment(std::string_view sql, size_t at)
{
    if (sql.compare(at, 2, "--") == 0) {
        const size_t end = sql.find('\n', at);
        return end == std::string_view::npos ? sql.size() : end + 1;
    }
    // An unclosed block comment also runs to the end of the text.
    const size_t end = sql.find("*/", at + 2);
    return end == std::string_view::npos ? sql.size() : end + 2;
}

bool opensComment(std::string_view sql, size_t at)
{
    return sql.compare(at, 2, "--") == 0 || sql.compare(at, 2, "/*") == 0;
}

} // namespace

NumberedStatement numberParameters(std::string_view sql)
{
    NumberedStatement out;
    out.text.reserve(sql.size() + 8);
    for (size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        size_t next = i + 1;
        if (c == '\'' || c == '"')
            next = pastQuoted(sql, i, c);
        else if (opensComment(sql, i))
            next = pastComment(sql, i);
        // When next is i + 1, the character opened no quoted run or comment. For example, "a = ?
        // AND b = '?'" becomes "a = $1 AND b = '?'".
        if (c == '?' && next == i + 1) {
            out.text += '$';
            out.text += std::to_string(++out.parameters);
        } else {
            out.text.append(sql.substr(i, next - i));
        }
        i = next;
    }
    return out;
}

bool startsAsQuery(std::string_view sql)
{
    size_t i = 0;
    while (i < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')
            ++i;
        else if (opensComment(sql, i))
            i = pastComment(sql, i);
        else
            break;
    }
    std::string word;
    // Only letters are gathered, so "SELECT*" still yields "select".
    for (; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i])));
    return word == "select" || word == "with";
}

} // namespace rw::db
