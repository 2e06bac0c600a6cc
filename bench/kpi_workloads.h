// The indicator library's workloads: importing a library of levels and
// listing it, each against the raw engine.
#pragma once

#include "bench_support.h"

namespace rwbench {

void runIndicatorWorkloads(const Options& options, Report& report);

} // namespace rwbench
