// The project library's workloads: saving and reloading a large project,
// the project list over many, and the staff picker's tree.
#pragma once

#include "bench_support.h"

namespace rwbench {

void runProjectWorkloads(const Options& options, Report& report);

} // namespace rwbench
