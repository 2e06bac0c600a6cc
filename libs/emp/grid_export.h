// Writing the post or staff list grid to a formatted workbook.
#pragma once

#include "abi/rankwise_abi.h"

#include <string>

namespace rw::emp {

// Kind "1" posts, "2" staff; .xlsx when the file name says so, .xls
// otherwise.  False for another kind, an empty grid or an unwritable file.
bool exportGrid(const RwGrid* grid, const std::string& name, const std::string& kind);

} // namespace rw::emp
