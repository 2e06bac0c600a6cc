/*
 * Creates the module window named by its class name and gives it the kind it is opened for.
 */
#include "frame/module_windows.h"

#include "kpi/TFrm_kpi.h"
#include "org/TFrm_gw_emp.h"
#include "prj/TFrmprj.h"
#include "sco/TFrmpg.h"
#include "stats/TFrm_search.h"
#include "tpl/TFrm_gw_emp_tpl.h"

#include <QWidget>

namespace rw::client {

QWidget* createModuleWindow(const QString& className, Kind kind)
{
    ListWindow* list = nullptr;
    if (className == QLatin1String("TFrm_gw_emp"))
        list = new TFrm_gw_emp;
    else if (className == QLatin1String("TFrm_kpi"))
        list = new TFrm_kpi;
    else if (className == QLatin1String("TFrm_gw_emp_tpl"))
        list = new TFrm_gw_emp_tpl;
    else if (className == QLatin1String("TFrmprj"))
        list = new TFrmprj;
    else if (className == QLatin1String("TFrmpg"))
        list = new TFrmpg;
    // The five list windows share ListWindow::setKind; TFrm_search is handled on its own.
    if (list) {
        list->setKind(kind);
        return list;
    }
    if (className == QLatin1String("TFrm_search")) {
        auto* search = new TFrm_search;
        search->setKind(kind);
        return search;
    }
    // An unknown name yields nullptr. The window is made without a parent, so the caller owns it.
    return nullptr;
}

} // namespace rw::client
