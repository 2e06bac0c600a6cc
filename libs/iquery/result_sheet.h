// The statistics window's result grid written as a workbook, as it shows.
#pragma once

#include "abi/rankwise_abi.h"

#include <string>

namespace rw::iquery {

// view "1" object detail, "2" judge detail, "3" summary; rule 1 marks the
// totals the gymnastics rule dropped.  .xlsx when the name says so.
bool writeResultGrid(const RwGrid& grid, const std::string& file, const std::string& title, const std::string& view,
                     int rule, int kind);

} // namespace rw::iquery
