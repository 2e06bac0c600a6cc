// Which of many ids a table holds, asked a few hundred at a time instead of
// one statement per id: a bulk save checks what it refers to in a handful
// of exchanges.
#pragma once

#include "db/driver.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace rw::db {

// Ids go to a statement this many at a time, as "IN (?, ?, ...)": one
// statement text for every chunk, a short last chunk repeating its last id.
inline constexpr size_t kIdsPerStatement = 256;
std::string idListParameters();
// Binds chunk `start` of `ids` from parameter `first` on.
void bindIdChunk(Statement& statement, int first, const std::vector<std::int64_t>& ids, size_t start);

// `table` is one of the program's own table names, never user input.
std::set<std::int64_t> presentIds(Connection& db, const char* table, const std::vector<std::int64_t>& ids);

} // namespace rw::db
