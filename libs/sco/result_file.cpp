/*
 * Lays out a judge's results as a one-sheet workbook and reads such a sheet back into choices. The
 * writer puts a merged title on row 0, the project and judge on row 1, the fixed headings on row 2
 * and one line per result below them. The reader accepts a sheet only when row 2 matches those
 * headings exactly, and takes the six id columns from column 8 on, in the order ResultChoice holds
 * them.
 */
#include "result_file.h"

#include "sheet/list_sheet.h"
#include "sheet/workbook.h"
#include "util/text.h"

namespace rw::sco {

namespace {

// The headings; the last six columns are what the import reads.
const std::vector<std::string> kHeadings = {"序号", "被评估对象", "评估纬度", "评估要素", "级别", "分级定义说明", "点值",
                                            "合计", "类别", "项目编号", "评估人编号", "对象编号", "要素编号",
                                            "级别编号"};
// Columns 8 to 13 hold the kind, project, judge, object, element and level ids; the writer gives
// them the text number format "@".
constexpr int kFirstIdColumn = 8;
constexpr int kHeadingRow = 2;

bool endsWithXlsx(const std::string& name)
{
    // Names shorter than five characters cannot end in ".xlsx" and are saved as .xls; case is
    // ignored, so "A.XLSX" counts.
    if (name.size() < 5)
        return false;
    std::string tail = name.substr(name.size() - 5);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".xlsx";
}

} // namespace

bool writeResultFile(const ResultFile& file, const std::string& path)
{
    using sheet::Colour;
    using sheet::Format;
    sheet::Workbook book("评估结果");
    const int last = static_cast<int>(kHeadings.size()) - 1;
    book.merge(0, 0, 0, last);
    book.setText(0, 0, file.kind == 1 ? "岗位评估结果" : "胜任力测评结果");
    book.setRowHeight(0, 25);
    book.formatRange(0, 0, 0, last, [](Format& f) {
        f.bold = true;
        f.fontSize = 16;
        f.hAlign = sheet::HAlign::Centre;
        f.vAlign = sheet::VAlign::Centre;
        f.fill = Colour{0xA6, 0xCA, 0xF0};
        f.border = true;
    });
    book.setText(1, 0, "评估项目");
    book.setText(1, 1, file.projectName);
    book.setText(1, 2, "评估人");
    book.setText(1, 3, file.judgeName);
    // One width per heading, fourteen in all, matching kHeadings.
    const double widths[] = {6, 20, 14, 14, 6, 50, 6, 8, 5, 8, 8, 8, 8, 8};
    for (int c = 0; c <= last; ++c) {
        book.setText(kHeadingRow, c, kHeadings[static_cast<size_t>(c)]);
        book.setColumnWidth(c, widths[c]);
    }
    book.formatRange(kHeadingRow, 0, kHeadingRow, last, [](Format& f) {
        f.fill = Colour{0xC0, 0xC0, 0xC0};
        f.border = true;
        f.bold = true;
    });
    int row = kHeadingRow + 1, number = 0;
    std::string lastObject;
    for (const ResultLine& line : file.lines) {
        // The running number rises whenever the object id changes, so one object's lines share a
        // number; an object whose lines are not consecutive is numbered again.
        if (line.objectId != lastObject) {
            lastObject = line.objectId;
            ++number;
        }
        const std::string cells[] = {std::to_string(number), line.object, line.dimension, line.element, line.level,
                                     line.definition, line.points, line.total, std::to_string(file.kind),
                                     file.projectId, file.judgeId, line.objectId, line.elementId, line.levelId};
        for (int c = 0; c <= last; ++c) {
            book.setText(row, c, cells[c]);
            Format& f = book.format(row, c);
            f.border = true;
            // Only the definition column wraps.
            f.wrap = c == 5;
            f.fontSize = 9;
            if (c >= kFirstIdColumn)
                f.numberFormat = "@";
        }
        ++row;
    }
    return endsWithXlsx(path) ? sheet::saveXlsx(book, path) : sheet::saveXls(book, path);
}

std::optional<std::vector<ResultChoice>> readResultFile(const sheet::Table& table, std::string& why)
{
    for (size_t c = 0; c < kHeadings.size(); ++c) {
        if (table.cell(kHeadingRow, c) != kHeadings[c]) {
            why = "不是评估结果文件";
            return std::nullopt;
        }
    }
    std::vector<ResultChoice> out;
    for (size_t r = kHeadingRow + 1; r < table.rowCount(); ++r) {
        // Rows with nothing in the last column are skipped rather than refused.
        if (table.cell(r, kHeadings.size() - 1).empty())
            continue; // not a choice line
        std::optional<std::int64_t> ids[6];
        for (size_t i = 0; i < 6; ++i)
            ids[i] = parseDigits(table.cell(r, kFirstIdColumn + i), 999'999'999'999);
        for (const auto& id : ids) {
            if (!id) {
                why = "第" + std::to_string(r + 1) + "行的编号不可读";
                return std::nullopt;
            }
        }
        out.push_back({*ids[0], *ids[1], *ids[2], *ids[3], *ids[4], *ids[5]});
    }
    // A sheet that has the headings but no choice lines is refused as well.
    if (out.empty()) {
        why = "文件中没有评估结果";
        return std::nullopt;
    }
    return out;
}

} // namespace rw::sco
