// The judge assignment list of a project: one entry per evaluated object,
// "object id=0" or "object id=name|judge id|weight,...".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rw::prj {

using Id = std::int64_t;

struct Judge {
    Id id = 0;
    std::int64_t weight = 0;
};

struct Assignment {
    Id object = 0;
    std::vector<Judge> judges; // in the order given
};

// The list as the editor sends it; nothing when an entry is malformed (a
// missing or extra part, an id or weight that is no whole number, quotes
// or line breaks), an object or a judge of one object appears twice, a
// weight lies outside 0-100, or an object's weights do not total 100.
std::optional<std::vector<Assignment>> parseAssignments(const std::vector<std::string>& entries);

} // namespace rw::prj
