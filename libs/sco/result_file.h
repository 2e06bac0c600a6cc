// A judge's results of one project as a workbook: readable by a person
// (each object with each element, the level ticked with its definition and
// points, each object's total), and carrying, as text cells, the kind and
// the ids the import checks them by.
#pragma once

#include "sheet/reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rw::sco {

struct ResultLine {
    std::string object;     // display name
    std::string dimension, element, level, definition, points;
    std::string total;      // on an object's first line
    std::string objectId, elementId, levelId;
};

struct ResultFile {
    int kind = 0;
    std::string projectName, judgeName;
    std::string projectId, judgeId;
    std::vector<ResultLine> lines;
};

// Writes .xlsx when the name says so, .xls otherwise.
bool writeResultFile(const ResultFile& file, const std::string& path);

// One choice of a read result file.
struct ResultChoice {
    std::int64_t kind, project, judge, object, element, level;
};

// The choices of a result file; nothing, with a reason, when the sheet is
// no result file or a line is unreadable.
std::optional<std::vector<ResultChoice>> readResultFile(const sheet::Table& table, std::string& why);

} // namespace rw::sco
