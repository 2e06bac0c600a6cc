// The template library's workloads: saving a large template and listing
// many, each against the raw engine.
#pragma once

#include "bench_support.h"

namespace rwbench {

void runTemplateWorkloads(const Options& options, Report& report);

} // namespace rwbench
