// The server driver: a PostgreSQL database named by a postgresql:// URL.
#pragma once

#include "db/driver.h"

#include <memory>
#include <string>

namespace rw::db {

std::unique_ptr<Connection> openPostgres(const std::string& url);

} // namespace rw::db
