// The scoring server's routes: the pages, and the JSON interface they use
// (login, tasks, sheet, save, the administrator's board).  Every request is
// checked here against the session's own tasks before the libraries see it.
#pragma once

#include "address_limits.h"
#include "audit_log.h"
#include "sessions.h"
#include "store.h"

#include <string>

namespace httplib {
class Server;
}

namespace rw::web {

struct ApiOptions {
    std::chrono::seconds idleTimeout{30 * 60};
    std::chrono::seconds loginWindow{5 * 60};
    bool secureCookie = false; // under TLS
    std::string address;       // what judges open, for the QR code
};

class ScoringApi {
public:
    ScoringApi(const Store& store, AuditLog& audit, const ApiOptions& options);
    void install(httplib::Server& server);

private:
    const Store& m_store;
    AuditLog& m_audit;
    ApiOptions m_options;
    Sessions m_sessions;
    AddressLimits m_addresses;
};

} // namespace rw::web
