// The statistics library's workloads: the lists of a summary and of the
// detail views of a large project, and the window's build of each view.
#pragma once

#include "bench_support.h"

namespace rwbench {

void runStatisticsWorkloads(const Options& options, Report& report);

} // namespace rwbench
