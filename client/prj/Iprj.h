// The project library's exports as the client calls them.  Each call binds
// the export by name (see library_binding.h) and may throw AbortRequest.
#pragma once

#include <QString>
#include <QStringList>

namespace Iprj {

// Project id, name, template id.
QStringList Get_prj_Bydata(const QString& nameFilter, const QString& kind);
// Project id, object name, object id.
QStringList Get_prj_gw_Bydata(const QString& kind);
// Project id, judge name, judge id, weight, object id.
QStringList Get_prj_emp_Bydata(const QString& kind);
// Project id, judge name, judge id: each project's judges once each.
QStringList Get_bcf_emp_Bydata(const QString& kind);
// The editor's save: 1 saved, 0 the name exists, -2 the project has scores
// and the template changed, -3 when the project is no longer at the revision
// the editor loaded (or gone), -4 when it would drop stored choices of a
// judge of an object not named in scoresToDrop ("object id|judge id").
int I_save_prj_rev(const QString& name, const QString& templateId, const QString& projectId, const QString& kind,
                   const QStringList& assignments, int revision, const QStringList& scoresToDrop);
// The project's revision; -1 when there is no such project, -2 when it
// could not be read.
int Get_prj_rev(const QString& projectId, const QString& kind);
// Object id, judge id, object name, judge name of each judge whose stored
// choices a save of these assignments would drop.
QStringList Get_prj_sco_lost(const QString& projectId, const QString& kind, const QStringList& assignments);
// 1 when the project, its assignments and its scores are gone.
int I_del_prj(const QString& projectId, const QString& kind);
// Pairs of id and name: selector 0 the project's objects, 1 its judges.
QStringList Get_prj_emp_prjid(const QString& projectId, int selector, const QString& kind);

} // namespace Iprj
