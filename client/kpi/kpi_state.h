// What the indicator windows share across their lifetimes.
#pragma once

#include <QStringList>

namespace KpiState {

// The records shown in the indicator grid (8 or 9 strings each).
extern QStringList kpi_list;
// The id of the indicator to select again after a reload; empty for none.
extern QString kpi_row_id;
// The library's answer to the editor's last save.
extern int add_kpi_ret;

inline int strideOf(const QString& kind) { return kind.trimmed() == QLatin1String("2") ? 9 : 8; }

} // namespace KpiState
