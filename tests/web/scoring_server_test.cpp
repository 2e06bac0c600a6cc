// The scoring server through real HTTP on loopback, on a fresh database:
// the judge's whole flow, and requests a hostile judge or page might send.
#include "scoring_fixture.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using nlohmann::json;
using rwtest::Browser;
using rwtest::Reply;
using rwtest::ScoringServer;
using rwtest::Strings;
using rwtest::WebServer;

// 甲 logs in, lists the task, loads the sheet, asks for a total, saves both objects, sees a save
// stored from the libraries, and logs out, and then the server stops. The audit log must hold
// exactly one login and two saves.
TEST_F(ScoringServer, AJudgeScoresAProjectFromLoginToFinished)
{
    WebServer server;
    Browser judge(server.port());
    const Reply login = judge.login(account["甲"], "1");
    ASSERT_EQ(login.status, 200) << login.text;
    EXPECT_EQ(login.body["name"], "甲");
    EXPECT_EQ(login.body["admin"], false);
    const std::string setCookie = login.header("Set-Cookie");
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);
    // cookie holds name=value, so the value after rw_session= is 64 characters long.
    EXPECT_EQ(judge.cookie.size(), std::string("rw_session=").size() + 64) << "a 256-bit token";

    Reply tasks = judge.get("/api/tasks");
    ASSERT_EQ(tasks.status, 200);
    // The whole task list is compared, so any extra field fails. Before any save, saved is 0 and
    // state is 未评估.
    EXPECT_EQ(tasks.body, json::parse(R"([{"project":")" + project +
                                      R"(","name":"项目","kind":"1","objects":2,"saved":0,"state":"未评估"}])"));
    EXPECT_EQ(tasks.header("Cache-Control"), "no-store");

    const Reply sheet = judge.get(sheetPath(project));
    ASSERT_EQ(sheet.status, 200);
    // The sheet's revision is the project's, and later saves quote it.
    EXPECT_EQ(sheet.body["revision"], revision());
    ASSERT_EQ(sheet.body["elements"].size(), 2u);
    EXPECT_EQ(sheet.body["elements"][0]["element"], "E1");
    EXPECT_EQ(sheet.body["elements"][0]["weight"], 600);
    // The second level of E1 carries its id, level, definition and points, 10.
    EXPECT_EQ(sheet.body["elements"][0]["levels"][1],
              (json{{"id", level["E1/2"]}, {"level", "2"}, {"definition", "有"}, {"points", 10}}));
    ASSERT_EQ(sheet.body["objects"].size(), 2u);
    EXPECT_EQ(sheet.body["objects"][0]["name"], "出纳");
    EXPECT_EQ(sheet.body["objects"][0]["department"], "财务部");
    EXPECT_EQ(sheet.body["objects"][0]["duty"], "出纳的职责");
    EXPECT_TRUE(sheet.body["objects"][0]["choices"].empty());
    // An object with no choices has an empty list and a null total, not 0.
    EXPECT_TRUE(sheet.body["objects"][0]["total"].is_null());

    // The total endpoint computes a score for a set of levels without storing anything. E1/2,
    // worth 10 points on the sheet, together with E2/2 gives 30.
    const Reply total = judge.post("/api/projects/" + project + "/total",
                                   json{{"levels", {level["E1/2"], level["E2/2"]}}}.dump());
    EXPECT_EQ(total.body["total"], 30);

    Reply saved = judge.put(choicesPath(project, post["出纳"]), saveBody(revision(), {level["E1/2"], level["E2/2"]}));
    ASSERT_EQ(saved.status, 200) << saved.text;
    // With one of two objects saved, the project is 评估中.
    EXPECT_EQ(saved.body, (json{{"total", 30}, {"state", "评估中"}}));
    // What the desktop sheet and the statistics read.
    EXPECT_EQ(stored("甲"), (Strings{post["出纳"] + ":" + level["E1/2"], post["出纳"] + ":" + level["E2/2"]}));

    saved = judge.put(choicesPath(project, post["会计"]), saveBody(revision(), {level["E1/1"], level["E2/2"]}));
    // Saving the second object moves the state to 已完成, both in the reply and in the state the
    // libraries read.
    EXPECT_EQ(saved.body, (json{{"total", 20}, {"state", "已完成"}}));
    EXPECT_EQ(state("甲", project), "已完成");
    tasks = judge.get("/api/tasks");
    EXPECT_EQ(tasks.body[0]["saved"], 2);
    EXPECT_EQ(tasks.body[0]["state"], "已完成");
    const Reply again = judge.get(sheetPath(project));
    EXPECT_EQ(again.body["objects"][1]["choices"], (json{level["E1/1"], level["E2/2"]}));
    EXPECT_EQ(again.body["objects"][1]["total"], 20);

    // A choice stored by the desktop sheet shows on the page too.
    ASSERT_EQ(sco.save(project, person["甲"], post["出纳"], "1", {level["E1/1"], level["E2/1"]}), 1);
    // The page reads stored choices afresh, so the next sheet's first object totals 5.
    EXPECT_EQ(judge.get(sheetPath(project)).body["objects"][0]["total"], 5);

    // Logout answers 204, after which the old cookie gets 401.
    EXPECT_EQ(judge.post("/api/logout", "").status, 204);
    EXPECT_EQ(judge.get("/api/tasks").status, 401);
    EXPECT_EQ(server.stop(), 0) << "SIGTERM ends the server cleanly";

    // Every login and every save in the audit log; no password anywhere.
    std::ifstream log(std::filesystem::path(database.file()).parent_path() / "audit.log");
    if (rwtest::onServer())
        return; // the log lives in the program's data directory then
    std::string line;
    int saves = 0, logins = 0;
    while (std::getline(log, line)) {
        const json entry = json::parse(line);
        EXPECT_EQ(entry["account"], account["甲"]);
        EXPECT_EQ(entry["address"], "127.0.0.1");
        EXPECT_TRUE(entry["time"].is_string());
        // The password "1" never appears as a quoted value that closes an entry.
        EXPECT_EQ(line.find("\"1\"}"), std::string::npos);
        // Any event other than a save must be an accepted login, so the total request and the
        // logout write no line.
        if (entry["event"] == "save") {
            EXPECT_EQ(entry["project"], project);
            ++saves;
        } else {
            EXPECT_EQ(entry["event"], "login");
            EXPECT_EQ(entry["outcome"], "accepted");
            ++logins;
        }
    }
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(logins, 1);
    // The server's own output does not contain the word password at all.
    EXPECT_EQ(server.output().find("password"), std::string::npos);
}

