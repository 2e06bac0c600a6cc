#include "db/present_ids.h"

#include <algorithm>
#include <string>

namespace rw::db {

namespace {

// One statement text for every chunk: a short last chunk repeats its last id.
constexpr size_t kIdsPerStatement = 256;

} // namespace

std::set<std::int64_t> presentIds(Connection& db, const char* table, const std::vector<std::int64_t>& ids)
{
    std::set<std::int64_t> found;
    if (ids.empty())
        return found;
    std::string sql = std::string("SELECT id FROM ") + table + " WHERE id IN (?";
    for (size_t i = 1; i < kIdsPerStatement; ++i)
        sql += ", ?";
    sql += ")";
    for (size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
        auto query = db.prepare(sql);
        for (size_t i = 0; i < kIdsPerStatement; ++i)
            query->bind(static_cast<int>(i + 1), ids[std::min(start + i, ids.size() - 1)]);
        while (query->step())
            found.insert(query->integer(0));
    }
    return found;
}

} // namespace rw::db
