// The template library's exports as the client calls them.  Each call binds
// the export by name (see library_binding.h) and may throw AbortRequest.
#pragma once

#include <QString>
#include <QStringList>

namespace rw::client {
class GridSnapshot;
}

namespace Itpl {

// Pairs of template name and id.
QStringList Get_tpl_Bydata(const QString& nameFilter, const QString& kind);
// Item records, 10 strings each, of every template of the kind.
QStringList Get_tpl_Bydata1(const QString& nameFilter, const QString& kind);
// Item records of one template.
QStringList Get_tpl_Bydata2(const QString& kind, const QString& templateId);
// 1 the name may be used, 0 it is taken, anything else failure.
int Check_tplname(const QString& name, const QString& templateId, const QString& kind);
// The editor's save: 1 saved, 0 the name is taken, -2 it would change the
// elements, weights, levels or points of a template scored on, -3 the
// template is no longer at the revision the editor loaded, anything else
// failure.
int I_add_tpl_rev(const QString& name, const QString& templateId, const QString& kind,
                  const rw::client::GridSnapshot& grid, int revision);
// The template's revision; -1 when there is no such template, -2 when it
// could not be read.
int Get_tpl_rev(const QString& templateId);
// 1 deleted, 0 a project uses the template, anything else failure.
int I_del_tpl(const QString& templateId);
// Pairs of id and name: selector 0 the kind's dimensions, 1 the elements of
// the dimension.
QStringList Get_wd_ys_v(int selector, const QString& parentId, const QString& kind);

} // namespace Itpl
