// The statistics library's exports as the client calls them.  Each call
// binds the export by name (see library_binding.h) and may throw
// AbortRequest.
#pragma once

#include <QString>
#include <QStringList>

namespace rw::client {
class GridSnapshot;
}

namespace Iquery {

// Query kind 0 or 2: object id, name, department [, post]; 1: object id,
// name, department, judge id [, post], per object and judge.
QStringList Get_s_gw_reg(const QString& projectId, int query, const QString& kind);
// Query kind 0 or 2: judge id, weight, judge name, object id; 1: judge id,
// judge name.
QStringList Get_s_emp_reg(const QString& projectId, int query, const QString& kind);
// Dimension id, element id, dimension name, element name.
QStringList Get_s_wd_ys_reg(const QString& projectId);
// Nine fields per stored choice: dimension id, element id, element weight,
// -, -, points, -, judge id, object id.
QStringList Get_s_mx_reg(const QString& projectId, const QString& kind);
// Judge id, object id, total.
QStringList Get_s_hz_reg(const QString& projectId, const QString& kind);
// The project's analysis: the numbers of objects and judges, then 11 fields
// per object, 6 per judge, 4 of Kendall's W, 8 per graded object.
QStringList Get_s_fx_reg(const QString& projectId, const QString& kind, int rule, int grades,
                         const QString& boundaries, const QString& variationPercent, const QString& correlation);
// Writes the result grid as shown; true when the file is written.
bool pg_dc_excel(const rw::client::GridSnapshot& grid, const QString& fileName, const QString& title,
                 const QString& view, int rule, const QString& kind);

} // namespace Iquery
