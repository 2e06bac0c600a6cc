// Indicator libraries as workbooks: the list grid written as shown, and the
// same layout read back.
#pragma once

#include "abi/rankwise_abi.h"
#include "db/driver.h"
#include "sheet/reader.h"

#include <optional>
#include <string>

namespace rw::kpi {

// What an import did: how many rows it stored and, when it did not take
// every row, the first it did not take (its number as the sheet shows it)
// and why.
struct ImportReport {
    bool complete = true;
    int stored = 0;
    std::optional<size_t> firstRefusedRow;
    std::string why;
};

// Title row, heading row, then a level a row: dimension, element,
// [summary, kind 2], weight, level, definition, point value.  A level that
// exists is updated, a missing one added; the element takes the row's
// weight (and summary).  Rows lacking a field, holding a number that is no
// count or a name no name may be are passed over; empty rows are not rows.
// One transaction, a savepoint per row; a row the database refuses stops
// the import, the rows before it stay.  Progress goes by the rows that hold
// cells.
ImportReport importIndicators(db::Connection& db, const sheet::Table& table, int kind, const RwProgress* progress);

// Writes the indicator window's grid (kind 1: 7 columns, kind 2: 8, the id
// last) as a list sheet; .xlsx when the name says so.
bool exportIndicators(const RwGrid* grid, const std::string& name, int kind);

// A whole number as a sheet may hold it: "100", "100.0", " 100 ".
std::optional<std::int64_t> sheetCount(const std::string& text, std::int64_t largest);

} // namespace rw::kpi
