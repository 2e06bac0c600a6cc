/*
 * Turns the editor's grid into template rows, one per level, and rejects the whole grid at the
 * first unfit row. Each row's cells are trimmed, parsed within their limits and checked. A set
 * catches a level repeated within its element, and a map keeps each element's first weight so that
 * its later rows must agree. After the last row, the distinct elements' weights must add up to
 * kTotalWeight.
 */
#include "template_grid.h"

#include "sheet/list_sheet.h"
#include "util/text.h"

#include <map>
#include <set>
#include <tuple>

namespace rw::tpl {

std::optional<std::vector<TemplateRow>> readTemplateGrid(const RwGrid& grid, int kind)
{
    if ((kind != 1 && kind != 2) || !grid.row_count || !grid.cell)
        return std::nullopt;
    const int rows = grid.row_count(grid.ctx);
    // Kind 2 has a summary column after the element, so every later column moves one to the right:
    // the weight is column 3 in kind 1 and column 4 in kind 2.
    const int shift = kind == 2 ? 1 : 0;
    auto cell = [&](int col, int row) { return trimmed(sheet::gridCell(grid, col, row)); };
    std::vector<TemplateRow> out;
    std::set<std::tuple<std::string, std::string, std::int64_t>> levels;
    std::map<std::pair<std::string, std::string>, std::int64_t> weights;
    // Row 0 is skipped because data rows start at row 1.
    for (int row = 1; row < rows; ++row) {
        TemplateRow r;
        r.dimension = cell(1, row);
        r.element = cell(2, row);
        if (kind == 2)
            r.summary = cell(3, row);
        const std::string weight = cell(3 + shift, row), level = cell(4 + shift, row);
        r.definition = cell(5 + shift, row);
        const std::string points = cell(6 + shift, row), indicator = cell(7 + shift, row);
        const auto weightValue = parseDigits(weight, kTotalWeight);
        const auto levelValue = parseDigits(level, kLargestLevel);
        const auto pointsValue = parseDigits(points, kLargestPoints);
        if (looksBlank(r.definition) || (kind == 2 && looksBlank(r.summary)) || !weightValue || !levelValue ||
            !pointsValue || !cleanNames({&r.dimension, &r.element}) ||
            !acceptable({indicator}, {r.summary, r.definition}))
            return std::nullopt;
        r.weight = *weightValue;
        r.level = *levelValue;
        r.points = *pointsValue;
        if (!indicator.empty()) {
            r.indicatorId = parseInteger(indicator);
            if (!r.indicatorId)
                return std::nullopt;
        }
        // Keys are names, so the same element name under two dimensions counts as two elements.
        if (!levels.insert({r.dimension, r.element, r.level}).second)
            return std::nullopt;
        // The weight counts once per element: three levels of one element, each row with weight
        // 300, add 300 to the total, not 900.
        const auto [at, added] = weights.emplace(std::pair{r.dimension, r.element}, r.weight);
        if (!added && at->second != r.weight)
            return std::nullopt;
        out.push_back(std::move(r));
    }
    std::int64_t total = 0;
    for (const auto& [element, weight] : weights)
        total += weight;
    if (out.empty() || total != kTotalWeight)
        return std::nullopt;
    return out;
}

} // namespace rw::tpl
