// The indicator library's exports as the client calls them.  Each call binds
// the export by name (see library_binding.h) and may throw AbortRequest.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QProgressBar;

namespace rw::client {
class GridSnapshot;
}

namespace Ikpi {

// Records of a kind: 8 strings each for kind "1", 9 for kind "2".
QStringList Get_kpi_Bydata(const QString& dimensionId, const QString& elementId, const QString& kind);
// 1 saved, 0 the level already exists, anything else failure.
int I_add_kpi(const QString& dimension, const QString& element, const QString& weight, const QString& level,
              const QString& definition, const QString& points, const QString& id, const QString& action,
              const QString& kind, const QString& summary);
bool del_kpi(const QString& id);
bool I_del_wd_and_ys(const QString& kind);
// [complete "1" or "0", rows stored, the first row not taken as the sheet
// numbers it ("" when none), why].
QStringList Load_kpi_Excel_report(QPointer<QProgressBar> bar, const QString& fileName, const QString& kind);
bool kpi_dc_excel(const rw::client::GridSnapshot& grid, const QString& fileName, const QString& kind);

} // namespace Ikpi
