// Where the shared database lives.
#pragma once

#include <string>

namespace rw::db {

// RANKWISE_DB when set; otherwise the first line of database/server.url
// beside the running program when that file exists (a server's URL);
// otherwise database/Gw_db.db beside the running program.  The file is
// read once per run.
std::string databaseLocation();
// The same for a program in that directory (with its trailing separator).
std::string databaseLocationFor(const std::string& programDir);

// database/server.url beside the running program.
std::string serverUrlFile();

// The directory of the running program, with a trailing separator.
std::string programDirectory();

} // namespace rw::db
