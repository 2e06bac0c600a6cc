#include "indicator_sheet.h"

#include "db/transaction.h"
#include "indicators.h"
#include "sheet/list_sheet.h"
#include "util/text.h"

namespace rw::kpi {

namespace {

constexpr size_t kHeaderRows = 2;

const sheet::ListLayout kPostIndicators{"岗位评估指标库",
                                        {"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"},
                                        {16, 16, 8, 8, 60, 8},
                                        {0, 1, 2, 3, 4, 5},
                                        0};
const sheet::ListLayout kCompetencyIndicators{
    "胜任力指标库",
    {"评估纬度", "评估要素", "要素概述", "权重", "级别", "分级定义说明", "点值"},
    {16, 16, 36, 8, 8, 44, 8},
    {0, 1, 2, 3, 4, 5, 6},
    0};

void report(const RwProgress* progress, void (*RwProgress::*call)(void*, int), int value)
{
    if (progress && progress->*call)
        (progress->*call)(progress->ctx, value);
}

// One row as an indicator; nothing, with the reason, when a field is
// missing or unfit.
std::optional<Indicator> rowIndicator(const sheet::Table& table, size_t row, int kind, std::string& why)
{
    const size_t shift = kind == 2 ? 1 : 0;
    Indicator in;
    in.kind = kind;
    in.dimension = table.cell(row, 0);
    in.element = table.cell(row, 1);
    if (kind == 2)
        in.summary = table.cell(row, 2);
    const auto weight = sheetCount(table.cell(row, 2 + shift), kLargestWeight);
    const auto level = sheetCount(table.cell(row, 3 + shift), kLargestLevel);
    in.definition = table.cell(row, 4 + shift);
    const auto points = sheetCount(table.cell(row, 5 + shift), kLargestPoints);
    if (looksBlank(in.definition) || (kind == 2 && looksBlank(in.summary))) {
        why = "缺少分级定义说明或要素概述";
        return std::nullopt;
    }
    if (!weight || !level || !points) {
        why = "权重、级别或点值不是整数";
        return std::nullopt;
    }
    if (!cleanNames({&in.dimension, &in.element})) {
        why = "评估纬度或评估要素的名称为空或包含控制字符";
        return std::nullopt;
    }
    if (!acceptable({}, {in.summary, in.definition})) {
        why = "文字过长";
        return std::nullopt;
    }
    in.weight = *weight;
    in.level = *level;
    in.points = *points;
    return in;
}

bool rowIsEmpty(const sheet::Table& table, size_t row, size_t columns)
{
    for (size_t c = 0; c < columns; ++c)
        if (!table.cell(row, c).empty())
            return false;
    return true;
}

void mergeRow(db::Connection& db, const Indicator& in)
{
    const Id dimension = steps::dimensionFor(db, in.kind, in.dimension);
    const Id element = steps::elementFor(db, dimension, in.element, in.weight, in.summary);
    // The sheet sets what the editor cannot: the element's weight.
    steps::setElementWeight(db, element, in.weight);
    if (in.kind == 2)
        steps::setElementSummary(db, element, in.summary);
    if (const Id level = steps::levelOf(db, element, in.level))
        steps::changeLevel(db, level, in, dimension, element);
    else
        steps::addLevel(db, in, dimension, element);
}

} // namespace

std::optional<std::int64_t> sheetCount(const std::string& text, std::int64_t largest)
{
    std::string value = trimmed(text);
    // A number cell written by a spreadsheet program may carry ".0".
    if (const size_t point = value.find('.'); point != std::string::npos) {
        if (point == 0 || value.find_first_not_of('0', point + 1) != std::string::npos)
            return std::nullopt;
        value.resize(point);
    }
    return parseDigits(value, largest);
}

ImportReport importIndicators(db::Connection& db, const sheet::Table& table, int kind, const RwProgress* progress)
{
    const size_t columns = kind == 2 ? 7 : 6;
    const std::vector<size_t> rows = table.rowsWithCells(kHeaderRows);
    report(progress, &RwProgress::set_total, static_cast<int>(rows.size()));

    ImportReport result;
    auto refused = [&](size_t row, const std::string& why) {
        result.complete = false;
        if (!result.firstRefusedRow) {
            result.firstRefusedRow = row + 1;
            result.why = why;
        }
    };
    db::Transaction transaction(db);
    int position = 0;
    for (const size_t r : rows) {
        report(progress, &RwProgress::set_position, ++position);
        if (rowIsEmpty(table, r, columns))
            continue;
        std::string why;
        const auto indicator = rowIndicator(table, r, kind, why);
        if (!indicator) {
            refused(r, why);
            continue;
        }
        db.savepoint("import_row");
        try {
            mergeRow(db, *indicator);
            db.releaseSavepoint("import_row");
            ++result.stored;
        } catch (const db::Error&) {
            db.rollbackToSavepoint("import_row");
            db.releaseSavepoint("import_row");
            refused(r, "无法保存");
            break;
        }
    }
    transaction.commit();
    return result;
}

bool exportIndicators(const RwGrid* grid, const std::string& name, int kind)
{
    if (kind != 1 && kind != 2)
        return false;
    return sheet::saveListSheet(grid, kind == 1 ? kPostIndicators : kCompetencyIndicators, name);
}

} // namespace rw::kpi
