// The look every list export shares: a merged blue title, grey headings,
// then one bordered, wrapped 9-point row per data row of the caller's grid.
#pragma once

#include "abi/rankwise_abi.h"
#include "sheet/workbook.h"

#include <string>
#include <vector>

namespace rw::sheet {

struct ListLayout {
    std::string title;
    std::vector<std::string> headings;
    std::vector<double> widths;     // in characters, one per heading
    std::vector<int> sourceColumns; // grid column of each sheet column
    int textColumns = 0;            // leading columns formatted as text
};

// The grid's data rows (row 1 on) under the layout's title and headings.
void buildListSheet(const RwGrid& grid, const ListLayout& layout, Workbook& book);

// The file actually written: ".xls" is added unless the name already ends in
// ".xls" or ".xlsx" (either case); empty (no file) for an empty name.
std::string exportFileName(const std::string& name);

// Writes the grid as a list: .xlsx when the file name says so, .xls
// otherwise.  False when the grid holds no record (its first data cell is
// empty) or the file cannot be written.
bool saveListSheet(const RwGrid* grid, const ListLayout& layout, const std::string& name);

// A grid cell as text; cells outside the grid read as empty.
std::string gridCell(const RwGrid& grid, int col, int row);

} // namespace rw::sheet
