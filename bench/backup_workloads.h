// The administrator's backups at scale: a backup and a restore of a site's
// database through the staff library.
#pragma once

#include "bench_support.h"

namespace rwbench {

void runBackupWorkloads(const Options& options, Report& report);

} // namespace rwbench
