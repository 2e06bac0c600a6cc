// .xlsx through libxlsxwriter, for users who choose that type.
#include "sheet/workbook.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace rw::sheet {

namespace {

// Builds a new workbook-owned libxlsxwriter format from one Format; fields at their neutral value
// (General alignment, Bottom vertical alignment, the "General" number format) set nothing, so the
// library defaults stay.
lxw_format* makeFormat(lxw_workbook* book, const Format& f)
{
    lxw_format* format = workbook_add_format(book);
    format_set_font_name(format, f.fontName.c_str());
    format_set_font_size(format, f.fontSize);
    if (f.bold)
        format_set_bold(format);
    if (f.fill) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        // Packs the colour as 0xRRGGBB; for example r 255, g 128, b 0 gives 0xFF8000.
        format_set_bg_color(format, (f.fill->r << 16) | (f.fill->g << 8) | f.fill->b);
    }
    if (f.border)
        format_set_border(format, LXW_BORDER_THIN);
    switch (f.hAlign) {
    case HAlign::Left: format_set_align(format, LXW_ALIGN_LEFT); break;
    case HAlign::Centre: format_set_align(format, LXW_ALIGN_CENTER); break;
    case HAlign::Right: format_set_align(format, LXW_ALIGN_RIGHT); break;
    case HAlign::General: break;
    }
    switch (f.vAlign) {
    case VAlign::Centre: format_set_align(format, LXW_ALIGN_VERTICAL_CENTER); break;
    case VAlign::Top: format_set_align(format, LXW_ALIGN_VERTICAL_TOP); break;
    case VAlign::Bottom: break;
    }
    if (f.wrap)
        format_set_text_wrap(format);
    if (f.numberFormat != "General")
        format_set_num_format(format, f.numberFormat.c_str());
    return format;
}

} // namespace

bool saveXlsx(const Workbook& book, const std::string& path, std::string* error)
{
    // Every failure goes through here: it stores the reason when the caller passed somewhere to
    // put it, and answers false.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.empty())
        return fail("no file name");
    if (const std::string why = unwritableText(book); !why.empty())
        return fail(why);
    // Checked before anything is created, so an oversized workbook leaves no temporary file
    // behind.
    if (book.rowCount() > LXW_ROW_MAX || book.columnCount() > LXW_COL_MAX)
        return fail("too many rows or columns for a workbook");

    // Written beside the target, then moved over it, so a failure leaves no
    // half-written file behind.
    const std::string temporary = path + ".part.xlsx";
    lxw_workbook_options options{};
    // With constant memory off, the library keeps every cell until closing, so the merged ranges
    // can be written first and the remaining cells afterwards in map order.
    options.constant_memory = LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(temporary.c_str(), &options);
    if (!workbook)
        return fail("cannot create " + path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, book.sheetName().c_str());

    std::vector<std::pair<Format, lxw_format*>> formats;
    // Hands out one lxw_format per distinct Format, found by a linear search, so repeated styles
    // share a single format in the file.
    auto formatFor = [&](const Format& f) {
        for (const auto& [known, made] : formats)
            if (known == f)
                return made;
        formats.emplace_back(f, makeFormat(workbook, f));
        return formats.back().second;
    };

    for (const auto& [row, height] : book.rowHeights())
        worksheet_set_row(sheet, static_cast<lxw_row_t>(row), height, nullptr);
    for (const auto& [col, width] : book.columnWidths())
        worksheet_set_column(sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr);

    // Cells covered by a merge, its first cell included, so the cell loop below does not write
    // over a merged range.
    std::set<std::pair<int, int>> mergedAway;
    for (const Merge& m : book.merges()) {
        const auto first = book.cells().find({m.firstRow, m.firstCol});
        // The range takes the text and format of its top-left cell; a merge over a cell that holds
        // nothing is written empty with a default Format.
        const Format f = first != book.cells().end() ? first->second.format : Format{};
        const std::string text = first != book.cells().end() ? first->second.text : std::string();
        worksheet_merge_range(sheet, static_cast<lxw_row_t>(m.firstRow), static_cast<lxw_col_t>(m.firstCol),
                              static_cast<lxw_row_t>(m.lastRow), static_cast<lxw_col_t>(m.lastCol), text.c_str(),
                              formatFor(f));
        for (int r = m.firstRow; r <= m.lastRow; ++r)
            for (int c = m.firstCol; c <= m.lastCol; ++c)
                mergedAway.insert({r, c});
    }

    for (const auto& [at, cell] : book.cells()) {
        if (mergedAway.count(at))
            continue;
        const auto row = static_cast<lxw_row_t>(at.first);
        const auto col = static_cast<lxw_col_t>(at.second);
        lxw_format* format = formatFor(cell.format);
        // A number wins over text; a cell with neither is still written blank, so its fill or
        // border shows.
        if (cell.number)
            worksheet_write_number(sheet, row, col, *cell.number, format);
        else if (!cell.text.empty())
            worksheet_write_string(sheet, row, col, cell.text.c_str(), format);
        else
            worksheet_write_blank(sheet, row, col, format);
    }

    // Closing is what writes the file; on failure the partial temporary is removed and the reason
    // names the target path.
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::remove(temporary.c_str());
        return fail("cannot write " + path);
    }
    std::error_code moved;
    // The error_code overload reports failure instead of throwing; the temporary is then removed
    // so nothing is left beside the target.
    std::filesystem::rename(temporary, path, moved);
    if (moved) {
        std::remove(temporary.c_str());
        return fail("cannot write " + path);
    }
    return true;
}

} // namespace rw::sheet
