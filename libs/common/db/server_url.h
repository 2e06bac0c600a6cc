// Server URLs (postgresql://user:password@host:port/dbname?options) as the
// tools handle them.
#pragma once

#include <string>

namespace rw::db {

// The same URL naming another database on the same server.
std::string withDatabaseName(const std::string& url, const std::string& name);

// The URL as it may be shown or logged: any password replaced by "***".
std::string withoutPassword(const std::string& url);

} // namespace rw::db
