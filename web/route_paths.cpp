/*
 * Splits a route pattern into segments once, then compares each request path with it segment by
 * segment. It collects the text under each "{id}" and checks that it is canonical. Literal
 * segments must match exactly, so a bad id is reported only for a path that otherwise fits the
 * pattern.
 */
#include "route_paths.h"

#include "input_rules.h"

namespace rw::web {

namespace {

constexpr std::string_view kId = "{id}";

std::vector<std::string_view> segments(std::string_view path)
{
    std::vector<std::string_view> out;
    // A path without a leading slash has no segments and so matches no pattern. A trailing slash
    // adds an empty segment, so "/api/tasks/" has three segments and does not match "/api/tasks".
    if (path.empty() || path.front() != '/')
        return out;
    size_t at = 1;
    for (;;) {
        const size_t slash = path.find('/', at);
        out.push_back(path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
        if (slash == std::string_view::npos)
            return out;
        at = slash + 1;
    }
}

} // namespace

RoutePath::RoutePath(std::string_view pattern) : m_pattern(pattern)
{
    for (const std::string_view segment : segments(pattern))
        m_segments.emplace_back(segment);
}

RoutePath::Match RoutePath::match(std::string_view path, std::vector<std::string>& ids) const
{
    const auto given = segments(path);
    if (given.size() != m_segments.size())
        return Match::No;
    std::vector<std::string> found;
    bool canonical = true;
    for (size_t i = 0; i < given.size(); ++i) {
        if (m_segments[i] == kId) {
            // An empty or non-canonical id is recorded, but a later literal mismatch still wins
            // and answers No.
            canonical = canonical && isCanonicalId(given[i]);
            found.emplace_back(given[i]);
        } else if (given[i] != m_segments[i]) {
            return Match::No;
        }
    }
    if (!canonical)
        return Match::BadId;
    // The caller's ids change only on a full match.
    ids = std::move(found);
    return Match::Yes;
}

} // namespace rw::web
