/*
 * Wrappers over the project library's exports. Each function looks up the export named after
 * itself in the "prj" library, with a signature matching its arguments. It converts each QString
 * with utf8 and calls the export. Exports that return a list have it passed to takeList together
 * with the library name, and the wrapper returns the result as a QStringList. String lists going
 * the other way are wrapped in ListArgument for the call.
 */
#include "Iprj.h"

#include "library_binding.h"

using rw::client::bind;
using rw::client::takeList;
using rw::client::utf8;

namespace {
// The one library name, used both to bind each export and to hand returned lists back to takeList.
constexpr const char* kPrj = "prj";
using Text = const char*;
} // namespace

namespace Iprj {

QStringList Get_prj_Bydata(const QString& nameFilter, const QString& kind)
{
    // Both strings are converted in the call's own argument list, so their buffers last until the
    // export returns.
    return takeList(kPrj, bind<RwList*(Text, Text)>(kPrj, "Get_prj_Bydata")(utf8(nameFilter), utf8(kind)));
}

QStringList Get_prj_gw_Bydata(const QString& kind)
{
    return takeList(kPrj, bind<RwList*(Text)>(kPrj, "Get_prj_gw_Bydata")(utf8(kind)));
}

QStringList Get_prj_emp_Bydata(const QString& kind)
{
    return takeList(kPrj, bind<RwList*(Text)>(kPrj, "Get_prj_emp_Bydata")(utf8(kind)));
}

QStringList Get_bcf_emp_Bydata(const QString& kind)
{
    return takeList(kPrj, bind<RwList*(Text)>(kPrj, "Get_bcf_emp_Bydata")(utf8(kind)));
}

int I_save_prj_rev(const QString& name, const QString& templateId, const QString& projectId, const QString& kind,
                   const QStringList& assignments, int revision, const QStringList& scoresToDrop)
{
    auto* save = bind<int(Text, Text, Text, Text, const RwList*, int, const RwList*)>(kPrj, "I_save_prj_rev");
    // Kept as locals so the pointers from get() stay valid until save returns.
    rw::client::ListArgument list(assignments), drop(scoresToDrop);
    return save(utf8(name), utf8(templateId), utf8(projectId), utf8(kind), list.get(), revision, drop.get());
}

int Get_prj_rev(const QString& projectId, const QString& kind)
{
    // The revision comes back as a plain int; no list needs taking.
    return bind<int(Text, Text)>(kPrj, "Get_prj_rev")(utf8(projectId), utf8(kind));
}

QStringList Get_prj_sco_lost(const QString& projectId, const QString& kind, const QStringList& assignments)
{
    auto* lost = bind<RwList*(Text, Text, const RwList*)>(kPrj, "Get_prj_sco_lost");
    rw::client::ListArgument list(assignments);
    return takeList(kPrj, lost(utf8(projectId), utf8(kind), list.get()));
}

int I_del_prj(const QString& projectId, const QString& kind)
{
    return bind<int(Text, Text)>(kPrj, "I_del_prj")(utf8(projectId), utf8(kind));
}

QStringList Get_prj_emp_prjid(const QString& projectId, int selector, const QString& kind)
{
    return takeList(kPrj, bind<RwList*(Text, int, Text)>(kPrj, "Get_prj_emp_prjid")(utf8(projectId), selector,
                                                                                   utf8(kind)));
}

} // namespace Iprj
