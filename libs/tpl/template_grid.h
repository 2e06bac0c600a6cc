// The template editor's grid as the library reads it: one row per level,
// checked as the editor checks it before a save.
#pragma once

#include "abi/rankwise_abi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rw::tpl {

struct TemplateRow {
    std::string dimension, element, summary, definition;
    std::int64_t weight = 0, level = 0, points = 0;
    std::optional<std::int64_t> indicatorId; // the indicator level it came from
};

inline constexpr std::int64_t kTotalWeight = 1000;
inline constexpr std::int64_t kLargestLevel = 999'999;
inline constexpr std::int64_t kLargestPoints = 999'999;

// Data rows 1 on; column 0 is empty; kind 1: dimension, element, weight,
// level, definition, points, indicator id; kind 2 with the summary after
// the element.  Nothing when a cell is empty or unfit, a level repeats
// within its element, an element's rows disagree on the weight, or the
// weights (once per element) do not total 1000.
std::optional<std::vector<TemplateRow>> readTemplateGrid(const RwGrid& grid, int kind);

} // namespace rw::tpl
