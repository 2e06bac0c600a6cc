// The organisation's workloads: staff imports, the staff list, exports,
// login and seeding, each against the raw engine where one applies.
#pragma once

#include "bench_support.h"

namespace rwbench {

void runStaffWorkloads(const Options& options, Report& report);

} // namespace rwbench
