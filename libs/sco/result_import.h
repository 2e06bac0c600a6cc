// Importing judges' result files into a project: every file is checked
// before anything is stored, then all are stored in one transaction.
#pragma once

#include "abi/rankwise_abi.h"
#include "db/driver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rw::sco {

// "" when every file was stored; otherwise a message naming the file and
// the reason, and nothing stored.
std::string importResults(db::Connection& db, const std::vector<std::string>& files, std::int64_t project, int kind,
                          const RwProgress* progress);

} // namespace rw::sco
