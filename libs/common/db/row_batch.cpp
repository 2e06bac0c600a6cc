#include "db/row_batch.h"

#include <algorithm>
#include <type_traits>

namespace rw::db {

RowBatch::RowBatch(Connection& db, std::string table, std::vector<std::string> columns, size_t rowsPerStatement)
    : m_db(db), m_table(std::move(table)), m_columns(std::move(columns)),
      m_rowsPerStatement(std::max<size_t>(1, rowsPerStatement)), m_rowsPerWrite(m_rowsPerStatement * 100)
{
}

void RowBatch::add(std::vector<Value> row)
{
    if (row.size() != m_columns.size())
        throw Error("a row of " + m_table + " with the wrong number of values");
    m_rows.push_back(std::move(row));
    if (m_rows.size() >= m_rowsPerWrite)
        write();
}

std::string RowBatch::statementFor(size_t rows) const
{
    std::string sql = "INSERT INTO " + m_table + " (";
    std::string one = "(";
    for (size_t c = 0; c < m_columns.size(); ++c) {
        sql += (c ? ", " : "") + m_columns[c];
        one += c ? ", ?" : "?";
    }
    sql += ") VALUES ";
    one += ")";
    for (size_t r = 0; r < rows; ++r)
        sql += (r ? ", " : "") + one;
    return sql;
}

void RowBatch::write()
{
    if (m_rows.empty())
        return;
    // The engine's own bulk path first; once it took rows, it takes more at a time.
    std::vector<std::vector<std::optional<std::string>>> texts;
    texts.reserve(m_rows.size());
    for (const auto& row : m_rows) {
        auto& out = texts.emplace_back();
        for (const Value& value : row) {
            if (const auto* number = std::get_if<std::int64_t>(&value))
                out.emplace_back(std::to_string(*number));
            else if (const auto* text = std::get_if<std::string>(&value))
                out.emplace_back(*text);
            else
                out.emplace_back(std::nullopt);
        }
    }
    if (m_db.copyRows(m_table, m_columns, texts)) {
        m_rows.clear();
        return;
    }
    // Otherwise as INSERTs of many rows each: a full statement is prepared
    // once and kept; a shorter last one too.
    for (size_t first = 0; first < m_rows.size(); first += m_rowsPerStatement) {
        const size_t count = std::min(m_rowsPerStatement, m_rows.size() - first);
        auto statement = m_db.prepare(statementFor(count));
        int index = 0;
        for (size_t r = first; r < first + count; ++r)
            for (const Value& value : m_rows[r])
                std::visit(
                    [&](const auto& v) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                            statement->bindNull(++index);
                        else
                            statement->bind(++index, v);
                    },
                    value);
        statement->executeLater();
    }
    m_rows.clear();
}

} // namespace rw::db
