#include "scoring_api.h"

#include "pages.h"
#include "qr_code.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace rw::web {

namespace {

using nlohmann::json;

const char* const kJson = "application/json; charset=utf-8";

void answer(httplib::Response& res, int status, const json& body)
{
    res.status = status;
    res.set_content(body.dump(), kJson);
}

void refuse(httplib::Response& res, int status, const char* text)
{
    answer(res, status, json{{"error", text}});
}

std::string cookieToken(const httplib::Request& req)
{
    const std::string cookies = req.get_header_value("Cookie");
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

// A JSON object body, or nothing for anything else.
std::optional<json> objectBody(const httplib::Request& req)
{
    const json body = json::parse(req.body, nullptr, false);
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
    json value = json::parse(decimal, nullptr, false);
    return value.is_number() ? value : json(nullptr);
}

// The level ids a body lists under "levels" (strings only); none for a
// body without such a list.
std::optional<std::vector<std::string>> levelIds(const json& body)
{
    const auto levels = body.find("levels");
    if (levels == body.end() || !levels->is_array())
        return std::nullopt;
    std::vector<std::string> ids;
    for (const json& level : *levels) {
        if (!level.is_string())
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

void page(httplib::Server& server, const char* path, const Page& content)
{
    server.Get(path, [&content](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(content.text), content.type);
    });
}

} // namespace

ScoringApi::ScoringApi(const Store& store, AuditLog& audit, const ApiOptions& options)
    : m_store(store), m_audit(audit), m_options(options), m_sessions(options.idleTimeout),
      m_addresses(options.loginWindow)
{
}

void ScoringApi::install(httplib::Server& server)
{
    // Headers every answer carries; API answers are never kept.
    server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                       "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("X-Frame-Options", "DENY");
        if (req.path.rfind("/api/", 0) == 0)
            res.set_header("Cache-Control", "no-store");
    });
    // Every failure is JSON with a Chinese text, and says nothing more.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                     httplib::Response& res) {
        // A handler's own refusal keeps its text.
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        const int status = res.status;
        const char* text = status == 404   ? "找不到请求的内容"
                           : status == 413 ? "请求内容过大"
                           : status == 400 ? "请求格式不正确"
                                           : "请求无法处理";
        refuse(res, status, text);
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        refuse(res, 500, "服务器内部错误");
    });

    page(server, "/", pages::index);
    page(server, "/app.js", pages::script);
    page(server, "/app.css", pages::style);

    server.Post("/api/login", [this](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req);
        const auto account = body ? stringField(*body, "account") : std::nullopt;
        const auto password = body ? stringField(*body, "password") : std::nullopt;
        if (!account || !password)
            return refuse(res, 400, "请求格式不正确");
        if (m_addresses.locked(req.remote_addr)) {
            m_audit.login(*account, req.remote_addr, "locked");
            return refuse(res, 429, "登录失败次数过多，请5分钟后再试！");
        }
        Account who;
        switch (m_store.login(*account, *password, who)) {
        case LoginAnswer::Locked:
            m_addresses.failed(req.remote_addr);
            m_audit.login(*account, req.remote_addr, "locked");
            return refuse(res, 429, "登录失败次数过多，请5分钟后再试！");
        case LoginAnswer::Refused:
            m_addresses.failed(req.remote_addr);
            m_audit.login(*account, req.remote_addr, "refused");
            return refuse(res, 401, "用户名或密码不正确！");
        case LoginAnswer::Accepted:
            break;
        }
        m_addresses.succeeded(req.remote_addr);
        m_audit.login(*account, req.remote_addr, "accepted");
        const auto [token, session] = m_sessions.open(who);
        res.set_header("Set-Cookie", "rw_session=" + token + "; Path=/; HttpOnly; SameSite=Strict" +
                                         (m_options.secureCookie ? "; Secure" : ""));
        answer(res, 200, json{{"name", who.name}, {"admin", who.admin}, {"csrf", session.csrf}});
    });

    // The session of a request, or an answer already given.
    auto sessionOf = [this](const httplib::Request& req, httplib::Response& res) -> std::optional<Session> {
        auto session = m_sessions.find(cookieToken(req));
        if (!session)
            refuse(res, 401, "请先登录！");
        return session;
    };
    auto tokenMatches = [](const httplib::Request& req, const Session& session) {
        return Sessions::sameSecret(req.get_header_value("X-CSRF-Token"), session.csrf);
    };

    server.Post("/api/logout", [this, sessionOf, tokenMatches](const httplib::Request& req, httplib::Response& res) {
        const auto session = sessionOf(req, res);
        if (!session)
            return;
        if (!tokenMatches(req, *session))
            return refuse(res, 403, "请求无效，请刷新页面！");
        m_sessions.close(cookieToken(req));
        res.set_header("Set-Cookie", "rw_session=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict");
        res.status = 204;
    });

    // The page after a reload: who is logged in, and the token for changes.
    server.Get("/api/session", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
        const auto session = sessionOf(req, res);
        if (!session)
            return;
        answer(res, 200, json{{"name", session->account.name}, {"admin", session->account.admin},
                              {"csrf", session->csrf}});
    });

    server.Get("/api/tasks", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
        const auto session = sessionOf(req, res);
        if (!session)
            return;
        json tasks = json::array();
        if (!session->account.admin)
            for (const Task& t : m_store.tasks(session->account.userId))
                tasks.push_back(taskJson(t));
        answer(res, 200, tasks);
    });

    // The judge's own task named by the path's project, or an answer
    // already given (only a judge has tasks).
    auto ownTask = [this](const httplib::Request& req, httplib::Response& res,
                          const Session& session) -> std::optional<Task> {
        auto task = session.account.admin ? std::nullopt : m_store.task(session.account.userId, req.matches[1].str());
        if (!task)
            refuse(res, 403, "这不是您的评估任务！");
        return task;
    };

    server.Get(R"(/api/projects/([^/]+)/sheet)", [this, sessionOf, ownTask](const httplib::Request& req,
                                                                              httplib::Response& res) {
        const auto session = sessionOf(req, res);
        const auto task = session ? ownTask(req, res, *session) : std::nullopt;
        if (task)
            answer(res, 200, sheetJson(m_store.sheet(session->account.userId, *task)));
    });

    server.Put(R"(/api/projects/([^/]+)/objects/([^/]+)/choices)",
               [this, sessionOf, tokenMatches, ownTask](const httplib::Request& req, httplib::Response& res) {
                   const auto session = sessionOf(req, res);
                   if (!session)
                       return;
                   if (!tokenMatches(req, *session))
                       return refuse(res, 403, "请求无效，请刷新页面！");
                   const std::string project = req.matches[1].str(), object = req.matches[2].str();
                   const auto task = ownTask(req, res, *session);
                   if (!task)
                       return;
                   // The library refuses an object that is not the judge's in
                   // its storing transaction; only a refusal asks which it was.
                   const auto refuseAs = [&](int status, const char* text) {
                       if (!m_store.scores(session->account.userId, *task, object))
                           return refuse(res, 403, "这不是您的评估任务！");
                       refuse(res, status, text);
                   };
                   const auto body = objectBody(req);
                   if (!body)
                       return refuseAs(400, "请求格式不正确");
                   const auto revision = body->find("revision");
                   const auto ids = levelIds(*body);
                   if (revision == body->end() || !revision->is_number_integer() || !ids)
                       return refuseAs(400, "请求格式不正确");
                   std::string total, state;
                   switch (m_store.save(session->account.userId, *task, object, *ids, revision->get<int>(), total,
                                        state)) {
                   case SaveAnswer::Changed:
                       return refuseAs(409, "项目已被修改，请刷新！");
                   case SaveAnswer::Refused:
                       return refuseAs(400, "每个评估要素须选择一个本项目的级别！");
                   case SaveAnswer::Stored:
                       break;
                   }
                   m_audit.saved(session->account.account, req.remote_addr, project, object, total);
                   answer(res, 200, json{{"total", figure(total)}, {"state", state}});
               });

    // The total of the levels chosen so far, for the sheet to show as the
    // judge taps: the same rule as every other total.
    server.Post(R"(/api/projects/([^/]+)/total)", [this, sessionOf, ownTask](const httplib::Request& req,
                                                                               httplib::Response& res) {
        const auto session = sessionOf(req, res);
        const auto task = session ? ownTask(req, res, *session) : std::nullopt;
        if (!task)
            return;
        const auto body = objectBody(req);
        const auto ids = body ? levelIds(*body) : std::nullopt;
        if (!ids)
            return refuse(res, 400, "请求格式不正确");
        const auto total = m_store.totalOf(*task, *ids);
        if (!total)
            return refuse(res, 400, "每个评估要素须选择一个本项目的级别！");
        answer(res, 200, json{{"total", figure(*total)}});
    });

    server.Get("/api/board", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
        const auto session = sessionOf(req, res);
        if (!session)
            return;
        if (!session->account.admin)
            return refuse(res, 403, "只有管理员可以查看进度！");
        if (!m_store.adminPasswordChanged())
            return refuse(res, 403, "请先在客户端修改管理员密码！");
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
        answer(res, 200, board);
    });

    server.Get("/api/address.svg", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
        const auto session = sessionOf(req, res);
        if (!session)
            return;
        if (!session->account.admin)
            return refuse(res, 403, "只有管理员可以查看进度！");
        res.set_content(qrSvg(m_options.address), "image/svg+xml");
    });
    server.Get("/api/address", [this](const httplib::Request&, httplib::Response& res) {
        answer(res, 200, json{{"address", m_options.address}});
    });
}

} // namespace rw::web
