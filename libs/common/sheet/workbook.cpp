/*
 * Implements Workbook's cell store and the check that each cell's text can be written. Cells live
 * in a map keyed by (row, column), so the setters, format() and merge() create a cell on first
 * touch, and iteration runs in row order. unwritableText() walks that map and names the first cell
 * whose text is not valid UTF-8 or is too long in UTF-16 units.
 */
#include "sheet/workbook.h"

#include "util/text.h"

#include <algorithm>

namespace rw::sheet {

std::string unwritableText(const Workbook& book)
{
    constexpr size_t kCellUnits = 32'767;
    for (const auto& [at, cell] : book.cells()) {
        const std::string where = "row " + std::to_string(at.first + 1) + ", column " + std::to_string(at.second + 1);
        if (!isValidUtf8(cell.text))
            return "the text at " + where + " is no valid UTF-8";
        // UTF-16 units: a character beyond the first plane takes two.
        size_t units = 0;
        for (const char c : cell.text) {
            const auto byte = static_cast<unsigned char>(c);
            // Lead bytes count one unit and continuation bytes none, while four-byte leads (0xF0
            // and up) count two: "a€😀" is 1 + 1 + 2 = 4 units.
            units += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
        }
        if (units > kCellUnits)
            return "the text at " + where + " is longer than a cell holds (" + std::to_string(kCellUnits) +
                   " characters)";
    }
    return {};
}

void Workbook::setText(int row, int col, const std::string& text)
{
    // operator[] creates a default-formatted cell when none exists, which is why an existing
    // format survives a new value.
    Cell& cell = m_cells[{row, col}];
    cell.text = text;
    cell.number.reset();
}

void Workbook::setNumber(int row, int col, double value)
{
    Cell& cell = m_cells[{row, col}];
    cell.text.clear();
    cell.number = value;
}

Format& Workbook::format(int row, int col)
{
    return m_cells[{row, col}].format;
}

void Workbook::merge(int firstRow, int firstCol, int lastRow, int lastCol)
{
    m_merges.push_back({firstRow, firstCol, lastRow, lastCol});
    // Every cell of a merged range exists, so its borders and fill show.
    formatRange(firstRow, firstCol, lastRow, lastCol, [](Format&) {});
}

void Workbook::setRowHeight(int row, double points)
{
    m_rowHeights[row] = points;
}

void Workbook::setColumnWidth(int col, double characters)
{
    m_columnWidths[col] = characters;
}

int Workbook::rowCount() const
{
    // The map sorts by row first, so the last entry holds the largest row; columns need the full
    // scan below.
    return m_cells.empty() ? 0 : m_cells.rbegin()->first.first + 1;
}

int Workbook::columnCount() const
{
    int last = -1;
    for (const auto& [at, cell] : m_cells)
        last = std::max(last, at.second);
    return last + 1;
}

} // namespace rw::sheet
