#include "db/driver.h"
#include "db/postgres_driver.h"
#include "db/schema.h"
#include "db/data_files.h"
#include "db/sqlcipher_driver.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace rw::db {

bool isServerLocation(const std::string& location)
{
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

namespace {

std::unique_ptr<Connection> openServer(const std::string& url)
{
    auto connection = openPostgres(url);
    ensureSchema(*connection);
    return connection;
}

} // namespace

std::unique_ptr<Connection> openDatabase(const std::string& location)
{
    if (isServerLocation(location))
        return openServer(location);
    const std::filesystem::path path(location);
    // The file is made before the engine opens it, with the rights of its
    // folder; the engine gives its journal files the same.
    if (path.has_parent_path())
        makeFolders(path.parent_path().string());
    createFile(location);
    // Two programs (or two libraries of one) opening a new file at once may
    // find it locked while the other turns on its journal or creates the
    // tables (the busy timeout does not cover those steps), or, while the
    // file is still empty, each derive the key from a salt of its own, so
    // that the one who writes second reads the other's first page as
    // foreign.  Such opens are tried again once the other has finished;
    // a file that held data before is never taken for new.
    std::error_code ignored;
    const bool fresh = !std::filesystem::exists(path, ignored) || std::filesystem::file_size(path, ignored) == 0;
    for (int attempt = 1;; ++attempt) {
        try {
            auto connection = openSqlcipher(location, kDatabaseKey);
            ensureSchema(*connection);
            return connection;
        } catch (const Error& error) {
            const std::string_view why = error.what();
            const bool busy = why.find("locked") != std::string_view::npos;
            const bool raced = fresh && why.find("not a database") != std::string_view::npos;
            if (attempt >= 100 || !(busy || raced))
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + 10 * (attempt % 5)));
        }
    }
}

} // namespace rw::db
