// The indicator library as tests call it: its real exports, with lists
// turned into vectors.
#pragma once

#include "library.h"

#include <string>
#include <vector>

namespace rwtest {

// Wraps the "kpi" library the same way EmpApi wraps "emp": exports looked up by name, called with
// C strings, and lists turned into vectors through lib.take.
class KpiApi {
public:
    using Strings = std::vector<std::string>;
    KpiApi() : lib("kpi") {}

    Strings list(const std::string& kind, const std::string& dimensionId = "", const std::string& elementId = "") const
    {
        // The export takes dimension, element and kind in that order, although kind comes first in
        // this method so the other two can default to empty.
        return lib.take(lib.fn<RwList*(const char*, const char*, const char*)>("Get_kpi_Bydata")(
            dimensionId.c_str(), elementId.c_str(), kind.c_str()));
    }
    // One indicator row, sent as text in field order from dimension to summary. The defaults are
    // weight "100", definition "定义", points "10", action "add" and kind "1", so a test sets only
    // what it checks.
    struct Level {
        std::string dimension, element, weight = "100", level, definition = "定义", points = "10";
        std::string id, action = "add", kind = "1", summary;
    };
    int add(const Level& l) const
    {
        return lib.fn<int(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                          const char*, const char*, const char*)>("I_add_kpi")(
            l.dimension.c_str(), l.element.c_str(), l.weight.c_str(), l.level.c_str(), l.definition.c_str(),
            l.points.c_str(), l.id.c_str(), l.action.c_str(), l.kind.c_str(), l.summary.c_str());
    }
    int remove(const std::string& id) const { return lib.fn<int(const char*)>("del_kpi")(id.c_str()); }
    int tidy(const std::string& kind) const { return lib.fn<int(const char*)>("I_del_wd_and_ys")(kind.c_str()); }
    int import(const std::string& path, const std::string& kind, const RwProgress* progress = nullptr) const
    {
        // No grid is ever passed, and progress stays null unless a test supplies one.
        return lib.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_kpi_Excel")(
            progress, nullptr, path.c_str(), kind.c_str());
    }
    // [complete, rows stored, first row not taken, why]
    Strings importReport(const std::string& path, const std::string& kind, const RwProgress* progress = nullptr) const
    {
        return lib.take(lib.fn<RwList*(const RwProgress*, const RwGrid*, const char*, const char*)>(
            "Load_kpi_Excel_report")(progress, nullptr, path.c_str(), kind.c_str()));
    }
    int exportGrid(const RwGrid* grid, const std::string& path, const std::string& kind) const
    {
        // The grid is handed through as given.
        return lib.fn<int(const RwGrid*, const char*, const char*)>("kpi_dc_excel")(grid, path.c_str(), kind.c_str());
    }

    Library lib;
};

} // namespace rwtest
