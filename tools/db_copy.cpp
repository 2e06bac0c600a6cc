// Moves a site's embedded database onto a database server.
//
//   rankwise-dbcopy [SOURCE_FILE] SERVER_URL
//
// SOURCE_FILE defaults to database/Gw_db.db beside the program.  The server
// database must exist and hold no records (its tables are created when
// missing); every record is copied with its id, in one transaction, and the
// server's id counters continue after the highest id copied.  The password
// of the URL is never printed.
#include "db/driver.h"
#include "db/location.h"
#include "db/schema.h"
#include "db/server_url.h"
#include "db/transaction.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using rw::db::Connection;

struct Table {
    std::string name;
    std::vector<std::string> columns;
};

bool plainName(const std::string& name)
{
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return !name.empty();
}

// The tables that hold records, with their columns, as the file has them.
std::vector<Table> tablesOf(Connection& source)
{
    std::vector<Table> tables;
    auto names = source.prepare("SELECT name FROM sqlite_master WHERE type = 'table'"
                                " AND name NOT LIKE 'sqlite%' AND name <> 'rw_schema' ORDER BY name");
    while (names->step())
        tables.push_back({names->text(0), {}});
    for (Table& table : tables) {
        if (!plainName(table.name))
            continue; // refused by the caller
        auto columns = source.prepare("PRAGMA table_info(" + table.name + ")");
        while (columns->step())
            table.columns.push_back(columns->text("name"));
    }
    return tables;
}

std::int64_t rowsIn(Connection& db, const std::string& table)
{
    // Table names come from the file's own catalogue, checked against the
    // schema below; they are not values and cannot be bound.
    auto query = db.prepare("SELECT COUNT(*) FROM " + table);
    return query->step() ? query->integer(0) : 0;
}

std::int64_t copyTable(Connection& source, Connection& target, const Table& table)
{
    std::string columns, marks;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        columns += (i ? ", " : "") + table.columns[i];
        marks += i ? ", ?" : "?";
    }
    auto read = source.prepare("SELECT " + columns + " FROM " + table.name + " ORDER BY id");
    const std::string insert = "INSERT INTO " + table.name + " (" + columns + ") VALUES (" + marks + ")";
    std::int64_t copied = 0;
    while (read->step()) {
        auto write = target.prepare(insert);
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const int column = static_cast<int>(i);
            if (read->isNull(column))
                write->bindNull(column + 1);
            else
                write->bind(column + 1, read->text(column));
        }
        write->execute();
        ++copied;
    }
    // New records continue after the highest id copied.
    target.prepare("SELECT setval(pg_get_serial_sequence(?, 'id'), (SELECT COALESCE(MAX(id), 0) + 1 FROM " +
                   table.name + "), false)")
        ->bind(1, table.name)
        .step();
    return copied;
}

int copy(const std::string& file, const std::string& url)
{
    const std::string shown = rw::db::withoutPassword(url);
    if (!rw::db::isServerLocation(url)) {
        std::fprintf(stderr, "rankwise-dbcopy: %s is no postgresql:// URL\n", shown.c_str());
        return 2;
    }
    if (!std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr, "rankwise-dbcopy: there is no database file %s\n", file.c_str());
        return 2;
    }
    auto source = rw::db::openDatabase(file);
    auto target = rw::db::openDatabase(url);
    if (rw::db::schemaVersion(*source) != rw::db::schemaVersion(*target)) {
        std::fprintf(stderr, "rankwise-dbcopy: the server database was made by another version of the program\n");
        return 1;
    }
    const std::vector<Table> tables = tablesOf(*source);
    // Checked under the transaction's lock: no client writes in between.
    rw::db::Transaction transaction(*target);
    for (const Table& table : tables) {
        bool plain = plainName(table.name);
        for (const std::string& column : table.columns)
            plain = plain && plainName(column);
        if (!plain) {
            std::fprintf(stderr, "rankwise-dbcopy: the file holds a table the program does not know\n");
            return 1;
        }
        if (rowsIn(*target, table.name) != 0) {
            std::fprintf(stderr,
                         "rankwise-dbcopy: the server database %s is not empty (table %s has records); nothing was "
                         "copied\n",
                         shown.c_str(), table.name.c_str());
            return 1;
        }
    }
    std::vector<std::pair<std::string, std::int64_t>> counts;
    for (const Table& table : tables)
        counts.emplace_back(table.name, copyTable(*source, *target, table));
    transaction.commit();
    for (const auto& [name, count] : counts) {
        if (rowsIn(*target, name) != rowsIn(*source, name)) {
            std::fprintf(stderr, "rankwise-dbcopy: table %s differs after the copy\n", name.c_str());
            return 1;
        }
        std::printf("%-12s %8lld records\n", name.c_str(), static_cast<long long>(count));
    }
    std::printf("copied %s to %s\n", file.c_str(), shown.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s [SOURCE_FILE] postgresql://user:password@host:port/dbname\n", argv[0]);
        return 2;
    }
    const std::string file = argc == 3 ? argv[1] : rw::db::programDirectory() + "database/Gw_db.db";
    const std::string url = argv[argc - 1];
    try {
        return copy(file, url);
    } catch (const std::exception& error) {
        // The driver's messages name no password; the URL is not repeated.
        std::fprintf(stderr, "rankwise-dbcopy: nothing was copied: %s\n", error.what());
        return 1;
    }
}