// Each table row is sent by one of four browsers: logged in, without a session, with a wrong CSRF
// token, or logged out. Every row must be refused with its status and a JSON error, leak no SQL,
// and leave nothing stored for 甲, or for 丙 in the other project. Afterwards the same login and
// save with the server's own origin headers pass.
TEST_F(ScoringServer, HostileRequestsAreRefusedAndStoreNothing)
{
    ASSERT_EQ(tpl.save("模板二", "", "1", {{"维", "F1", "", "1000", "1", "一", "3", ""}}), 1);
    // A level id that exists, taken from a second template with one element, so the save is
    // refused for belonging elsewhere rather than for being unknown.
    const std::string foreignLevel = sco.levelList(tpl.idOf("模板二", "1"), "1").at(0).id;
    WebServer server;
    Browser judge(server.port());
    ASSERT_EQ(judge.login(account["甲"], "1").status, 200);
    Browser noSession(server.port());
    Browser wrongToken(server.port());
    ASSERT_EQ(wrongToken.login(account["甲"], "1").status, 200);
    // Replaces the token this browser's login gave with a fixed string of the same length, while
    // its session stays valid.
    wrongToken.csrf = std::string(64, '0');
    Browser loggedOut(server.port());
    ASSERT_EQ(loggedOut.login(account["甲"], "1").status, 200);
    // Logged in and then out, so it holds a cookie the server has ended.
    ASSERT_EQ(loggedOut.post("/api/logout", "").status, 204) << "a logout needs no body";

    const int rev = revision();
    const std::string cashier = post["出纳"];
    const std::string mine = choicesPath(project, cashier);
    const std::string whole = saveBody(rev, {level["E1/1"], level["E2/1"]});
    // Replaces only the E1 level and keeps a valid E2/1, so the id under test is the only fault.
    const auto withLevel = [&](const std::string& id) {
        return json{{"revision", rev}, {"levels", {id, level["E2/1"]}}}.dump();
    };
    // A body whose revision is written as it stands.
    const auto withRevision = [&](const std::string& text) {
        // Splices the revision's text in raw, so the server sees exactly what is written, such as
        // a quoted number or 4294967296 + rev.
        return R"({"revision": )" + text + R"(, "levels": [")" + level["E1/1"] + R"(", ")" + level["E2/1"] + R"("]})";
    };
    const auto loginBody = [](const std::string& who) {
        return json{{"account", who}, {"password", "1"}}.dump();
    };
    const std::string jsonType = "application/json";
    const std::string totalPath = "/api/projects/" + project + "/total";
    // headers default to none and type to application/json. Rows that give an empty type are
    // described as sending none, and a status of 0 accepts any 4xx. Narrowed to 32 bits,
    // 4294967296 + rev would equal rev, and 2147483648 is one past the largest signed 32-bit
    // value.
    const struct {
        const char* what;
        Browser* as;
        std::string method, path, body;
        bool token;
        int status;
        rwtest::Headers headers = {};
        std::string type = "application/json";
    } cases[] = {
        {"another judge's project", &judge, "GET", sheetPath(other), "", true, 403, {}, ""},
        {"a project that does not exist", &judge, "GET", sheetPath("999999"), "", true, 403, {}, ""},
        {"another judge's object", &judge, "PUT", choicesPath(other, cashier), whole, true, 403},
        {"an object that does not exist", &judge, "PUT", choicesPath(project, "999999"), whole, true, 403},
        {"a level of another template", &judge, "PUT", mine, saveBody(rev, {level["E1/1"], foreignLevel}), true, 400},
        {"two levels of one element", &judge, "PUT", mine, saveBody(rev, {level["E1/1"], level["E1/2"]}), true, 400},
        {"an element left out", &judge, "PUT", mine, saveBody(rev, {level["E1/1"]}), true, 400},
        {"no CSRF token", &judge, "PUT", mine, whole, false, 403},
        {"a wrong CSRF token", &wrongToken, "PUT", mine, whole, true, 403},
        {"logout without the token", &judge, "POST", "/api/logout", "", false, 403, {}, ""},
        {"no session", &noSession, "GET", "/api/tasks", "", true, 401, {}, ""},
        {"a session after logout", &loggedOut, "PUT", mine, whole, true, 401},
        {"malformed JSON", &judge, "PUT", mine, "{\"revision\": 1, \"levels\": [", true, 400},
        {"levels that are no strings", &judge, "PUT", mine, R"({"revision": 1, "levels": [1, 2]})", true, 400},
        {"a 65 KB body", &judge, "PUT", mine, std::string(65 * 1024, ' '), true, 413},
        {"another revision", &judge, "PUT", mine, saveBody(rev + 1, {level["E1/1"], level["E2/1"]}), true, 409},
        // Ids have one spelling: the libraries would read each of these as an id.
        {"a level id with a blank", &judge, "PUT", mine, withLevel(" " + level["E1/1"]), true, 400},
        {"a level id with a leading zero", &judge, "PUT", mine, withLevel("0" + level["E1/1"]), true, 400},
        {"a level id with a NUL", &judge, "PUT", mine, withLevel(level["E1/1"] + std::string(1, '\0')), true, 400},
        {"a level id of 19 digits", &judge, "PUT", mine, withLevel("1000000000000000000"), true, 400},
        {"a project id with a leading zero", &judge, "GET", sheetPath("0" + project), "", true, 400, {}, ""},
        {"a project id with a sign", &judge, "PUT", choicesPath("+" + project, cashier), whole, true, 400},
        {"an object id with a leading zero", &judge, "PUT", choicesPath(project, "0" + cashier), whole, true, 400},
        {"a revision past 2^32", &judge, "PUT", mine, withRevision(std::to_string(4294967296LL + rev)), true, 400},
        {"a revision past 2^31", &judge, "PUT", mine, withRevision("2147483648"), true, 400},
        {"a negative revision", &judge, "PUT", mine, withRevision("-1"), true, 400},
        {"a revision as text", &judge, "PUT", mine, withRevision("\"" + std::to_string(rev) + "\""), true, 400},
        {"a revision with a fraction", &judge, "PUT", mine, withRevision(std::to_string(rev) + ".5"), true, 400},
        {"a total of one level a hundred times", &judge, "POST", totalPath,
         json::object({{"levels", Strings(100, level["E1/2"])}}).dump(), true, 400},
        // Logins and changes come from this server's own page, as JSON.
        {"an account with a NUL", &noSession, "POST", "/api/login", loginBody(account["甲"] + std::string(1, '\0') + "x"),
         false, 400},
        {"an account with a line break", &noSession, "POST", "/api/login", loginBody(account["甲"] + "\n"), false,
         400},
        {"an account of 65 characters", &noSession, "POST", "/api/login", loginBody(std::string(65, '8')), false,
         400},
        {"a login as text/plain", &noSession, "POST", "/api/login", loginBody(account["甲"]), false, 415, {},
         "text/plain"},
        {"a login without a type", &noSession, "POST", "/api/login", loginBody(account["甲"]), false, 415, {}, ""},
        {"a login another site sends", &noSession, "POST", "/api/login", loginBody(account["甲"]), false, 403,
         {{"Sec-Fetch-Site", "cross-site"}}},
        {"a login from another origin", &noSession, "POST", "/api/login", loginBody(account["甲"]), false, 403,
         {{"Origin", "http://evil.example"}}},
        {"a save from another origin", &judge, "PUT", mine, whole, true, 403, {{"Origin", "http://evil.example"}}},
        {"a save from a page with no origin", &judge, "PUT", mine, whole, true, 403, {{"Origin", "null"}}},
        {"a save as a form", &judge, "PUT", mine, whole, true, 415, {}, "application/x-www-form-urlencoded"},
        {"a second Host header", &judge, "GET", "/api/tasks", "", true, 400, {{"Host", "evil.example"}}, ""},
        // Path tricks: refused one way or another (0: any refusal).
        {"a dot-dot path", &judge, "GET", "/api/projects/../projects/" + other + "/sheet", "", true, 0, {}, ""},
        {"an encoded slash", &judge, "GET", "/api/projects/" + project + "%2F..%2F" + other + "/sheet", "", true, 0,
         {}, ""},
        {"the board as a judge", &judge, "GET", "/api/board", "", true, 403, {}, ""},
    };
    // Each case is checked right after it is sent, so the stored() checks catch the first case
    // that writes anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = c.as->send(c.method, c.path, c.body, c.token, c.headers, c.type);
        // Zero marks the path tricks, where any 4xx counts; a 5xx still fails.
        if (c.status == 0) {
            EXPECT_GE(reply.status, 400) << reply.text;
            EXPECT_LT(reply.status, 500) << reply.text;
        } else {
            EXPECT_EQ(reply.status, c.status) << reply.text;
        }
        // Without an object body the checks that follow have nothing to read, so the test stops
        // here.
        ASSERT_TRUE(reply.body.is_object()) << "every refusal is JSON: " << reply.text;
        EXPECT_TRUE(reply.body["error"].is_string());
        // No reply text carries a database query.
        EXPECT_EQ(reply.text.find("SELECT"), std::string::npos);
        EXPECT_TRUE(stored("甲").empty());
        EXPECT_TRUE(stored("丙", other).empty());
    }
    // The same requests from this server's own page pass.
    const rwtest::Headers ownPage{{"Origin", "http://127.0.0.1:" + std::to_string(server.port())},
                                  {"Sec-Fetch-Site", "same-origin"}};
    EXPECT_EQ(noSession.send("POST", "/api/login", loginBody(account["乙"]), false, ownPage, jsonType).status, 200);
    // A charset parameter on the JSON type is accepted.
    EXPECT_EQ(judge.send("PUT", mine, whole, true, ownPage, "application/json; charset=utf-8").status, 200);
    // The server's output is printed once, and only when some check failed.
    if (HasFailure())
        ADD_FAILURE() << server.output();
}

