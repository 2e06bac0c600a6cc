#pragma once

#include "db/driver.h"

namespace rw::db {

// The key every Rankwise program opens the shared database with.
inline constexpr std::string_view kDatabaseKey = "quartzo20473916";

// Opens (creating when absent) an SQLCipher file with the given key; throws
// Error when the file cannot be opened or the key does not fit.
std::unique_ptr<Connection> openSqlcipher(const std::string& path, std::string_view key);

} // namespace rw::db
