// The scoring library's exports as the client calls them.  Each call binds
// the export by name (see library_binding.h) and may throw AbortRequest.
// (The statistics library has a pg_dc_excel of its own; this is the
// scoring sheet's.)
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QProgressBar;

namespace rw::client {
class GridSnapshot;
}

namespace Isco {

// Task records: project id, name, template id, state.
QStringList Get_sco_Bydata(const QString& kind, const QString& userId);
// Object records of the user's projects (all objects for no user).
QStringList Get_pg_gw_Bydata(const QString& userId, const QString& kind);
QStringList Get_pg_w_y_Bydata(const QString& templateId);
QStringList Get_pg_mx_Bydata(const QString& templateId, const QString& kind);
QStringList Get_pg_Lj_Bydata(const QString& projectId, const QString& userId, const QString& kind);
// The object's choices replaced by these levels as a whole; true when stored.
bool I_save_sco(const QString& projectId, const QString& userId, const QString& objectId, const QString& kind,
                const QStringList& levelIds);
// Writes the judge's results of the project; true when the file is written.
bool pg_dc_excel(const rw::client::GridSnapshot& objects, const QStringList& elements, const QStringList& levels,
                 const QStringList& choices, const QStringList& objectRecords, const QString& fileName,
                 const QString& projectName, const QString& judgeName, const QString& projectId, const QString& kind);
// The answer's first string: "" when every file was stored, else why not.
QStringList Load_result_Excel(QPointer<QProgressBar> bar, const QStringList& fileNames, const QString& projectId,
                              const QString& kind);

} // namespace Isco
