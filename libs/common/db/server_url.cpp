#include "db/server_url.h"

namespace rw::db {

namespace {

// Where the part after "scheme://" begins, or npos.
size_t authorityStart(const std::string& url)
{
    const size_t scheme = url.find("://");
    return scheme == std::string::npos ? std::string::npos : scheme + 3;
}

} // namespace

std::string withDatabaseName(const std::string& url, const std::string& name)
{
    const size_t authority = authorityStart(url);
    if (authority == std::string::npos)
        return url;
    const size_t query = url.find('?', authority);
    const size_t slash = url.find('/', authority);
    const size_t end = slash != std::string::npos && slash < query ? slash : query;
    const std::string head = url.substr(0, end);
    return head + "/" + name + (query == std::string::npos ? "" : url.substr(query));
}

std::string withoutPassword(const std::string& url)
{
    std::string shown = url;
    const size_t authority = authorityStart(shown);
    if (authority != std::string::npos) {
        const size_t end = shown.find_first_of("/?", authority);
        const size_t at = shown.rfind('@', end == std::string::npos ? shown.size() : end);
        if (at != std::string::npos && at >= authority) {
            const size_t colon = shown.find(':', authority);
            if (colon != std::string::npos && colon < at)
                shown.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // A password given as an option.
    for (size_t at = shown.find("password="); at != std::string::npos; at = shown.find("password=", at + 1)) {
        const size_t start = at + 9;
        const size_t stop = shown.find('&', start);
        shown.replace(start, (stop == std::string::npos ? shown.size() : stop) - start, "***");
    }
    return shown;
}

} // namespace rw::db
