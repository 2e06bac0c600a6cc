/*
 * Answers the scoring API from a table of routes. respond finds the route, admit runs its checks,
 * the route's handler builds the answer, and finish adds the headers every answer carries. The
 * checks are cross-site origin, JSON body, session, password stamp, CSRF token and caller role.
 * Saves that the server groups by togetherKey go through respondTogether instead: they are checked
 * one by one and stored in a single store commit. Open sessions and the per-address login lockouts
 * live in m_sessions and m_addresses and are shared by every request. The constructor fills the
 * route table, which find and so every other entry point reads.
 */
#include "scoring_api.h"

#include "client_address.h"
#include "input_rules.h"
#include "pages.h"
#include "qr_code.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace rw::web {

namespace {

using nlohmann::json;

const char* const kJson = "application/json; charset=utf-8";
const char* const kMalformed = "请求格式不正确";
const char* const kStalePage = "请求无效，请刷新页面！";
const char* const kNotYours = "这不是您的评估任务！";
const char* const kLockedOut = "登录失败次数过多，请5分钟后再试！";

void answer(Response& res, int status, const json& body)
{
    res.status = status;
    res.contentType = kJson;
    res.body = body.dump();
}

// Every refusal: its status and a Chinese text, nothing more.
void refuse(Response& res, int status, const char* text)
{
    // Clearing first drops any header, such as Set-Cookie, or body set before the refusal, so only
    // the status and the error text remain.
    res = {};
    answer(res, status, json{{"error", text}});
}

// Compares ASCII case-insensitively, and different lengths never match.
bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view withoutBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Each step skips spaces and semicolons, then tests whether the cookie starting there is
// rw_session. For "a=1; rw_session=xyz; b=2" the first cookie fails, the scan moves past index 3
// to index 5, and "xyz" is returned. An absent cookie gives the empty token.
std::string cookieToken(const Request& req)
{
    const std::string cookies = req.header("cookie");
    const std::string name = "rw_session=";
    size_t at = 0;
    while (at < cookies.size()) {
        while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';'))
            ++at;
        if (cookies.compare(at, name.size(), name) == 0) {
            const size_t end = cookies.find(';', at);
            return cookies.substr(at + name.size(), end == std::string::npos ? std::string::npos
                                                                              : end - at - name.size());
        }
        const size_t next = cookies.find(';', at);
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return {};
}

// A request another site's page made: the browser says so, or names
// another origin than this server as seen by the browser.
bool crossSite(const Request& req)
{
    // A request with no Origin header, such as a same-origin GET or a non-browser client, is not
    // treated as cross-site.
    if (sameText(req.header("sec-fetch-site"), "cross-site"))
        return true;
    if (!req.hasHeader("origin"))
        return false;
    const std::string origin = req.header("origin");
    const std::string host = req.header("host");
    // An Origin with no Host to compare against counts as cross-site.
    if (host.empty())
        return true;
    // Behind a trusted proxy the browser may have spoken TLS to the proxy.
    const bool https = sameText(origin, "https://" + host) && (req.secure || req.viaTrustedProxy);
    const bool http = sameText(origin, "http://" + host) && (!req.secure || req.viaTrustedProxy);
    return !https && !http;
}

// A body, when there is one, is JSON and says so.
bool declaresJson(const Request& req)
{
    // A request without a Content-Type passes only when its body is empty.
    if (!req.hasHeader("content-type"))
        return req.body.empty();
    const std::string type = req.header("content-type");
    // Only the media type before any ';' is compared, trimmed and case-insensitively, so
    // "Application/JSON ; charset=utf-8" passes.
    return sameText(withoutBlanks(std::string_view(type).substr(0, type.find(';'))), "application/json");
}

// A JSON object body, or nothing for anything else.
std::optional<json> objectBody(const Request& req)
{
    // With exceptions off, invalid JSON comes back discarded instead of throwing.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return std::nullopt;
    return body;
}

