// New rows of one table written many at a time: a bulk write adds its rows
// here instead of running one INSERT each.  On a server they go through its
// COPY; on the embedded engine as multi-row INSERTs with every value bound,
// held back like any change whose count nobody reads.  Thousands of
// exchanges become a few; the embedded engine saves per-statement work.
#pragma once

#include "db/driver.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace rw::db {

class RowBatch {
public:
    // A value, or NULL.
    using Value = std::variant<std::int64_t, std::string, std::monostate>;

    // Rows are written when a hundred statements' worth are held, or on write().
    RowBatch(Connection& db, std::string table, std::vector<std::string> columns, size_t rowsPerStatement = 100);
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // One row, its values in the order of the columns.
    void add(std::vector<Value> row);
    // Writes the rows added so far (a statement that reads the table must
    // come after this).
    void write();
    // Forgets rows not yet written (their transaction was rolled back).
    void discard() { m_rows.clear(); }
    bool empty() const { return m_rows.empty(); }

private:
    std::string statementFor(size_t rows) const;

    Connection& m_db;
    std::string m_table;
    std::vector<std::string> m_columns;
    size_t m_rowsPerStatement;
    size_t m_rowsPerWrite;
    std::vector<std::vector<Value>> m_rows;
};

} // namespace rw::db