// 乙 loads the sheet, then the project is saved again at that revision, which moves the revision
// on. A save quoting the loaded revision is refused with 409 and its message and stores nothing. A
// save quoting the fresh revision passes.
TEST_F(ScoringServer, ASheetLoadedBeforeTheProjectChangedIsRefused)
{
    WebServer server;
    Browser judge(server.port());
    ASSERT_EQ(judge.login(account["乙"], "1").status, 200);
    const int loaded = judge.get(sheetPath(project)).body["revision"];
    ASSERT_EQ(prj.saveAt("项目改名", templateId, project, "1",
                         {post["出纳"] + "=甲|" + person["甲"] + "|60,乙|" + person["乙"] + "|40",
                          post["会计"] + "=甲|" + person["甲"] + "|100"},
                         loaded),
              1);
    const Reply refused = judge.put(choicesPath(project, post["出纳"]), saveBody(loaded, {level["E1/1"], level["E2/1"]}));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body["error"], "项目已被修改，请刷新！");
    EXPECT_TRUE(stored("乙").empty());
    const int fresh = judge.get(sheetPath(project)).body["revision"];
    EXPECT_EQ(judge.put(choicesPath(project, post["出纳"]), saveBody(fresh, {level["E1/1"], level["E2/1"]})).status,
              200);
}

