// The server's own floor for a bulk write: the same number of rows of the
// same tables written at once with COPY in one transaction, through libpq
// directly, into a fresh database of the same schema.
#pragma once

#include "bench_support.h"

#include <functional>
#include <string>
#include <vector>

namespace rwbench {

struct CopyTable {
    std::string table;
    std::vector<std::string> columns;
    long rows = 0;
    // The text of row r's column c as COPY's text format has it (a plain
    // text needs no escape if it holds no tab, line break or backslash).
    std::function<std::string(long r, size_t c)> value;
};

// The rows a workload left in these tables of a server database, every
// column but the id, as they are stored.
std::vector<CopyTable> rowsIn(const std::string& url, const std::vector<std::string>& tables);

// Seconds, the best of three, each into a database of its own.
double copyFloor(const std::vector<CopyTable>& tables);

// In the server pass: the workload's time against that floor, as a line of
// its own beside the one against the embedded driver.
void addCopyLine(Report& report, const std::string& workload, double time, const std::vector<CopyTable>& tables);

} // namespace rwbench
