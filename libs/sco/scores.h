// Stored choices: one level of a template element per project, judge and
// object; a judge's total for an object is the sum of its levels' points.
#pragma once

#include "db/driver.h"

#include <cstdint>

namespace rw::sco {

using Id = std::int64_t;

// True when the project of that kind exists; its choices are then gone.
bool deleteProjectChoices(db::Connection& db, Id project, int kind);

// The project's summary data: totals are derived from the choices, so
// there is nothing kept apart to remove; true when the project exists.
bool deleteProjectTotals(db::Connection& db, Id project, int kind);

} // namespace rw::sco
