/*
 * Wraps the indicator library's exports as Qt-typed calls. Each function converts its QString
 * arguments with utf8, looks up the export in the "kpi" library through bind under a function type
 * that must match the export's exact signature, and calls it. Exports that answer lists are passed
 * through takeList; int answers that only signal success are compared with 1.
 */
#include "Ikpi.h"

#include "control_refs.h"
#include "library_binding.h"

using rw::client::bind;
using rw::client::takeList;
using rw::client::utf8;

namespace {
constexpr const char* kKpi = "kpi";
using Text = const char*;
} // namespace

namespace Ikpi {

QStringList Get_kpi_Bydata(const QString& dimensionId, const QString& elementId, const QString& kind)
{
    return takeList(kKpi, bind<RwList*(Text, Text, Text)>(kKpi, "Get_kpi_Bydata")(utf8(dimensionId), utf8(elementId),
                                                                                  utf8(kind)));
}

int I_add_kpi(const QString& dimension, const QString& element, const QString& weight, const QString& level,
              const QString& definition, const QString& points, const QString& id, const QString& action,
              const QString& kind, const QString& summary)
{
    // Ten strings in this fixed order; the int is handed back unchanged, so callers tell "saved"
    // (1) from "level exists" (0) themselves.
    return bind<int(Text, Text, Text, Text, Text, Text, Text, Text, Text, Text)>(kKpi, "I_add_kpi")(
        utf8(dimension), utf8(element), utf8(weight), utf8(level), utf8(definition), utf8(points), utf8(id),
        utf8(action), utf8(kind), utf8(summary));
}

bool del_kpi(const QString& id)
{
    // Only an answer of exactly 1 counts as success; 0 and every other value give false.
    return bind<int(Text)>(kKpi, "del_kpi")(utf8(id)) == 1;
}

bool I_del_wd_and_ys(const QString& kind)
{
    return bind<int(Text)>(kKpi, "I_del_wd_and_ys")(utf8(kind)) == 1;
}

QStringList Load_kpi_Excel_report(QPointer<QProgressBar> bar, const QString& fileName, const QString& kind)
{
    auto* load = bind<RwList*(const RwProgress*, const RwGrid*, Text, Text)>(kKpi, "Load_kpi_Excel_report");
    // The progress reference wraps the guarded bar pointer and lives until the export returns, so
    // the library can report into it through the whole load; no grid is passed.
    rw::client::ProgressRef progress(bar);
    return takeList(kKpi, load(progress.get(), nullptr, utf8(fileName), utf8(kind)));
}

bool kpi_dc_excel(const rw::client::GridSnapshot& grid, const QString& fileName, const QString& kind)
{
    return bind<int(const RwGrid*, Text, Text)>(kKpi, "kpi_dc_excel")(grid.get(), utf8(fileName), utf8(kind)) == 1;
}

} // namespace Ikpi
