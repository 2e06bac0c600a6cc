/*
 * Wraps the statistics library's exports for the client. Each function binds one export by name
 * with its exact C signature, converts its QString arguments to UTF-8 text, and hands the returned
 * list to takeList with the library's name to get a QStringList back. Two helpers cover the
 * exports whose arguments have the same shape.
 */
#include "Iquery.h"

#include "control_refs.h"
#include "library_binding.h"

using rw::client::bind;
using rw::client::takeList;
using rw::client::utf8;

namespace {
constexpr const char* kIquery = "Iquery";
using Text = const char*;

// Serves the exports that take only the project id and the kind, both as text.
QStringList projectList(const char* name, const QString& projectId, const QString& kind)
{
    return takeList(kIquery, bind<RwList*(Text, Text)>(kIquery, name)(utf8(projectId), utf8(kind)));
}

// Serves the exports that also take the query kind as a plain int between the project and the
// kind.
QStringList queryList(const char* name, const QString& projectId, int query, const QString& kind)
{
    return takeList(kIquery, bind<RwList*(Text, int, Text)>(kIquery, name)(utf8(projectId), query, utf8(kind)));
}
} // namespace

namespace Iquery {

QStringList Get_s_gw_reg(const QString& projectId, int query, const QString& kind)
{
    return queryList("Get_s_gw_reg", projectId, query, kind);
}

QStringList Get_s_emp_reg(const QString& projectId, int query, const QString& kind)
{
    return queryList("Get_s_emp_reg", projectId, query, kind);
}

QStringList Get_s_wd_ys_reg(const QString& projectId)
{
    return takeList(kIquery, bind<RwList*(Text)>(kIquery, "Get_s_wd_ys_reg")(utf8(projectId)));
}

QStringList Get_s_mx_reg(const QString& projectId, const QString& kind)
{
    return projectList("Get_s_mx_reg", projectId, kind);
}

QStringList Get_s_hz_reg(const QString& projectId, const QString& kind)
{
    return projectList("Get_s_hz_reg", projectId, kind);
}

QStringList Get_s_fx_reg(const QString& projectId, const QString& kind, int rule, int grades,
                         const QString& boundaries, const QString& variationPercent, const QString& correlation)
{
    // The analysis takes the grade count and rule as ints, and the boundaries and both thresholds
    // as text already formatted by the caller.
    auto* analyse = bind<RwList*(Text, Text, int, int, Text, Text, Text)>(kIquery, "Get_s_fx_reg");
    return takeList(kIquery, analyse(utf8(projectId), utf8(kind), rule, grades, utf8(boundaries),
                                     utf8(variationPercent), utf8(correlation)));
}

bool pg_dc_excel(const rw::client::GridSnapshot& grid, const QString& fileName, const QString& title,
                 const QString& view, int rule, const QString& kind)
{
    auto* write = bind<int(const RwGrid*, Text, Text, Text, int, Text)>(kIquery, "pg_dc_excel");
    // Only a return of exactly 1 counts as written, so any other value, including other nonzero
    // ones, gives false.
    return write(grid.get(), utf8(fileName), utf8(title), utf8(view), rule, utf8(kind)) == 1;
}

} // namespace Iquery
