/*
 * Looks up request headers by lower-case name; names match because the connection lowers each name
 * it stores.
 */
#include "http_message.h"

namespace rw::web {

std::string Request::header(std::string_view lowerCaseName) const
{
    std::string out;
    bool first = true;
    for (const auto& [name, value] : headers) {
        if (name != lowerCaseName)
            continue;
        // Two "accept" entries, "a" and "b", give "a, b".
        out += (first ? "" : ", ") + value;
        first = false;
    }
    return out;
}

bool Request::hasHeader(std::string_view lowerCaseName) const
{
    for (const auto& entry : headers)
        if (entry.first == lowerCaseName)
            return true;
    return false;
}

} // namespace rw::web