std::optional<std::string> stringField(const json& body, const char* name)
{
    const auto found = body.find(name);
    if (found == body.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// A figure the libraries give as exact decimal text (a total, points, a
// weight) as a JSON number; null for none.
json figure(const std::string& decimal)
{
    // "12.50" becomes the number 12.5. Empty or non-numeric text becomes null.
    json value = json::parse(decimal, nullptr, false);
    return value.is_number() ? value : json(nullptr);
}

// The level ids a body lists under "levels", each spelt as an id; none for
// a body without such a list.
std::optional<std::vector<std::string>> levelIds(const json& body)
{
    const auto levels = body.find("levels");
    if (levels == body.end() || !levels->is_array())
        return std::nullopt;
    std::vector<std::string> ids;
    // One element that is not a string, or not a canonical id, rejects the whole list. An empty
    // array gives an empty list, which is still a list.
    for (const json& level : *levels) {
        if (!level.is_string() || !isCanonicalId(level.get_ref<const std::string&>()))
            return std::nullopt;
        ids.push_back(level.get<std::string>());
    }
    return ids;
}

json taskJson(const Task& t)
{
    return {{"project", t.project}, {"name", t.name},   {"kind", t.kind},
            {"objects", t.objects}, {"saved", t.saved}, {"state", t.state}};
}

json sheetJson(const Sheet& sheet)
{
    json elements = json::array();
    for (const Element& e : sheet.elements) {
        json levels = json::array();
        for (const Level& l : e.levels)
            levels.push_back({{"id", l.id}, {"level", l.level}, {"definition", l.definition}, {"points", figure(l.points)}});
        elements.push_back({{"id", e.id},
                            {"dimension", e.dimension},
                            {"element", e.element},
                            {"summary", e.summary},
                            {"weight", figure(e.weight)},
                            {"levels", std::move(levels)}});
    }
    json objects = json::array();
    for (const SheetObject& o : sheet.objects)
        objects.push_back({{"id", o.id},
                           {"name", o.name},
                           {"post", o.post},
                           {"department", o.department},
                           {"duty", o.duty},
                           {"choices", o.choices},
                           {"total", o.total ? figure(*o.total) : json(nullptr)}});
    return {{"project", sheet.task.project}, {"name", sheet.task.name},  {"kind", sheet.task.kind},
            {"revision", sheet.task.revision}, {"elements", std::move(elements)}, {"objects", std::move(objects)}};
}

std::string sessionCookie(const std::string& value, bool secure, bool ending)
{
    // An ending cookie carries Max-Age=0 so that the browser drops it. Secure is added only when
    // the options say the server uses TLS.
    return "rw_session=" + value + "; Path=/;" + (ending ? " Max-Age=0;" : "") + " HttpOnly; SameSite=Strict" +
           (secure ? "; Secure" : "");
}

} // namespace

ScoringApi::ScoringApi(const Store& store, AuditLog& audit, const ApiOptions& options)
    : m_store(store), m_audit(audit), m_options(options), m_sessions(options.idleTimeout),
      m_addresses(options.loginWindow)
{
    // Must run here, since find reads m_routes on every request.
    installRoutes();
}

void ScoringApi::installRoutes()
{
    using namespace std::placeholders;
    auto page = [](const Page& content) {
        // Captures the Page by reference, which holds because the pages are namespace-scope
        // objects. The text is copied into each response.
        return [&content](Call& call) {
            call.response.contentType = content.type;
            call.response.body = std::string(content.text);
        };
    };
    // Binds a member handler to this object, so the route table may call it with only the Call.
    auto handler = [this](void (ScoringApi::*method)(Call&)) { return std::bind(method, this, _1); };
    //                method  path                                      caller              changes atOnce
    m_routes = {
        {"GET", RoutePath("/"), Caller::Anyone, false, true, page(pages::index)},
        {"GET", RoutePath("/app.js"), Caller::Anyone, false, true, page(pages::script)},
        {"GET", RoutePath("/app.css"), Caller::Anyone, false, true, page(pages::style)},
        {"GET", RoutePath("/api/address"), Caller::Anyone, false, true,
         [this](Call& call) { answer(call.response, 200, json{{"address", m_options.address}}); }},
        {"POST", RoutePath("/api/login"), Caller::Anyone, true, false, handler(&ScoringApi::login)},
        {"POST", RoutePath("/api/logout"), Caller::LoggedIn, true, false, handler(&ScoringApi::logout)},
        {"GET", RoutePath("/api/session"), Caller::LoggedIn, false, false, handler(&ScoringApi::session)},
        {"GET", RoutePath("/api/tasks"), Caller::LoggedIn, false, false, handler(&ScoringApi::tasks)},
        {"GET", RoutePath("/api/projects/{id}/sheet"), Caller::JudgeOfProject, false, false,
         handler(&ScoringApi::sheet)},
        {"PUT", RoutePath("/api/projects/{id}/objects/{id}/choices"), Caller::JudgeOfObject, true, false,
         handler(&ScoringApi::save), true},
        // Changes nothing, but is sent as a change is: the same checks.
        {"POST", RoutePath("/api/projects/{id}/total"), Caller::JudgeOfProject, true, false,
         handler(&ScoringApi::total)},
        {"GET", RoutePath("/api/board"), Caller::Administrator, false, false, handler(&ScoringApi::board)},
        {"GET", RoutePath("/api/address.svg"), Caller::Administrator, false, false,
         handler(&ScoringApi::addressCode)},
    };
}

const ScoringApi::Route* ScoringApi::find(const Request& request, std::vector<std::string>& ids, bool& badId) const
{
    badId = false;
    for (const Route& route : m_routes) {
        if (request.method != route.method)
            continue;
        // A bad id ends the search at once, so no later route is tried for that request. The
        // caller then answers 400 instead of 404.
        switch (route.path.match(request.path, ids)) {
        case RoutePath::Match::Yes:
            return &route;
        case RoutePath::Match::BadId:
            badId = true;
            return nullptr;
        case RoutePath::Match::No:
            break;
        }
    }
    return nullptr;
}

bool ScoringApi::answersAtOnce(const Request& request) const
{
    std::vector<std::string> ids;
    bool badId = false;
    const Route* route = find(request, ids, badId);
    // Unknown paths and bad ids give false.
    return route && route->atOnce;
}

Response ScoringApi::respond(Request& request)
{
    Response response;
    std::vector<std::string> ids;
    bool badId = false;
    const Route* route = find(request, ids, badId);
    if (!route) {
        refuse(response, badId ? 400 : 404, badId ? kMalformed : "找不到请求的内容");
    } else {
        // The params are set before admit, because admit reads the project id from params.at(0).
        request.params = std::move(ids);
        Call call{request, response, std::nullopt, std::nullopt, {}};
        // Any exception from the checks or the handler becomes a 500, and finish still runs on it.
        try {
            if (admit(*route, call))
                route->handle(call);
        } catch (...) {
            refuse(response, 500, "服务器内部错误");
        }
    }
    finish(request, response);
    return response;
}

std::string ScoringApi::togetherKey(const Request& request) const
{
    std::vector<std::string> ids;
    bool badId = false;
    const Route* route = find(request, ids, badId);
    // Every grouped request shares its route's pattern text as its key. Other requests get the
    // empty string.
    return route && route->together ? route->path.pattern() : std::string();
}

// Saves that waited together: each passes its checks alone, then all are
// stored in one commit, then each is answered as if it had come alone.
std::vector<Response> ScoringApi::respondTogether(std::vector<Request>& requests)
{
    std::vector<Response> responses(requests.size());
    std::vector<const Route*> routes(requests.size());
    // The accounts' password stamps, read at once for all of them.
    std::vector<std::string> accounts;
    // The first pass resolves each route and stores its ids. It also gathers the account of each
    // request that has an open session.
    for (size_t i = 0; i < requests.size(); ++i) {
        std::vector<std::string> ids;
        bool badId = false;
        routes[i] = find(requests[i], ids, badId);
        requests[i].params = std::move(ids);
        if (const auto session = m_sessions.find(cookieToken(requests[i])))
            accounts.push_back(session->account.account);
    }
    std::sort(accounts.begin(), accounts.end());
    // Sorting and removing duplicates lets each account's stamp be read once, and lets lower_bound
    // find it by its position in stamps.
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    const auto stamps = m_store.loginStamps(accounts);
    const auto stampOf = [&](const Request& request) -> std::optional<std::string> {
        const auto session = m_sessions.find(cookieToken(request));
        // With no batch stamp, admit reads the account's stamp itself.
        if (!session || !stamps)
            return std::nullopt;
        const auto at = std::lower_bound(accounts.begin(), accounts.end(), session->account.account);
        return at != accounts.end() && *at == session->account.account
                   ? std::optional<std::string>((*stamps)[static_cast<size_t>(at - accounts.begin())])
                   : std::nullopt;
    };

    // Each request has an answer whatever goes wrong on the way: until it is
    // answered, its answer is a failure.
    for (size_t i = 0; i < requests.size(); ++i)
        responses[i] = refusal(requests[i], 500);
    std::vector<Call> calls;
    calls.reserve(requests.size());
    std::vector<SaveOrder> orders;
    for (size_t i = 0; i < requests.size(); ++i) {
        if (!routes[i] || !routes[i]->together) {
            // A request that is not a grouped save is answered as if it had come alone.
            responses[i] = respond(requests[i]);
            continue;
        }
        Response& answered = responses[i];
        // The prefilled 500 is cleared so that the checks start from an empty answer. call holds
        // references into requests and responses; neither vector is resized after this, so the
        // references stay valid while call is moved into calls.
        answered = {};
        Call call{requests[i], answered, std::nullopt, std::nullopt, {}};
        try {
            // saveOrder writes its own refusal for a malformed body, so a missing order means this
            // request is already answered.
            auto order = admit(*routes[i], call, stampOf(requests[i])) ? saveOrder(call) : std::nullopt;
            if (order) {
                orders.push_back(std::move(*order));
                calls.push_back(std::move(call));
                continue;
            }
            finish(requests[i], answered); // answered already
        } catch (...) {
            answered = refusal(requests[i], 500);
        }
    }
    std::vector<SaveResult> results;
    try {
        results = m_store.save(orders);
    } catch (...) {
        // If the commit throws, each order gets a default SaveResult.
        results.assign(orders.size(), SaveResult{});
    }
    for (size_t k = 0; k < calls.size(); ++k) {
        try {
            // orders and calls grow together, so index k pairs them. at() throws when the store
            // returns fewer results, and that request becomes a 500.
            saved(calls[k], orders[k], results.at(k));
            finish(calls[k].request, calls[k].response);
        } catch (...) {
            calls[k].response = refusal(calls[k].request, 500);
        }
    }
    return responses;
}

Response ScoringApi::refusal(const Request& request, int status)
{
    Response response;
    // Statuses without their own text, such as 415 or 429, get the general text.
    const char* text = status == 404   ? "找不到请求的内容"
                       : status == 413 ? "请求内容过大"
                       : status == 431 ? "请求头过大"
                       : status == 400 ? kMalformed
                       : status == 500 ? "服务器内部错误"
                                       : "请求无法处理";
    refuse(response, status, text);
    finish(request, response);
    return response;
}

bool ScoringApi::admit(const Route& route, Call& call, const std::optional<std::string>& stamp)
{
    const Request& req = call.request;
    Response& res = call.response;
    // Changing routes, login included, are checked for cross-site origin (403) and JSON content
    // type (415) before any session lookup.
    if (route.changes) {
        if (crossSite(req)) {
            refuse(res, 403, kStalePage);
            return false;
        }
        if (!declaresJson(req)) {
            refuse(res, 415, kMalformed);
            return false;
        }
    }
    if (route.caller == Caller::Anyone)
        return true;

    call.token = cookieToken(req);
    call.session = m_sessions.find(call.token);
    if (call.session) {
        // A grouped save uses the stamp read for the whole batch. Otherwise the stamp is read now,
        // and a failed read answers 500.
        std::optional<std::string> now = stamp;
        if (!now)
            if (const auto read = m_store.loginStamps({call.session->account.account}))
                now = read->front();
        if (!now) {
            refuse(res, 500, "服务器内部错误");
            return false;
        }
        // A session opened before the account's password changed has ended.
        if (*now != call.session->stamp) {
            m_sessions.close(call.token);
            call.session.reset();
        }
    }
    if (!call.session) {
        refuse(res, 401, "请先登录！");
        return false;
    }
    // The CSRF header must equal the session's secret, compared by Sessions::sameSecret. A
    // logged-in request without it gets 403.
    if (route.changes && !Sessions::sameSecret(req.header("x-csrf-token"), call.session->csrf)) {
        refuse(res, 403, kStalePage);
        return false;
    }
    const Account& who = call.session->account;
    if (route.caller == Caller::JudgeOfProject)
        call.task = who.admin ? std::nullopt : m_store.task(who.userId, req.params.at(0));
    if ((route.caller == Caller::JudgeOfProject && !call.task) || (route.caller == Caller::JudgeOfObject && who.admin)) {
        refuse(res, 403, kNotYours);
        return false;
    }
    if (route.caller == Caller::Administrator) {
        if (!who.admin) {
            refuse(res, 403, "只有管理员可以查看进度！");
            return false;
        }
        // The progress board stays closed until the administrator password has been changed.
        if (!m_store.adminPasswordChanged()) {
            refuse(res, 403, "请先在客户端修改管理员密码！");
            return false;
        }
    }
    return true;
}

// Headers every answer carries; API answers are never kept.
void ScoringApi::finish(const Request& request, Response& response) const
{
    response.set("Content-Security-Policy",
                 "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                 "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.set("X-Frame-Options", "DENY");
    // HSTS is sent only on a TLS connection, so a plain connection never pins the browser to
    // HTTPS.
    if (request.secure)
        response.set("Strict-Transport-Security", "max-age=31536000");
    // Only /api/ paths get no-store, so the built-in pages may still be cached.
    if (request.path.rfind("/api/", 0) == 0)
        response.set("Cache-Control", "no-store");
}

void ScoringApi::login(Call& call)
{
    const Request& req = call.request;
    Response& res = call.response;
    const auto body = objectBody(req);
    const auto account = body ? stringField(*body, "account") : std::nullopt;
    const auto password = body ? stringField(*body, "password") : std::nullopt;
    if (!account || !password)
        return refuse(res, 400, kMalformed);
    // Invalid text is audited as "invalid" and refused before the lockout check, so it never
    // counts as a failed attempt.
    if (!isAccountText(*account) || !isPasswordText(*password)) {
        m_audit.login(*account, req.client, "invalid");
        return refuse(res, 400, kMalformed);
    }
    // Lockout is kept per address group, not per account, and is checked before the store is
    // asked.
    const std::string place = addressGroup(req.client);
    if (m_addresses.locked(place)) {
        m_audit.login(*account, req.client, "locked");
        return refuse(res, 429, kLockedOut);
    }
    Account who;
    switch (m_store.login(*account, *password, who)) {
    case LoginAnswer::Locked:
        // Both Locked and Refused answers from the store count as failures for this address group.
        // Only an accepted login resets it.
        m_addresses.failed(place);
        m_audit.login(*account, req.client, "locked");
        return refuse(res, 429, kLockedOut);
    case LoginAnswer::Refused:
        m_addresses.failed(place);
        m_audit.login(*account, req.client, "refused");
        return refuse(res, 401, "用户名或密码不正确！");
    case LoginAnswer::Accepted:
        break;
    }
    m_addresses.succeeded(place);
    m_audit.login(*account, req.client, "accepted");
    // The session records the account's current password stamp, so a later password change ends it
    // in admit. If the stamp cannot be read, the login answers 500 although the store accepted it.
    const auto stamps = m_store.loginStamps({who.account});
    if (!stamps)
        return refuse(res, 500, "服务器内部错误");
    const auto [token, session] = m_sessions.open(who, stamps->front());
    res.set("Set-Cookie", sessionCookie(token, m_options.secureCookie, false));
    answer(res, 200, json{{"name", who.name}, {"admin", who.admin}, {"csrf", session.csrf}});
}

void ScoringApi::logout(Call& call)
{
    // The session is closed and the cookie expired in the browser. 204 sends no body.
    m_sessions.close(call.token);
    call.response.set("Set-Cookie", sessionCookie("", m_options.secureCookie, true));
    call.response.status = 204;
}

// The page after a reload: who is logged in, and the token for changes.
void ScoringApi::session(Call& call)
{
    // admit has set the session for every LoggedIn route.
    const Session& session = *call.session;
    answer(call.response, 200,
           json{{"name", session.account.name}, {"admin", session.account.admin}, {"csrf", session.csrf}});
}

void ScoringApi::tasks(Call& call)
{
    json tasks = json::array();
    // An administrator gets an empty list.
    if (!call.session->account.admin)
        for (const Task& t : m_store.tasks(call.session->account.userId))
            tasks.push_back(taskJson(t));
    answer(call.response, 200, tasks);
}

void ScoringApi::sheet(Call& call)
{
    // admit has set call.task for JudgeOfProject routes.
    answer(call.response, 200, sheetJson(m_store.sheet(call.session->account.userId, *call.task)));
}

void ScoringApi::save(Call& call)
{
    // A save that arrives alone takes the same path as a grouped one, with a commit of a single
    // order.
    if (const auto order = saveOrder(call))
        saved(call, *order, m_store.save({*order}).front());
}

std::optional<SaveOrder> ScoringApi::saveOrder(Call& call)
{
    const auto body = objectBody(call.request);
    const auto revision = body ? body->find("revision") : json::const_iterator();
    const auto ids = body ? levelIds(*body) : std::nullopt;
    // revisionOf accepts only an integer from 0 to 2^31 - 1.
    const auto at = !body || revision == body->end() ? std::nullopt : revisionOf(*revision);
    // The order is built before the checks, so that refuseSave can ask whether the object is the
    // judge's. A malformed save on someone else's object therefore gets 403, not 400.
    SaveOrder order{call.session->account.userId, call.request.params.at(0), call.request.params.at(1), {}, 0};
    if (!at || !ids) {
        refuseSave(call, order, 400, kMalformed);
        return std::nullopt;
    }
    order.levels = *ids;
    order.revision = *at;
    return order;
}

// The library refuses an object that is not the judge's in its storing
// transaction; only a refusal asks which it was.
void ScoringApi::refuseSave(Call& call, const SaveOrder& order, int status, const char* text)
{
    const auto task = m_store.task(order.userId, order.project);
    // A missing task, or an object the judge does not score, turns any save refusal into 403.
    if (!task || !m_store.scores(order.userId, *task, order.object))
        return refuse(call.response, 403, kNotYours);
    refuse(call.response, status, text);
}

void ScoringApi::saved(Call& call, const SaveOrder& order, const SaveResult& result)
{
    // Changed gives 409 and Refused gives 400, both through refuseSave's ownership check. Failed
    // answers 500 without that check.
    switch (result.answer) {
    case SaveAnswer::Changed:
        return refuseSave(call, order, 409, "项目已被修改，请刷新！");
    case SaveAnswer::Refused:
        return refuseSave(call, order, 400, "每个评估要素须选择一个本项目的级别！");
    case SaveAnswer::Failed:
        return refuse(call.response, 500, "服务器内部错误");
    case SaveAnswer::Stored:
        break;
    }
    // Only a stored save is written to the audit log, with the total it produced.
    m_audit.saved(call.session->account.account, call.request.client, order.project, order.object, result.total);
    answer(call.response, 200, json{{"total", figure(result.total)}, {"state", result.state}});
}

// The total of the levels chosen so far, for the sheet to show as the
// judge taps: the same rule as every other total.
void ScoringApi::total(Call& call)
{
    // Needs only the level ids, not a revision, since nothing is stored.
    const auto body = objectBody(call.request);
    const auto ids = body ? levelIds(*body) : std::nullopt;
    if (!ids)
        return refuse(call.response, 400, kMalformed);
    const auto total = m_store.totalOf(*call.task, *ids);
    if (!total)
        return refuse(call.response, 400, "每个评估要素须选择一个本项目的级别！");
    answer(call.response, 200, json{{"total", figure(*total)}});
}

void ScoringApi::board(Call& call)
{
    json board = json::array();
    for (const BoardProject& p : m_store.board()) {
        json judges = json::array();
        for (const BoardJudge& j : p.judges)
            judges.push_back({{"id", j.id}, {"name", j.name}, {"objects", j.objects}, {"saved", j.saved}});
        board.push_back({{"project", p.project},
                         {"name", p.name},
                         {"kind", p.kind},
                         {"judges", std::move(judges)},
                         {"finished", p.finished},
                         {"total", static_cast<int>(p.judges.size())}});
    }
    answer(call.response, 200, board);
}

void ScoringApi::addressCode(Call& call)
{
    call.response.contentType = "image/svg+xml";
    // If the address cannot be encoded, the body is empty and the status is left as the Response
    // default.
    call.response.body = qrSvg(m_options.address);
}

} // namespace rw::web
