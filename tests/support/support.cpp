/*
 * Gives each test a database of its own, plus helpers that act on a database directly.
 * FreshDatabase makes a temporary directory with a random suffix. When RW_TEST_SERVER_FILE names a
 * file whose first line is a server URL, it also creates a PostgreSQL database with the same
 * suffix. It then points RANKWISE_DB at that location. Its destructor unsets the variable, removes
 * the directory and drops the server database. refuseInserts and allowInserts add and remove a
 * trigger named refuse, in PostgreSQL or SQLite syntax as the location requires.
 */
#include "fresh_database.h"
#include "library.h"

#include "db/driver.h"
#include "db/postgres_driver.h"
#include "db/server_url.h"

#include <cstdlib>
#include <fstream>
#include <random>

namespace rwtest {

std::string appDirectory()
{
    // An empty RW_APP_DIR counts as unset and falls back to the build-time default.
    if (const char* dir = std::getenv("RW_APP_DIR"); dir && *dir)
        return dir;
    return RW_APP_DIR_DEFAULT;
}

namespace {

// The URL of the server's maintenance database, or empty.
std::string serverUrl()
{
    const char* file = std::getenv("RW_TEST_SERVER_FILE");
    if (!file || !*file)
        return {};
    std::ifstream in(file);
    std::string url;
    std::getline(in, url);
    // A missing file also ends here, because getline leaves url empty. The test then fails instead
    // of quietly running without a server.
    if (url.empty())
        throw std::runtime_error(std::string("no server URL in ") + file);
    return url;
}

} // namespace

bool onServer()
{
    const char* file = std::getenv("RW_TEST_SERVER_FILE");
    return file && *file;
}

FreshDatabase::FreshDatabase()
{
    std::random_device random;
    // Two random numbers joined as decimal digits, for example rankwise-test-123456 and
    // rwtest_123456. Digits only, so the database name needs no quoting in SQL.
    const std::string unique = std::to_string(random()) + std::to_string(random());
    m_directory = std::filesystem::temp_directory_path() / ("rankwise-test-" + unique);
    std::filesystem::create_directories(m_directory);
    if (onServer()) {
        m_serverDatabase = "rwtest_" + unique;
        rw::db::openPostgres(serverUrl())->execute("CREATE DATABASE " + m_serverDatabase);
    }
    // Set last, after the database exists; the 1 replaces any value an earlier test left.
    setenv("RANKWISE_DB", file().c_str(), 1);
}

std::string FreshDatabase::file() const
{
    if (!m_serverDatabase.empty())
        return rw::db::withDatabaseName(serverUrl(), m_serverDatabase);
    return (m_directory / "Gw_db.db").string();
}

void executeDirectly(const std::string& file, const std::string& sql)
{
    rw::db::openDatabase(file)->execute(sql);
}

void refuseInserts(const std::string& location, const std::string& table, const std::string& condition)
{
    if (rw::db::isServerLocation(location)) {
        // PostgreSQL needs a trigger function first. Its name carries the table, so each table
        // gets its own function, while the trigger is always named refuse.
        executeDirectly(location, "CREATE FUNCTION refuse_" + table +
                                      "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF " + condition +
                                      " THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$");
        executeDirectly(location, "CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                                      " FOR EACH ROW EXECUTE FUNCTION refuse_" + table + "()");
        return;
    }
    // SQLite takes the condition as a WHEN clause and needs no separate function.
    executeDirectly(location, "CREATE TRIGGER refuse BEFORE INSERT ON " + table + " WHEN " + condition +
                                  " BEGIN SELECT RAISE(ABORT, 'refused'); END");
}

void allowInserts(const std::string& location, const std::string& table)
{
    // PostgreSQL scopes trigger names to a table, so DROP needs ON table; SQLite does not. The
    // refuse_ function stays behind on PostgreSQL.
    executeDirectly(location, rw::db::isServerLocation(location) ? "DROP TRIGGER refuse ON " + table
                                                                 : std::string("DROP TRIGGER refuse"));
}

FreshDatabase::~FreshDatabase()
{
    unsetenv("RANKWISE_DB");
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
    if (!m_serverDatabase.empty()) {
        try {
            // FORCE ends the connections still open so the drop does not fail on them. Errors are
            // swallowed because a destructor must not throw.
            rw::db::openPostgres(serverUrl())->execute("DROP DATABASE " + m_serverDatabase + " WITH (FORCE)");
        } catch (...) {
        }
    }
}

} // namespace rwtest
