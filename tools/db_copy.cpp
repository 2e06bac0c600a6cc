// Moves a site's embedded database onto a database server, or a server's
// data into a new database file (a backup, or a move back to one PC).
//
//   rankwise-dbcopy [SOURCE_FILE] SERVER_URL
//   rankwise-dbcopy SERVER_URL TARGET_FILE
//
// SOURCE_FILE defaults to the program's own database file.  The server
// database must exist and hold no records (its tables are created when
// missing); a target file must not exist yet.  Every record is copied with
// its id, in one transaction, and new records continue after the highest id
// copied; the source is read as one moment, so programs saving to it wait
// for the copy.  The password of the URL is never printed.
#include "db/data_check.h"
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

// The tables that hold records, with their columns, as a file has them.
std::vector<Table> tablesOf(Connection& file)
{
    std::vector<Table> tables;
    auto names = file.prepare("SELECT name FROM sqlite_master WHERE type = 'table'"
                                " AND name NOT LIKE 'sqlite%' AND name <> 'rw_schema' ORDER BY name");
    while (names->step())
        tables.push_back({names->text(0), {}});
    for (Table& table : tables) {
        if (!plainName(table.name))
            continue; // refused by the caller
        auto columns = file.prepare("PRAGMA table_info(" + table.name + ")");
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

std::int64_t copyTable(Connection& source, Connection& target, const Table& table, bool toServer)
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
    // New records continue after the highest id copied (the file's rowids
    // do so by themselves).
    if (!toServer)
        return copied;
    target.prepare("SELECT setval(pg_get_serial_sequence(?, 'id'), (SELECT COALESCE(MAX(id), 0) + 1 FROM " +
                   table.name + "), false)")
        ->bind(1, table.name)
        .step();
    return copied;
}

// Copies every record of `source` into `target`, whose tables are empty;
// `tables` as a file of this program has them.
int copyRecords(Connection& source, Connection& target, const std::vector<Table>& tables, bool toServer,
                const std::string& shownTarget)
{
    if (rw::db::schemaVersion(source) != rw::db::schemaVersion(target)) {
        std::fprintf(stderr, "rankwise-dbcopy: the two databases were made by different versions of the program\n");
        return 1;
    }
    // Both under their transaction's write lock: the source is read as one
    // moment (programs that save meanwhile wait for the copy), and the
    // target is checked empty with no client writing in between.
    rw::db::Transaction reading(source);
    rw::db::Transaction transaction(target);
    for (const Table& table : tables) {
        bool plain = plainName(table.name);
        for (const std::string& column : table.columns)
            plain = plain && plainName(column);
        if (!plain) {
            std::fprintf(stderr, "rankwise-dbcopy: the file holds a table the program does not know\n");
            return 1;
        }
        // The program's own tables (the administrator's password, login
        // counts) hold a new database's defaults: the copy replaces them.
        if (table.name.rfind("rw_", 0) == 0) {
            target.execute("DELETE FROM " + table.name);
            continue;
        }
        if (rowsIn(target, table.name) != 0) {
            std::fprintf(stderr,
                         "rankwise-dbcopy: the database %s is not empty (table %s has records); nothing was "
                         "copied\n",
                         shownTarget.c_str(), table.name.c_str());
            return 1;
        }
    }
    std::vector<std::pair<std::string, std::int64_t>> counts;
    for (const Table& table : tables)
        counts.emplace_back(table.name, copyTable(source, target, table, toServer));
    transaction.commit();
    for (const auto& [name, count] : counts) {
        if (rowsIn(target, name) != rowsIn(source, name)) {
            std::fprintf(stderr, "rankwise-dbcopy: table %s differs after the copy\n", name.c_str());
            return 1;
        }
        std::printf("%-12s %8lld records\n", name.c_str(), static_cast<long long>(count));
    }
    return 0;
}

int toServer(const std::string& file, const std::string& url)
{
    const std::string shown = rw::db::withoutPassword(url);
    if (!std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr, "rankwise-dbcopy: there is no database file %s\n", file.c_str());
        return 2;
    }
    auto source = rw::db::openDatabase(file);
    auto target = rw::db::openDatabase(url);
    if (const int failed = copyRecords(*source, *target, tablesOf(*source), true, shown))
        return failed;
    std::printf("copied %s to %s\n", file.c_str(), shown.c_str());
    return 0;
}

int toFile(const std::string& url, const std::string& file)
{
    const std::string shown = rw::db::withoutPassword(url);
    std::error_code ignored;
    if (std::filesystem::exists(file, ignored)) {
        std::fprintf(stderr, "rankwise-dbcopy: %s exists already; nothing was copied\n", file.c_str());
        return 1;
    }
    // Written under another name and renamed once whole: a failed copy
    // leaves no file that looks like a database.
    const std::string partial = file + ".partial";
    const auto removePartial = [&] {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(partial + suffix, ignored);
    };
    removePartial();
    int failed = 0;
    try {
        auto source = rw::db::openDatabase(url);
        auto target = rw::db::openDatabase(partial);
        failed = copyRecords(*source, *target, tablesOf(*target), false, partial);
        // A file that opens anywhere, on read-only media too: no journal
        // file beside it.
        if (!failed)
            target->execute("PRAGMA journal_mode=DELETE");
    } catch (...) {
        removePartial();
        throw;
    }
    if (failed) {
        removePartial();
        return failed;
    }
    std::filesystem::rename(partial, file);
    removePartial();
    std::printf("copied %s to %s\n", shown.c_str(), file.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr,
                     "usage: %s [SOURCE_FILE] postgresql://user:password@host:port/dbname\n"
                     "       %s postgresql://user:password@host:port/dbname TARGET_FILE\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string first = argv[1];
    const std::string last = argv[argc - 1];
    try {
        const bool toAFile = argc == 3 && rw::db::isServerLocation(first) && !rw::db::isServerLocation(last);
        if (!toAFile && !rw::db::isServerLocation(last)) {
            std::fprintf(stderr, "rankwise-dbcopy: one of the two must be a postgresql:// URL\n");
            return 2;
        }
        const std::string file =
            toAFile ? last
            : argc == 3 ? first
                        : rw::db::dataDirectory(rw::db::dataPlaces(rw::db::programDirectory())) + "database/Gw_db.db";
        // A permission problem is named, with its path, before anything is
        // copied.
        const rw::db::DataCheck check = rw::db::checkDataFiles(file);
        if (!check.notice().empty())
            std::printf("%s\n", check.notice().c_str());
        if (!check.problem.empty()) {
            std::fprintf(stderr, "rankwise-dbcopy: nothing was copied: %s\n", check.problem.c_str());
            return 1;
        }
        return toAFile ? toFile(first, last) : toServer(file, last);
    } catch (const std::exception& error) {
        // The driver's messages name no password; the URL is not repeated.
        std::fprintf(stderr, "rankwise-dbcopy: nothing was copied: %s\n", error.what());
        return 1;
    }
}
