// Merging a spreadsheet of posts or employees into the organisation.
#pragma once

#include "abi/rankwise_abi.h"
#include "db/driver.h"
#include "sheet/reader.h"

#include <array>
#include <string>
#include <vector>

namespace rw::emp {

// Rows from the third on: kind "1" department, post, category, duty; kind
// "2" department, post, employee, remark.  Rows lacking one of the first
// three cells (or naming an employee unfit for assignment texts) are passed
// over; a row with a name too long to store fails.  One transaction, a
// savepoint per row: when a row fails, the rows before it stay merged and
// the answer is false.
bool importRows(db::Connection& db, const sheet::Table& table, const std::string& kind,
                const RwProgress* progress);

// The same merge for rows given as the sheet's four texts each; new
// employees take `firstPassword`, when one is given, instead of their
// account.
using StaffRow = std::array<std::string, 4>;
bool mergeRows(db::Connection& db, const std::vector<StaffRow>& rows, const std::string& kind,
               const std::string& firstPassword, const RwProgress* progress);

} // namespace rw::emp
