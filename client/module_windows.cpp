#include "frame/module_windows.h"

#include "kpi/TFrm_kpi.h"
#include "org/TFrm_gw_emp.h"
#include "prj/TFrmprj.h"
#include "sco/TFrmpg.h"
#include "stats/TFrm_search.h"
#include "tpl/TFrm_gw_emp_tpl.h"

#include <QWidget>

namespace rw::client {

QWidget* createModuleWindow(const QString& className)
{
    if (className == QLatin1String("TFrm_gw_emp"))
        return new TFrm_gw_emp;
    if (className == QLatin1String("TFrm_kpi"))
        return new TFrm_kpi;
    if (className == QLatin1String("TFrm_gw_emp_tpl"))
        return new TFrm_gw_emp_tpl;
    if (className == QLatin1String("TFrmprj"))
        return new TFrmprj;
    if (className == QLatin1String("TFrmpg"))
        return new TFrmpg;
    if (className == QLatin1String("TFrm_search"))
        return new TFrm_search;
    return nullptr;
}

} // namespace rw::client
