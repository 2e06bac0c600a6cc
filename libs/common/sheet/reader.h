// Reading the first worksheet of a workbook the user chose: .xls (BIFF5 or
// BIFF8) or .xlsx, told apart by content, not by name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rw::sheet {

// The cells of a sheet as text, every cell trimmed, numbers in their
// shortest form ("8001", not "8001.0").  Only cells holding text are kept,
// so a table costs what its cells hold, not what its addresses span.
class Table {
public:
    // "" for an empty or absent cell.
    const std::string& cell(size_t row, size_t col) const;
    // The used range: last row (column) holding a cell, plus one.
    size_t rowCount() const { return m_rowCount; }
    size_t columnCount() const { return m_columnCount; }
    size_t cellCount() const { return m_cells.size(); }
    // Every row of the used range at full width; for small tables only.
    std::vector<std::vector<std::string>> rows() const;
    // The rows from `first` on that hold a cell, in order: what an import
    // walks, however far a stray cell lies.
    std::vector<size_t> rowsWithCells(size_t first) const;

    template <typename Visit> // visit(row, col, text), in row order
    void forEachCell(Visit&& visit) const
    {
        for (const Entry& e : m_cells)
            visit(size_t(e.row), size_t(e.col), e.text);
    }

    void clear();

    // For the readers: cells arrive in any order; a later cell of the same
    // address wins.  False, with a reason, once the text breaks a limit of
    // a genuine list (sheet/limits.h).
    bool add(size_t row, size_t col, std::string_view text, std::string& why);
    // Ready for lookups once every cell has been added.
    void finish();

private:
    struct Entry {
        std::uint32_t row, col;
        std::string text;
    };
    std::vector<Entry> m_cells;
    size_t m_rowCount = 0, m_columnCount = 0;
    size_t m_textBytes = 0;
};

// False, with a reason, for a missing, foreign, damaged or oversized file.
bool readFirstSheet(const std::string& path, Table& table, std::string* error = nullptr);

// The shortest text that reads back as the same number.
std::string numberText(double value);

} // namespace rw::sheet
