// Statements about many ids at once: a bulk save checks what it refers to,
// or removes what it replaces, in a handful of exchanges instead of one
// statement per id.
#pragma once

#include "db/driver.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace rw::db {

// A list of ids in the parts a statement takes them: all of them as one
// array value where the engine has arrays, else a few hundred at a time as
// "IN (?, ?, ...)", one statement text for every part, a short last part
// repeating its last id.
class IdList {
public:
    static constexpr size_t kIdsPerPart = 256;

    IdList(const Connection& db, std::vector<std::int64_t> ids);

    // What follows the column in the condition "the column is one of them".
    const std::string& condition() const { return m_condition; }
    // Whether the condition takes one parameter (all ids as one array), or
    // kIdsPerPart of them.
    bool asArray() const { return m_asArray; }
    size_t parts() const;
    // Binds part `part` at parameter `first`.
    void bind(Statement& statement, int first, size_t part) const;

private:
    bool m_asArray;
    std::vector<std::int64_t> m_ids;
    std::string m_condition;
};

// `table` is one of the program's own table names, never user input.
std::set<std::int64_t> presentIds(Connection& db, const char* table, const std::vector<std::int64_t>& ids);

} // namespace rw::db
