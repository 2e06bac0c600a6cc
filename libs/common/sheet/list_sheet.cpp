/*
 * Lays a caller's grid out as a formatted list sheet and saves it. saveListSheet refuses an empty
 * grid. buildListSheet writes a merged title in row 0, headings in row 1, and then one formatted
 * row per grid row from row 1 on. exportFileName fixes the file name, and with it the format.
 * gridCell reads through the grid's callbacks, treating a missing callback or an out-of-range
 * address as empty.
 */
#include "sheet/list_sheet.h"

#include "util/text.h"

#include <algorithm>
#include <cctype>

namespace rw::sheet {

namespace {

// Compares the lower-cased end of text with tail, which must already be lower case: "A.XLS" ends
// with ".xls", while a tail of ".XLS" matches nothing.
bool endsWith(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.rbegin(), tail.rend(), text.rbegin(),
                      [](char wanted, char actual) { return std::tolower(static_cast<unsigned char>(actual)) == wanted; });
}

} // namespace

std::string gridCell(const RwGrid& grid, int col, int row)
{
    const int rows = grid.row_count ? grid.row_count(grid.ctx) : 0;
    const int cols = grid.col_count ? grid.col_count(grid.ctx) : 0;
    if (row < 0 || row >= rows || col < 0 || col >= cols)
        return {};
    const char* text = grid.cell ? grid.cell(grid.ctx, col, row) : nullptr;
    return text ? std::string(text) : std::string();
}

void buildListSheet(const RwGrid& grid, const ListLayout& layout, Workbook& book)
{
    // Index of the last sheet column; widths and sourceColumns are read up to it, so each needs at
    // least as many entries as headings.
    const int last = static_cast<int>(layout.headings.size()) - 1;

    // Title: merged across, centred, blue, bold 16-point.
    book.merge(0, 0, 0, last);
    book.setRowHeight(0, 25);
    book.formatRange(0, 0, 0, last, [](Format& f) {
        f.border = true;
        f.hAlign = HAlign::Centre;
        f.vAlign = VAlign::Centre;
        f.fill = Colour{0xA6, 0xCA, 0xF0};
        f.fontName = "宋体";
        f.bold = true;
        f.fontSize = 16;
    });
    book.setText(0, 0, layout.title);

    // Headings on grey.
    for (int c = 0; c <= last; ++c) {
        book.setText(1, c, layout.headings[static_cast<size_t>(c)]);
        book.setColumnWidth(c, layout.widths[static_cast<size_t>(c)]);
    }
    book.formatRange(1, 0, 1, last, [](Format& f) {
        f.fill = Colour{0xC0, 0xC0, 0xC0};
        f.border = true;
    });

    // Data rows on white, 9-point, wrapped.
    const int rows = grid.row_count ? grid.row_count(grid.ctx) : 0;
    int r = 2;
    // Grid row 0 is skipped, so grid row n lands on sheet row n + 1, below the title and headings.
    for (int gridRow = 1; gridRow < rows; ++gridRow, ++r) {
        for (int c = 0; c <= last; ++c) {
            book.setText(r, c, gridCell(grid, layout.sourceColumns[static_cast<size_t>(c)], gridRow));
            Format& f = book.format(r, c);
            f.wrap = true;
            f.fill = Colour{0xFF, 0xFF, 0xFF};
            f.border = true;
            f.fontSize = 9;
            // Only the leading textColumns columns get the "@" text format; a value of 2 marks
            // columns 0 and 1.
            if (c < layout.textColumns)
                f.numberFormat = "@";
        }
    }
}

std::string exportFileName(const std::string& name)
{
    // No name is no file, not a file called ".xls" wherever the program runs.
    if (trimmed(name).empty())
        return {};
    if (endsWith(name, ".xls") || endsWith(name, ".xlsx"))
        return name;
    return name + ".xls";
}

bool saveListSheet(const RwGrid* grid, const ListLayout& layout, const std::string& name)
{
    // Nothing loaded: nothing to write.
    if (!grid || !grid->cell || trimmed(gridCell(*grid, 0, 1)).empty())
        return false;
    Workbook book("Sheet1");
    buildListSheet(*grid, layout, book);
    const std::string file = exportFileName(name);
    // The suffix from exportFileName picks the writer: "list" becomes "list.xls", while
    // "list.XLSX" is kept and saved as .xlsx.
    return endsWith(file, ".xlsx") ? saveXlsx(book, file) : saveXls(book, file);
}

} // namespace rw::sheet
