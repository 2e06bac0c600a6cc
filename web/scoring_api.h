// The scoring server's routes: the pages, and the JSON interface they use
// (login, tasks, sheet, save, the administrator's board).  One table says
// who may call each route and whether it changes something; the checks
// that follow from it (same site, JSON body, session, CSRF token, the
// judge's own task, the administrator) run in one place before any
// handler, and every answer leaves through one place that adds the
// security headers.
#pragma once

#include "address_limits.h"
#include "audit_log.h"
#include "http_message.h"
#include "route_paths.h"
#include "sessions.h"
#include "store.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rw::web {

struct ApiOptions {
    std::chrono::seconds idleTimeout{30 * 60};
    std::chrono::seconds loginWindow{5 * 60};
    bool secureCookie = false; // under TLS
    std::string address;       // what judges open, for the QR code
};

class ScoringApi : public RequestHandler {
public:
    ScoringApi(const Store& store, AuditLog& audit, const ApiOptions& options);

    bool answersAtOnce(const Request& request) const override;
    Response respond(Request& request) override;
    Response refusal(const Request& request, int status) override;
    std::string togetherKey(const Request& request) const override;
    std::vector<Response> respondTogether(std::vector<Request>& requests) override;

private:
    // JudgeOfProject: a judge, whose task of the path's project is read
    // first.  JudgeOfObject: a judge, whose hold on the path's object the
    // library checks inside its own storing transaction.
    enum class Caller { Anyone, LoggedIn, JudgeOfProject, JudgeOfObject, Administrator };
    // What a handler has to work with once the checks passed.
    struct Call {
        Request& request;
        Response& response;
        std::optional<Session> session;
        std::optional<Task> task; // a judge's own task, for routes of a project
        std::string token;        // the session's
    };
    struct Route {
        const char* method;
        RoutePath path;
        Caller caller;
        bool changes;  // same site only, a JSON body, and the session's CSRF token
        bool atOnce;   // answered on the connections' thread (pages from memory)
        std::function<void(Call&)> handle;
        bool together = false; // saves: stored together with others waiting, in one commit
    };

    void installRoutes();
    const Route* find(const Request& request, std::vector<std::string>& ids, bool& badId) const;
    // The checks the route's table entry asks for; false once an answer is
    // given.  `stamp`: the session's account's password stamp as read now,
    // when the caller read it already (for many requests at once).
    bool admit(const Route& route, Call& call, const std::optional<std::string>& stamp = std::nullopt);
    void finish(const Request& request, Response& response) const;

    void login(Call& call);
    void logout(Call& call);
    void session(Call& call);
    void tasks(Call& call);
    void sheet(Call& call);
    void save(Call& call);
    // A save's order once its request passed its checks; nothing when it
    // was answered already.
    std::optional<SaveOrder> saveOrder(Call& call);
    void saved(Call& call, const SaveOrder& order, const SaveResult& result);
    void refuseSave(Call& call, const SaveOrder& order, int status, const char* text);
    void total(Call& call);
    void board(Call& call);
    void addressCode(Call& call);

    const Store& m_store;
    AuditLog& m_audit;
    ApiOptions m_options;
    Sessions m_sessions;
    AddressLimits m_addresses;
    std::vector<Route> m_routes;
};

} // namespace rw::web
