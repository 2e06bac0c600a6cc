#include "db/present_ids.h"

#include <algorithm>
#include <string>

namespace rw::db {

std::string idListParameters()
{
    std::string list = "(?";
    for (size_t i = 1; i < kIdsPerStatement; ++i)
        list += ", ?";
    return list + ")";
}

void bindIdChunk(Statement& statement, int first, const std::vector<std::int64_t>& ids, size_t start)
{
    for (size_t i = 0; i < kIdsPerStatement; ++i)
        statement.bind(first + static_cast<int>(i), ids[std::min(start + i, ids.size() - 1)]);
}

std::set<std::int64_t> presentIds(Connection& db, const char* table, const std::vector<std::int64_t>& ids)
{
    std::set<std::int64_t> found;
    if (ids.empty())
        return found;
    const std::string sql = std::string("SELECT id FROM ") + table + " WHERE id IN " + idListParameters();
    for (size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
        auto query = db.prepare(sql);
        bindIdChunk(*query, 1, ids, start);
        while (query->step())
            found.insert(query->integer(0));
    }
    return found;
}

} // namespace rw::db
