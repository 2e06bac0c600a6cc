// The shared strings of an .xls workbook, read from the file on our own.
// libfreexl reads the cells, but it loses its way in a text that runs over
// more than two records of the string table (it then refuses the sheet, or
// hands out other bytes for every later text), so its texts are checked
// against these.  Reading them also finds a file that is cut short.
#pragma once

#include <string>
#include <vector>

namespace rw::sheet::detail {

struct XlsStrings {
    // Only BIFF8 workbooks have a string table; older ones keep their
    // (short, 8-bit) texts in the cells.
    bool biff8 = false;
    std::vector<std::string> strings; // UTF-8, in the table's order
    // Some text runs over more than two records.
    bool beyondTwoRecords = false;
};

// False, with the reason, when the file is no compound file, is cut short or
// damaged, or one of its texts is longer than a cell can show.
bool readXlsStrings(const std::string& path, XlsStrings& out, std::string& error);

} // namespace rw::sheet::detail
