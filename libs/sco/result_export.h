// Writing a judge's results of a project from the scoring sheet's lists.
#pragma once

#include "abi/rankwise_abi.h"
#include "db/driver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rw::sco {

struct ExportRequest {
    const RwGrid* grid = nullptr; // the sheet's objects: name in column 1, id in column 3
    std::vector<std::string> elements, levels, choices, objects;
    std::string file, projectName, judgeName;
    std::int64_t project = 0;
    int kind = 0;
};

// False when a level is missing for an object's element, the judge cannot
// be told apart, or the file cannot be written.
bool exportResults(db::Connection& db, const ExportRequest& request);

} // namespace rw::sco
