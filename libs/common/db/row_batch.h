// New rows of one table written many to a statement: a bulk write adds its
// rows here instead of running one INSERT each, and the rows go out as
// multi-row INSERTs with every value bound, held back like any change whose
// count nobody reads.  On a server that turns thousands of exchanges into a
// few dozen; the embedded engine saves the per-statement work.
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
    std::vector<std::vector<Value>> m_rows;
};

} // namespace rw::db
