// The floor of the benchmark: SQLCipher used directly, with each statement
// prepared once, as the fastest hand-written code would use it.
#pragma once

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace rwbench {

class RawDatabase {
public:
    explicit RawDatabase(const std::string& file);
    ~RawDatabase();
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // The statement of that text, prepared on first use, reset and ready.
    sqlite3_stmt* statement(const char* sql);
    void run(const char* sql); // a statement without parameters or rows

    // One row's first column as an integer (0 when there is no row).
    std::int64_t integer(sqlite3_stmt* statement);

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};

void bindText(sqlite3_stmt* statement, int index, const std::string& text);
void bindInteger(sqlite3_stmt* statement, int index, std::int64_t value);
bool stepRow(sqlite3_stmt* statement);
// Every remaining row of a bound statement, its first columns as texts, one
// after the other (as the libraries' flat lists hold them).
std::vector<std::string> readRows(sqlite3_stmt* statement, int columns);

} // namespace rwbench
