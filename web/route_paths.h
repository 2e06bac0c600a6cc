// Paths of the route table: literal segments, and "{id}" for an id taken
// from the path, which must be spelt canonically.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rw::web {

class RoutePath {
public:
    explicit RoutePath(std::string_view pattern);

    enum class Match { No, Yes, BadId };
    const std::string& pattern() const { return m_pattern; }
    // Whether the path is this one; its ids in `ids` when it is.
    Match match(std::string_view path, std::vector<std::string>& ids) const;

private:
    std::string m_pattern;
    std::vector<std::string> m_segments; // "{id}" where an id goes
};

} // namespace rw::web
