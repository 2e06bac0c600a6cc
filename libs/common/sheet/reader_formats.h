// The readers of each file type, behind readFirstSheet().  Each adds the
// cells it finds to the table (which enforces the limits of sheet/limits.h)
// and answers false, with a reason, when the file is unreadable or breaks a
// limit.
#pragma once

#include "sheet/reader.h"

namespace rw::sheet::detail {

bool readXls(const std::string& path, Table& table, std::string& error);
bool readXlsx(const std::string& path, Table& table, std::string& error);

} // namespace rw::sheet::detail
