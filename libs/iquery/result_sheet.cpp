/*
 * Copies the statistics window's grid into a one-sheet workbook, with a merged title row on top.
 * The grid's last column holds a flag for each row that is never written: "1" marks a header, "2"
 * a title and empty marks data. Rows with every written cell blank are skipped. In the summary
 * view under rule 1, each data row is scored again with the weights read from the nearest header
 * above it, and the judge totals the gymnastics rule drops are filled yellow. The file format
 * follows the resolved name's extension.
 */
#include "result_sheet.h"

#include "sheet/list_sheet.h"
#include "sheet/workbook.h"
#include "stats/weighted_summary.h"
#include "util/text.h"

#include <algorithm>

namespace rw::iquery {

namespace {

using sheet::Colour;
using sheet::Format;

// "张三(30)%" -> 30.
std::int64_t headerWeight(const std::string& text)
{
    // The last '(' and the last ")%" are used, so a name with its own brackets still yields the
    // trailing weight. Missing or misordered marks, or digits parseDigits refuses under its limit
    // of 100, give 0.
    const size_t open = text.rfind('(');
    const size_t close = text.rfind(")%");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return 0;
    return parseDigits(text.substr(open + 1, close - open - 1), 100).value_or(0);
}

} // namespace

bool writeResultGrid(const RwGrid& grid, const std::string& file, const std::string& title, const std::string& view,
                     int rule, int kind)
{
    const int rows = grid.row_count ? grid.row_count(grid.ctx) : 0;
    const int cols = grid.col_count ? grid.col_count(grid.ctx) : 0;
    // The grid needs a flag column, at least one written column, and text in column 0 of row 1.
    // Otherwise nothing is saved and the result is false.
    if (rows < 2 || cols < 2 || trimmed(sheet::gridCell(grid, 0, 1)).empty())
        return false;
    const int flagColumn = cols - 1;
    // With cols 6, for example, column 5 is the flag and columns 0 to 4 are written.
    const int last = cols - 2; // the last column written
    sheet::Workbook book("统计结果");
    book.merge(0, 0, 0, last);
    book.setText(0, 0, title);
    book.setRowHeight(0, 24);
    book.formatRange(0, 0, 0, last, [](Format& f) {
        f.bold = true;
        f.fontSize = 14;
        f.hAlign = sheet::HAlign::Centre;
        f.vAlign = sheet::VAlign::Centre;
        f.border = true;
    });
    const bool summary = view == "3";
    const int firstJudgeColumn = kind == 1 ? 2 : 3;
    // Workbook row 0 holds the title. Skipped rows do not advance out, so the written rows stay
    // contiguous.
    int out = 1;
    int headerRow = -1; // the grid row of the header above a summary data row
    for (int row = 0; row < rows; ++row) {
        const std::string flag = trimmed(sheet::gridCell(grid, flagColumn, row));
        bool empty = true;
        for (int c = 0; c <= last; ++c)
            empty = empty && trimmed(sheet::gridCell(grid, c, row)).empty();
        if (empty)
            continue; // separators
        for (int c = 0; c <= last; ++c) {
            book.setText(out, c, sheet::gridCell(grid, c, row));
            Format& f = book.format(out, c);
            f.border = true;
            f.wrap = true;
            f.vAlign = sheet::VAlign::Centre;
            if (flag == "1" || flag == "2") {
                f.bold = true;
                f.fill = Colour{0xD9, 0xD9, 0xD9};
            }
        }
        if (flag == "2") {
            // Title rows span the row as on screen: the object detail in two
            // halves (name, department), the judge detail whole.
            if (view == "1") {
                // With cols 7, half is 3, so cells 0 to 2 and 3 to 5 are merged.
                const int half = (cols - 1) / 2;
                book.merge(out, 0, out, half - 1);
                book.merge(out, half, out, last);
            } else {
                book.merge(out, 0, out, last);
            }
        }
        if (flag == "1")
            headerRow = row;
        // Data rows that come before any header row are not marked.
        if (summary && rule == 1 && flag.empty() && headerRow >= 0) {
            // The totals the gymnastics rule dropped, as the window marks them.
            std::vector<stats::JudgeScore> judges;
            std::vector<int> columns;
            // The judge scan starts after the name columns and stops before the last written
            // column.
            for (int c = firstJudgeColumn; c < last; ++c) {
                const std::string header = trimmed(sheet::gridCell(grid, c, headerRow));
                if (header.empty())
                    continue;
                const std::string total = trimmed(sheet::gridCell(grid, c, row));
                // An empty total becomes nothing, so summarise sees a judge who gave no score.
                judges.push_back({headerWeight(header), total.empty() ? std::nullopt : std::optional(total)});
                columns.push_back(c);
            }
            const stats::Summary result = stats::summarise(judges, stats::Rule::Gymnastics);
            // dropped[i] matches columns[i] because both were filled in the same loop.
            for (size_t i = 0; i < columns.size(); ++i)
                if (result.dropped[i])
                    book.format(out, columns[i]).fill = Colour{0xFF, 0xFF, 0x00};
        }
        ++out;
    }
    for (int c = 0; c <= last; ++c)
        book.setColumnWidth(c, c < firstJudgeColumn ? 14 : 12);
    const std::string name = sheet::exportFileName(file);
    // A name shorter than five characters, or with any other ending, is saved with saveXls.
    const bool xlsx = name.size() >= 5 && name.substr(name.size() - 5) == ".xlsx";
    return xlsx ? sheet::saveXlsx(book, name) : sheet::saveXls(book, name);
}

} // namespace rw::iquery
