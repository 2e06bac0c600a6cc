#include "db/present_ids.h"

#include <algorithm>
#include <string>

namespace rw::db {

IdList::IdList(const Connection& db, std::vector<std::int64_t> ids)
    : m_asArray(db.takesIdArrays()), m_ids(std::move(ids))
{
    if (m_asArray) {
        m_condition = " = ANY(CAST(? AS bigint[]))";
        return;
    }
    m_condition = " IN (?";
    for (size_t i = 1; i < kIdsPerPart; ++i)
        m_condition += ", ?";
    m_condition += ")";
}

size_t IdList::parts() const
{
    if (m_ids.empty())
        return 0;
    return m_asArray ? 1 : (m_ids.size() + kIdsPerPart - 1) / kIdsPerPart;
}

void IdList::bind(Statement& statement, int first, size_t part) const
{
    if (m_asArray) {
        std::string array = "{";
        for (const std::int64_t id : m_ids)
            array += (array.size() > 1 ? "," : "") + std::to_string(id);
        statement.bind(first, array + "}");
        return;
    }
    const size_t start = part * kIdsPerPart;
    for (size_t i = 0; i < kIdsPerPart; ++i)
        statement.bind(first + static_cast<int>(i), m_ids[std::min(start + i, m_ids.size() - 1)]);
}

std::set<std::int64_t> presentIds(Connection& db, const char* table, const std::vector<std::int64_t>& ids)
{
    std::set<std::int64_t> found;
    const IdList list(db, ids);
    const std::string sql = std::string("SELECT id FROM ") + table + " WHERE id" + list.condition();
    for (size_t part = 0; part < list.parts(); ++part) {
        auto query = db.prepare(sql);
        list.bind(*query, 1, part);
        while (query->step())
            found.insert(query->integer(0));
    }
    return found;
}

} // namespace rw::db
