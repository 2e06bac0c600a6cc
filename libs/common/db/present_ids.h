// Which of many ids a table holds, asked a few hundred at a time instead of
// one statement per id: a bulk save checks what it refers to in a handful
// of exchanges.
#pragma once

#include "db/driver.h"

#include <cstdint>
#include <set>
#include <vector>

namespace rw::db {

// `table` is one of the program's own table names, never user input.
std::set<std::int64_t> presentIds(Connection& db, const char* table, const std::vector<std::int64_t>& ids);

} // namespace rw::db