// Five wrong passwords each answer 401 with the same message. The sixth attempt, with the right
// password, gets 429, and so does another account from the same address, because the address has
// its own count. The audit log holds the five refusals and then the two locked attempts.
TEST_F(ScoringServer, WrongPasswordsLockTheAccountAndTheAddress)
{
    WebServer server;
    Browser browser(server.port());
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const Reply wrong = browser.login(account["甲"], "wrong");
        EXPECT_EQ(wrong.status, 401) << attempt;
        EXPECT_EQ(wrong.body["error"], "用户名或密码不正确！");
    }
    const Reply sixth = browser.login(account["甲"], "1");
    EXPECT_EQ(sixth.status, 429) << "the right password too, while locked";
    EXPECT_EQ(sixth.body["error"], "登录失败次数过多，请5分钟后再试！");
    // The address is counted apart: another account from it is refused too.
    EXPECT_EQ(browser.login(account["乙"], "1").status, 429);
    // Reads the lock straight from the library's Get_login_lock export; it is above zero.
    EXPECT_GT(emp.lib.fn<int(const char*)>("Get_login_lock")(account["甲"].c_str()), 0)
        << "the client's lockout counted the same failures";
    if (rwtest::onServer())
        return; // the log lives in the program's data directory then
    std::ifstream log(std::filesystem::path(database.file()).parent_path() / "audit.log");
    std::vector<std::string> outcomes;
    for (std::string line; std::getline(log, line);)
        outcomes.push_back(json::parse(line)["outcome"]);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"refused", "refused", "refused", "refused", "refused", "locked",
                                                  "locked"}));
}

