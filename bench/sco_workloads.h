// The scoring library's workloads: saving one object's choices, opening
// the scoring sheet, importing judges' result files.
#pragma once

#include "bench_support.h"

namespace rwbench {

void runScoringWorkloads(const Options& options, Report& report);

} // namespace rwbench
