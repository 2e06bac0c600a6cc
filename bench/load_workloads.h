// Thirty judges saving at once, each a process of its own.
#pragma once

#include "bench_support.h"

namespace rwbench {

// On an embedded file, and on the server when there is one.
void runJudgeLoad(const Options& options, Report& report);

// Judges scoring through the scoring server over HTTP, on a file and on
// the server when there is one.
void runWebLoad(const Options& options, Report& report);

} // namespace rwbench
