// The indicator library's C boundary: a thin layer over indicators and
// their workbooks.  One connection serves every call, guarded by one
// process-wide lock; no error crosses the boundary.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"
#include "db/backup.h"
#include "db/shared_connection.h"
#include "indicator_sheet.h"
#include "indicators.h"
#include "sheet/reader.h"
#include "util/text.h"

using rw::arg;
using rw::db::Connection;

namespace {

rw::db::SharedConnection& indicatorDatabase()
{
    // A function-local static, built on first use and shared by every export in this file.
    static rw::db::SharedConnection connection;
    return connection;
}

// Reads the workbook, then merges its rows under the library's lock.
rw::kpi::ImportReport importWorkbook(const RwProgress* progress, const std::string& file, const std::string& kind)
{
    // Starts as the failure answer; only the reason changes before each early return.
    rw::kpi::ImportReport refused;
    refused.complete = false;
    // The kind must parse to a nonzero kind before the file is opened.
    if (!rw::acceptable({kind}, {file}) || rw::parseKind(kind) == 0) {
        refused.why = "参数不正确";
        return refused;
    }
    rw::sheet::Table table;
    // The workbook is read before the lock is taken, so a slow or refused read does not hold up
    // other calls.
    if (!rw::sheet::readFirstSheet(file, table)) {
        refused.why = "文件不是可读的Excel工作簿，或超出了一份名单的大小";
        return refused;
    }
    // Set last so that runOr answers this report when it cannot run the work.
    refused.why = "数据库不可用";
    return indicatorDatabase().runOr(refused, [&](Connection& db) {
        // Runs under the lock, before any row is merged.
        rw::db::keepSafetyCopyOfDatabase("indicator-import");
        return rw::kpi::importIndicators(db, table, rw::parseKind(kind), progress);
    });
}

} // namespace

extern "C" {

RW_EXPORT RwList* Get_kpi_Bydata(const char* dimensionId, const char* elementId, const char* kind)
{
    const std::string dimension = arg(dimensionId);
    const std::string element = arg(elementId);
    const std::string which = arg(kind);
    // Unfit arguments answer an empty list, and a kind that parses to anything but 1 or 2 also
    // gets an empty list from indicators.
    if (!rw::acceptable({dimension, element, which}))
        return rw::makeList({});
    return rw::makeList(indicatorDatabase().runOr(rw::kpi::FlatList{}, [&](Connection& db) {
        return rw::kpi::indicators(db, dimension, element, rw::parseKind(which));
    }));
}

RW_EXPORT int I_add_kpi(const char* dimension, const char* element, const char* weight, const char* level,
                        const char* definition, const char* points, const char* id, const char* action,
                        const char* kind, const char* summary)
{
    rw::kpi::Indicator in;
    in.dimension = arg(dimension);
    in.element = arg(element);
    in.definition = arg(definition);
    in.summary = arg(summary);
    const std::string weightText = arg(weight), levelText = arg(level), pointsText = arg(points);
    const std::string idText = arg(id), actionText = rw::trimmed(arg(action)), kindText = arg(kind);
    // Definition and summary go in acceptable's second list, apart from the other texts, and a
    // blank definition refuses the save.
    if (!rw::acceptable({weightText, levelText, pointsText, idText, actionText, kindText}, {in.definition, in.summary}) ||
        !rw::cleanNames({&in.dimension, &in.element}) || rw::looksBlank(in.definition))
        return rw::kpi::kSaveFailed;
    in.kind = rw::parseKind(kindText);
    // Each number is read with its own limit from indicators.h; an empty result refuses the save.
    const auto weightValue = rw::parseDigits(weightText, rw::kpi::kLargestWeight);
    const auto levelValue = rw::parseDigits(levelText, rw::kpi::kLargestLevel);
    const auto pointsValue = rw::parseDigits(pointsText, rw::kpi::kLargestPoints);
    if (in.kind == 0 || !weightValue || !levelValue || !pointsValue)
        return rw::kpi::kSaveFailed;
    in.weight = *weightValue;
    in.level = *levelValue;
    in.points = *pointsValue;
    // Kind 1 elements carry no summary, so any summary given is dropped.
    if (in.kind == 1)
        in.summary.clear();
    std::optional<rw::kpi::Id> edited;
    // Only "edit" reads the id, which must be an integer; "add" ignores it, and any other action
    // refuses the save.
    if (actionText == "edit") {
        edited = rw::parseInteger(idText);
        if (!edited)
            return rw::kpi::kSaveFailed;
    } else if (actionText != "add") {
        return rw::kpi::kSaveFailed;
    }
    // Answers saveIndicator's SaveResult as an int, or kSaveFailed when the work cannot run.
    return indicatorDatabase().runOr(int(rw::kpi::kSaveFailed),
                                     [&](Connection& db) { return rw::kpi::saveIndicator(db, in, edited); });
}

RW_EXPORT int del_kpi(const char* id)
{
    const std::string text = arg(id);
    // An unfit or non-integer id answers 0 without touching the database.
    const auto number = rw::acceptable({text}) ? rw::parseInteger(text) : std::nullopt;
    if (!number)
        return 0;
    return indicatorDatabase().runOr(0, [&](Connection& db) { return rw::kpi::deleteLevel(db, *number) ? 1 : 0; });
}

RW_EXPORT int I_del_wd_and_ys(const char* kind)
{
    const std::string text = arg(kind);
    const int which = rw::acceptable({text}) ? rw::parseKind(text) : 0;
    if (which == 0)
        return 0;
    // Answers 1 once tidy returns, and 0 when the work cannot run.
    return indicatorDatabase().runOr(0, [&](Connection& db) {
        rw::kpi::tidy(db, which);
        return 1;
    });
}

RW_EXPORT int Load_kpi_Excel(const RwProgress* progress, const RwGrid* grid, const char* fileName, const char* kind)
{
    (void)grid; // the caller's grid is not read
    // Only the complete flag reaches the caller, as 1 or 0.
    return importWorkbook(progress, arg(fileName), arg(kind)).complete ? 1 : 0;
}

// The import with what it did: [complete "1" or "0", rows stored, the
// first row not taken as the sheet numbers it ("" when none), why].
RW_EXPORT RwList* Load_kpi_Excel_report(const RwProgress* progress, const RwGrid* grid, const char* fileName,
                                        const char* kind)
{
    (void)grid; // the caller's grid is not read
    try {
        const rw::kpi::ImportReport report = importWorkbook(progress, arg(fileName), arg(kind));
        // Four entries; the refused row number is empty when the report holds none.
        return rw::makeList({report.complete ? "1" : "0", std::to_string(report.stored),
                             report.firstRefusedRow ? std::to_string(*report.firstRefusedRow) : "", report.why});
    } catch (...) {
        // An exception from the import or from building the list answers a failed report of the
        // same shape.
        return rw::makeList({"0", "0", "", "导入失败"});
    }
}

RW_EXPORT int kpi_dc_excel(const RwGrid* grid, const char* fileName, const char* kind)
{
    try {
        const std::string file = arg(fileName);
        const std::string kindText = arg(kind);
        if (!rw::acceptable({kindText}, {file}))
            return 0;
        // Answers 1 when exportIndicators succeeds; the kind is passed as parsed, including 0.
        return rw::kpi::exportIndicators(grid, file, rw::parseKind(kindText)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