// The administrator's login works while the password is the initial one, but then gets no tasks, a
// 403 for sheets, and a 403 with its message for the board and for address.svg. The password
// change through emp ends the session. After a new login, the board lists projects with counts but
// no scores.
TEST_F(ScoringServer, TheBoardIsTheAdministratorsOnceThePasswordIsChanged)
{
    ASSERT_EQ(sco.save(project, person["甲"], post["出纳"], "1", {level["E1/1"], level["E2/1"]}), 1);
    WebServer server;
    Browser admin(server.port());
    ASSERT_EQ(admin.login("qm470", "qm470").status, 200);
    EXPECT_EQ(admin.get("/api/tasks").body, json::array());
    EXPECT_EQ(admin.get(sheetPath(project)).status, 403);
    const Reply early = admin.get("/api/board");
    EXPECT_EQ(early.status, 403);
    EXPECT_EQ(early.body["error"], "请先在客户端修改管理员密码！");
    EXPECT_EQ(admin.get("/api/address.svg").status, 403) << "the code follows the board's rule";
    ASSERT_EQ(emp.updateAdminPass("qm470", "Rankwise2026"), 1);
    EXPECT_EQ(admin.get("/api/board").status, 401) << "a password change ends the account's sessions";
    ASSERT_EQ(admin.login("qm470", "Rankwise2026").status, 200);
    const Reply board = admin.get("/api/board");
    ASSERT_EQ(board.status, 200) << board.text;
    // Two entries, the first for the fixture's project: finished 0 of total 2, and 甲 has saved 1
    // of 2 objects, the one sco.save stored before the server started.
    ASSERT_EQ(board.body.size(), 2u);
    EXPECT_EQ(board.body[0]["project"], project);
    EXPECT_EQ(board.body[0]["finished"], 0);
    EXPECT_EQ(board.body[0]["total"], 2);
    EXPECT_EQ(board.body[0]["judges"][0], (json{{"id", person["甲"]}, {"name", "甲"}, {"objects", 2}, {"saved", 1}}));
    EXPECT_EQ(board.text.find("\"10\""), std::string::npos) << "no scores on the board";
    const Reply code = admin.get("/api/address.svg");
    EXPECT_EQ(code.status, 200);
    // The address code is an SVG document.
    EXPECT_EQ(code.text.rfind("<svg", 0), 0u);
}

