/*
 * Storage for the shared indicator state; add_kpi_ret starts at -1.
 */
#include "kpi_state.h"

namespace KpiState {

QStringList kpi_list;
QString kpi_row_id;
int add_kpi_ret = -1;

} // namespace KpiState
