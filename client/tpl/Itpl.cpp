/*
 * Wrappers that pass the template library's exports their arguments and return what they answer.
 * Each function binds its export by name, with the signature given as the template argument, and
 * converts every QString argument with utf8. Integer answers are returned as they are; a returned
 * RwList* is turned into a QStringList by takeList.
 */
#include "Itpl.h"

#include "control_refs.h"
#include "library_binding.h"

using rw::client::bind;
using rw::client::takeList;
using rw::client::utf8;

namespace {
// The library that every export here is bound in; takeList is given the same name for the lists
// this library returns.
constexpr const char* kTpl = "tpl";
using Text = const char*;
} // namespace

namespace Itpl {

QStringList Get_tpl_Bydata(const QString& nameFilter, const QString& kind)
{
    return takeList(kTpl, bind<RwList*(Text, Text)>(kTpl, "Get_tpl_Bydata")(utf8(nameFilter), utf8(kind)));
}

QStringList Get_tpl_Bydata1(const QString& nameFilter, const QString& kind)
{
    return takeList(kTpl, bind<RwList*(Text, Text)>(kTpl, "Get_tpl_Bydata1")(utf8(nameFilter), utf8(kind)));
}

QStringList Get_tpl_Bydata2(const QString& kind, const QString& templateId)
{
    return takeList(kTpl, bind<RwList*(Text, Text)>(kTpl, "Get_tpl_Bydata2")(utf8(kind), utf8(templateId)));
}

int Check_tplname(const QString& name, const QString& templateId, const QString& kind)
{
    return bind<int(Text, Text, Text)>(kTpl, "Check_tplname")(utf8(name), utf8(templateId), utf8(kind));
}

int I_add_tpl_rev(const QString& name, const QString& templateId, const QString& kind,
                  const rw::client::GridSnapshot& grid, int revision)
{
    // The grid is passed as the snapshot's raw pointer, so the caller's snapshot must stay alive
    // until the export returns.
    return bind<int(Text, Text, Text, const RwGrid*, int)>(kTpl, "I_add_tpl_rev")(utf8(name), utf8(templateId),
                                                                                 utf8(kind), grid.get(), revision);
}

int Get_tpl_rev(const QString& templateId)
{
    return bind<int(Text)>(kTpl, "Get_tpl_rev")(utf8(templateId));
}

int I_del_tpl(const QString& templateId)
{
    return bind<int(Text)>(kTpl, "I_del_tpl")(utf8(templateId));
}

QStringList Get_wd_ys_v(int selector, const QString& parentId, const QString& kind)
{
    return takeList(kTpl, bind<RwList*(int, Text, Text)>(kTpl, "Get_wd_ys_v")(selector, utf8(parentId), utf8(kind)));
}

} // namespace Itpl
