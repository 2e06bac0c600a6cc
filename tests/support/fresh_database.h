// Each test gets a database of its own, removed afterwards: a file, or, when
// the tests run against a server (RW_TEST_SERVER_FILE names the file holding
// the server's URL), a database created on that server for the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace rwtest {

// True when this run's databases live on a server.
bool onServer();

// A fresh temporary directory; RANKWISE_DB names a database file inside it,
// or a fresh server database.
class FreshDatabase {
public:
    FreshDatabase();
    ~FreshDatabase();
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    const std::filesystem::path& directory() const { return m_directory; }
    // Where the database is: its file, or its server URL.
    std::string file() const;

private:
    std::filesystem::path m_directory;
    std::string m_serverDatabase;
};

// A test of what only the embedded file does (its encryption, its locks)
// says so and is passed over on a server.
#define RW_EMBEDDED_ONLY(why)                                                                                          \
    do {                                                                                                               \
        if (::rwtest::onServer())                                                                                      \
            GTEST_SKIP() << "embedded database only: " << (why);                                                       \
    } while (0)

// Makes inserts into a table fail for rows matching a condition on NEW (a
// stand-in for a storage failure), in the database's own dialect; and undoes
// it.
void refuseInserts(const std::string& location, const std::string& table, const std::string& condition);
void allowInserts(const std::string& location, const std::string& table);

// Runs fixed SQL on a database through a connection of the test's own.
void executeDirectly(const std::string& file, const std::string& sql);

class FreshDatabaseTest : public ::testing::Test {
protected:
    FreshDatabase database;
};

} // namespace rwtest