TEST_F(ScoringServer, AnIdleSessionExpires)
{
    // The server's idle limit is set to 1. The 2.1 s sleep outlasts it, so the next request gets
    // 401.
    WebServer server(std::map<std::string, std::string>{{"RANKWISE_WEB_IDLE", "1"}});
    Browser judge(server.port());
    ASSERT_EQ(judge.login(account["甲"], "1").status, 200);
    EXPECT_EQ(judge.get("/api/tasks").status, 200);
    // The timeout is the server's own clock: nothing to wait on but time.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(judge.get("/api/tasks").status, 401);
}

// For the page, its script and its stylesheet, the Content-Security-Policy allows scripts only
// from the site itself and no inline code, and nosniff holds browsers to the declared type. The
// HTML itself holds no inline script, no inline style and no "http" at all, so it has no absolute
// link.
TEST_F(ScoringServer, ThePagesAreServedWithAStrictPolicy)
{
    WebServer server;
    Browser browser(server.port());
    for (const char* path : {"/", "/app.js", "/app.css"}) {
        SCOPED_TRACE(path);
        const Reply page = browser.get(path);
        EXPECT_EQ(page.status, 200);
        const std::string policy = page.header("Content-Security-Policy");
        EXPECT_NE(policy.find("script-src 'self'"), std::string::npos);
        EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
        EXPECT_EQ(page.header("X-Content-Type-Options"), "nosniff");
    }
    const std::string html = browser.get("/").text;
    EXPECT_EQ(html.find("<script>"), std::string::npos) << "no inline script";
    EXPECT_EQ(html.find("style="), std::string::npos) << "no inline style";
    EXPECT_EQ(html.find("http"), std::string::npos) << "nothing from elsewhere";
}

} // namespace
