#include "raw_engine.h"

#include "db/sqlcipher_driver.h"

#include <stdexcept>

namespace rwbench {

RawDatabase::RawDatabase(const std::string& file)
{
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file);
    const std::string_view key = rw::db::kDatabaseKey;
    sqlite3_key(m_db, key.data(), static_cast<int>(key.size()));
    sqlite3_busy_timeout(m_db, 10000);
    // The settings the libraries open the database with.
    run("PRAGMA synchronous=NORMAL");
    run("PRAGMA cache_size=-65536");
}

RawDatabase::~RawDatabase()
{
    for (auto& [sql, statement] : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt* RawDatabase::statement(const char* sql)
{
    // The map keys on a copy of the text, so equal SQL from different buffers shares one
    // statement. A failed prepare leaves a null entry, which is prepared again on the next call.
    sqlite3_stmt*& statement = m_statements[sql];
    if (!statement) {
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    } else {
        // Resetting ends the previous use, so text read from that statement's columns must not be
        // kept across calls.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    return statement;
}

void RawDatabase::run(const char* sql)
{
    sqlite3_stmt* s = statement(sql);
    while (stepRow(s)) {
    }
}

std::int64_t RawDatabase::integer(sqlite3_stmt* s)
{
    // Steps once only; any further rows stay unread until the next reset.
    return stepRow(s) ? sqlite3_column_int64(s, 0) : 0;
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    // SQLITE_STATIC keeps a pointer to the caller's string instead of a copy, so the string must
    // outlive every step that reads the binding.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void bindInteger(sqlite3_stmt* statement, int index, std::int64_t value)
{
    sqlite3_bind_int64(statement, index, value);
}

bool stepRow(sqlite3_stmt* statement)
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(statement)));
}

std::vector<std::string> readRows(sqlite3_stmt* statement, int columns)
{
    std::vector<std::string> out;
    while (stepRow(statement))
        for (int c = 0; c < columns; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            out.emplace_back(text ? text : "");
        }
    return out;
}

} // namespace rwbench
