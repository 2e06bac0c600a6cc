// A client test's fresh database and its handles on the libraries, made
// anew for each test function: init() opens them, cleanup() closes them
// once the test's windows are gone.
#pragma once

#include "client_support.h"
#include "emp_api.h"
#include "kpi_api.h"
#include "prj_api.h"
#include "sco_api.h"
#include "tpl_api.h"

#include <memory>

namespace rwtest {

class LibraryHandles {
protected:
    void openLibraries()
    {
        state = std::make_unique<ClientTestState>();
        emp = std::make_unique<EmpApi>();
        kpi = std::make_unique<KpiApi>();
        tpl = std::make_unique<TplApi>();
        prj = std::make_unique<PrjApi>();
        sco = std::make_unique<ScoApi>();
    }
    // The handles go before the database they reach.
    void closeLibraries()
    {
        sco.reset();
        prj.reset();
        tpl.reset();
        kpi.reset();
        emp.reset();
        state.reset();
    }

    std::unique_ptr<ClientTestState> state;
    std::unique_ptr<EmpApi> emp;
    std::unique_ptr<KpiApi> kpi;
    std::unique_ptr<TplApi> tpl;
    std::unique_ptr<PrjApi> prj;
    std::unique_ptr<ScoApi> sco;
};

} // namespace rwtest
