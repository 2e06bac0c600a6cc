// The scoring server's connections, as a room and as strangers use them:
// deadlines that cut off what drips, limits on what is open, a judge served
// while a thousand connections wait, proxies, TLS and a busy port.
#include "scoring_fixture.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;
using rwtest::Browser;
using rwtest::RawConnection;
using rwtest::Reply;
using rwtest::Strings;
using rwtest::WebServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Raises this process's open-file limit in SetUp, because several tests hold hundreds of
// connections open from the test side at once.
class ServerConnections : public rwtest::ScoringServer {
protected:
    void SetUp() override
    {
        ScoringServer::SetUp();
        // Thousands of connections on this side too.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        // The soft limit goes up to the hard limit, the most an unprivileged process may set. The
        // thousand-connection test opens 1100 sockets plus the judge's.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // Reads audit.log from the database file's folder, one JSON object per line. json::parse
    // throws on a line that is not JSON, which fails the test.
    std::vector<json> auditLines() const
    {
        std::ifstream log(std::filesystem::path(database.file()).parent_path() / "audit.log");
        std::vector<json> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(json::parse(line));
        return lines;
    }
};

// Measured on the steady clock, which a change of wall-clock time cannot move.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Environment for the server: 1000 ms for a whole header, 1000 ms for a body and 1500 ms idle
// between requests. The timing bounds below are set around these values.
const std::map<std::string, std::string> kShortDeadlines{
    {"RANKWISE_WEB_HEADER_MS", "1000"}, {"RANKWISE_WEB_BODY_MS", "1000"}, {"RANKWISE_WEB_KEEPALIVE_MS", "1500"}};

TEST_F(ServerConnections, WhatDripsOrWaitsIsCutOffByItsDeadline)
{
    WebServer server(kShortDeadlines);
    {
        SCOPED_TRACE("a header that drips a line at a time never ends in time");
        RawConnection drip(server.port());
        const auto start = Clock::now();
        ASSERT_TRUE(drip.send("GET /api/address HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
        bool cut = false;
        // Sends one more header line about every 200 ms for up to 5 s. A deadline restarted by
        // each line would never fire, so a close between 0.9 and 2.5 s shows that one deadline
        // covers the whole header.
        while (!cut && secondsSince(start) < 5) {
            drip.send("X-Slow: 1\r\n");
            cut = drip.closedWithin(milliseconds(200));
        }
        EXPECT_TRUE(cut);
        EXPECT_GE(secondsSince(start), 0.9);
        EXPECT_LT(secondsSince(start), 2.5) << "the whole header within its deadline, not each line";
    }
    {
        SCOPED_TRACE("a connection that says nothing");
        RawConnection silent(server.port());
        const auto start = Clock::now();
        // A connection that sends nothing meets the header deadline too and is closed well within
        // the 3 s wait.
        EXPECT_TRUE(silent.closedWithin(milliseconds(3000)));
        EXPECT_LT(secondsSince(start), 2.5);
    }
    {
        SCOPED_TRACE("a body that stops short");
        RawConnection body(server.port());
        const auto start = Clock::now();
        // Content-Length promises 100 bytes, but only the 10 bytes of {"account" arrive. The body
        // deadline ends the connection, and receive gets nothing back, not even an error status.
        ASSERT_TRUE(body.send("POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                              "Content-Length: 100\r\n\r\n{\"account\""));
        EXPECT_EQ(body.receive(milliseconds(3000)), "") << "cut off without an answer";
        EXPECT_LT(secondsSince(start), 2.5);
    }
    {
        SCOPED_TRACE("a kept-alive connection, idle after its answer");
        RawConnection idle(server.port());
        ASSERT_TRUE(idle.send("GET /api/address HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const auto start = Clock::now();
        const std::string answer = idle.receive(milliseconds(200));
        // rfind at position 0 tests for a prefix.
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        // Timed from before the answer, up to 200 ms plus 900 ms passes the 1000 ms header
        // deadline without a close. An idle kept-alive connection therefore runs on the 1500 ms
        // keep-alive deadline instead, and must close within the next two seconds.
        EXPECT_FALSE(idle.closedWithin(milliseconds(900))) << "idle for longer than a header may take";
        EXPECT_TRUE(idle.closedWithin(milliseconds(2000)));
        EXPECT_LT(secondsSince(start), 2.5);
    }
    // The server is as good as new.
    Browser judge(server.port());
    // The four cut connections leave nothing behind that stops a normal login.
    EXPECT_EQ(judge.login(account["甲"], "1").status, 200);
}

// The limits are 12 in all and 5 per address. Five connections from .2 are answered, and a sixth
// from .2 is closed. Five from .3 and two from .4 bring the total to twelve, so even a first
// connection from .5 is closed. Once one .2 connection goes, a new one from .2 fits again.
TEST_F(ServerConnections, PastALimitANewConnectionIsClosedAtOnce)
{
    WebServer server({}, {"--max-connections", "12", "--max-connections-per-address", "5"});
    // The startup output states both limits.
    EXPECT_NE(server.output().find("holds up to 12 connections at once (5 from one address)"), std::string::npos)
        << server.output();
    // A connection counts as admitted only when a request on it gets a 200 within 500 ms.
    const auto answered = [&](RawConnection& c) {
        return c.send("GET /api/address HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") &&
               c.receive(milliseconds(500)).rfind("HTTP/1.1 200", 0) == 0;
    };
    std::vector<RawConnection> open;
    for (int i = 0; i < 5; ++i) {
        // Every 127.x.x.x address reaches loopback on Linux, so the source address given here
        // makes each group look like a different client.
        open.emplace_back(server.port(), "127.0.0.2");
        ASSERT_TRUE(answered(open.back())) << i;
    }
    RawConnection sixth(server.port(), "127.0.0.2");
    EXPECT_TRUE(sixth.closedWithin(milliseconds(500))) << "a sixth from one address";
    for (int i = 0; i < 7; ++i) {
        open.emplace_back(server.port(), i < 5 ? "127.0.0.3" : "127.0.0.4");
        ASSERT_TRUE(answered(open.back())) << i;
    }
    RawConnection thirteenth(server.port(), "127.0.0.5");
    EXPECT_TRUE(thirteenth.closedWithin(milliseconds(500))) << "a thirteenth in all";
    // Room again once one has gone.
    open.erase(open.begin());
    // The loop allows for the server noticing the closed connection only after a moment. Each
    // failed attempt is reset before the next one.
    std::optional<RawConnection> next;
    for (int attempt = 0; attempt < 50; ++attempt) {
        next.emplace(server.port(), "127.0.0.2");
        if (answered(*next))
            break;
        next.reset();
    }
    EXPECT_TRUE(next) << "the place it left is taken again";
}

TEST_F(ServerConnections, AJudgeIsServedWhileAThousandConnectionsWait)
{
    WebServer server;
    std::vector<RawConnection> waiting;
    // Phones that opened a connection and said nothing, from two addresses
    // (500 each: a room behind one address fits), and slow networks
    // halfway through a header.
    for (int i = 0; i < 1000; ++i)
        waiting.emplace_back(server.port(), i % 2 ? "127.0.0.2" : "127.0.0.3");
    for (int i = 0; i < 100; ++i) {
        waiting.emplace_back(server.port(), "127.0.0.4");
        // A request line and Host with no blank line after them, leaving the header unfinished.
        ASSERT_TRUE(waiting.back().send("GET /api/tasks HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    const auto start = Clock::now();
    Browser judge(server.port());
    ASSERT_EQ(judge.login(account["甲"], "1").status, 200);
    const Reply saved = judge.put(choicesPath(project, post["出纳"]), saveBody(revision(), {level["E1/1"], level["E2/1"]}));
    EXPECT_EQ(saved.status, 200) << saved.text;
    // Timed from after all 1100 connections are open.
    EXPECT_LT(secondsSince(start), 1.0) << "logged in and saved within a second";
    EXPECT_EQ(stored("甲").size(), 2u);
    // A zero wait only checks whether each connection is already closed.
    for (RawConnection& c : waiting)
        EXPECT_FALSE(c.closedWithin(milliseconds(0))) << "none was dropped for the judge";
}

TEST_F(ServerConnections, ForwardedForCountsOnlyFromATrustedProxy)
{
    WebServer server({}, {"--trusted-proxy", "127.0.0.2"});
    const auto login = [&](const std::string& from, const std::string& forwarded, const std::string& who,
                           const std::string& password) {
        Browser browser(server.port(), from);
        const rwtest::Headers headers =
            forwarded.empty() ? rwtest::Headers{} : rwtest::Headers{{"X-Forwarded-For", forwarded}};
        // The arguments are method, path, body, whether to add the CSRF token, headers and content
        // type.
        return browser.send("POST", "/api/login", json{{"account", who}, {"password", password}}.dump(), false,
                            headers, "application/json");
    };
    // Anyone else's header is ignored: the guesses count against his own address.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login("127.0.0.1", "10.9.9.9", account["甲"], "wrong").status, 401);
    EXPECT_EQ(login("127.0.0.1", "10.9.9.8", account["乙"], "1").status, 429);
    // Behind the proxy, one client's guesses hold that client alone.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login("127.0.0.2", "198.51.100.1, 10.0.0.7", account["丙"], "wrong").status, 401);
    EXPECT_EQ(login("127.0.0.2", "10.0.0.7", account["乙"], "1").status, 429);
    EXPECT_EQ(login("127.0.0.2", "10.0.0.8", account["乙"], "1").status, 200);
    EXPECT_EQ(login("127.0.0.2", "", account["乙"], "1").status, 200) << "the proxy's own request";
    // A forwarded value that is no address, sent from .2, is refused with a JSON 400.
    const Reply unreadable = login("127.0.0.2", "somewhere", account["乙"], "1");
    EXPECT_EQ(unreadable.status, 400);
    EXPECT_TRUE(unreadable.body.is_object());
    if (rwtest::onServer())
        return; // the log lives in the program's data directory then
    std::map<std::string, int> addresses;
    for (const json& line : auditLines())
        ++addresses[line["address"].get<std::string>()];
    EXPECT_EQ(addresses, (std::map<std::string, int>{{"127.0.0.1", 6}, {"10.0.0.7", 6}, {"10.0.0.8", 1},
                                                     {"127.0.0.2", 1}}));
}

// A request over TLS, as a browser sends it; the raw answer.
std::string overTls(int port, const std::string& request)
{
    namespace net = boost::asio;
    // One blocking exchange on its own io_context: connect, handshake, write the whole request,
    // then read one complete response.
    net::io_context io;
    net::ssl::context tls(net::ssl::context::tls_client);
    tls.set_verify_mode(net::ssl::verify_none); // the test's own certificate
    net::ssl::stream<net::ip::tcp::socket> stream(io, tls);
    stream.next_layer().connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    stream.handshake(net::ssl::stream_base::client);
    net::write(stream, net::buffer(request));
    boost::beast::flat_buffer buffer;
    boost::beast::http::response<boost::beast::http::string_body> answer;
    // Reads until one full response is parsed, so the request must be a complete HTTP message that
    // the server answers.
    boost::beast::http::read(stream, buffer, answer);
    std::ostringstream text;
    // Printing the beast message writes the status line, headers and body as text, which callers
    // search with find.
    text << answer;
    return text.str();
}

TEST_F(ServerConnections, UnderTlsCookiesAreSecureAndBrowsersAreToldToStay)
{
    const std::filesystem::path folder = database.directory();
    const std::string key = (folder / "site.key").string(), cert = (folder / "site.pem").string();
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
                             key + "' -out '" + cert + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl makes the test's certificate";
    WebServer server({}, {"--tls-cert", cert, "--tls-key", key});
    EXPECT_NE(server.output().find("https://127.0.0.1:"), std::string::npos) << server.output();
    const std::string body = json{{"account", account["甲"]}, {"password", "1"}}.dump();
    const std::string login = overTls(server.port(), "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                     "Content-Type: application/json\r\nContent-Length: " +
                                                         std::to_string(body.size()) + "\r\n\r\n" + body);
    ASSERT_EQ(login.rfind("HTTP/1.1 200", 0), 0u) << login;
    EXPECT_NE(login.find("HttpOnly; SameSite=Strict; Secure"), std::string::npos) << login;
    EXPECT_NE(login.find("Strict-Transport-Security: max-age="), std::string::npos) << login;
    const size_t at = login.find("rw_session=");
    // The cookie is name=value up to the first semicolon, the form a Cookie header sends back.
    const std::string cookie = login.substr(at, login.find(';', at) - at);
    // Adding 8, the length of "csrf":", lands on the token's first character; the token runs to
    // the next quote.
    const size_t csrfAt = login.find("\"csrf\":\"") + 8;
    const std::string csrf = login.substr(csrfAt, login.find('"', csrfAt) - csrfAt);
    // A logout carries both the session cookie and the matching X-CSRF-Token.
    const std::string logout = overTls(server.port(), "POST /api/logout HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " +
                                                          cookie + "\r\nX-CSRF-Token: " + csrf + "\r\n\r\n");
    ASSERT_EQ(logout.rfind("HTTP/1.1 204", 0), 0u) << logout;
    // The cookie is cleared with Max-Age=0 and keeps the same attributes it was set with.
    EXPECT_NE(logout.find("Max-Age=0; HttpOnly; SameSite=Strict; Secure"), std::string::npos) << logout;
}

// A second server on a port the first already holds must exit with status 1 and print the system's
// own error text after the address.
TEST_F(ServerConnections, ABusyPortIsRefusedWithTheSystemsReason)
{
    WebServer first;
    const std::string program = rwtest::appDirectory() + "/rankwise-web";
    const std::string said = (database.directory() / "said.txt").string();
    // Runs the program through the shell with stdout and stderr both sent to said.txt; the paths
    // are single-quoted.
    const std::string line =
        "'" + program + "' --listen 127.0.0.1:" + std::to_string(first.port()) + " > '" + said + "' 2>&1";
    const int status = std::system(line.c_str());
    // WEXITSTATUS takes the exit code out of the wait status that system returns.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("cannot listen on 127.0.0.1:" + std::to_string(first.port()) + ": Address already in use"),
              std::string::npos)
        << text;
}

// 甲 is logged in twice and 乙 once. Changing 甲's password through emp ends both of 甲's sessions,
// and the tablet's save is refused with nothing stored. 乙's session keeps working, and only the
// new password is accepted afterwards.
TEST_F(ServerConnections, APasswordChangeEndsTheAccountsSessions)
{
    WebServer server;
    Browser phone(server.port()), tablet(server.port()), colleague(server.port());
    ASSERT_EQ(phone.login(account["甲"], "1").status, 200);
    ASSERT_EQ(tablet.login(account["甲"], "1").status, 200);
    ASSERT_EQ(colleague.login(account["乙"], "1").status, 200);
    ASSERT_EQ(emp.updatePass("changed-1", account["甲"]), 1);
    EXPECT_EQ(phone.get("/api/tasks").status, 401);
    EXPECT_EQ(tablet.put(choicesPath(project, post["出纳"]), saveBody(revision(), {level["E1/1"], level["E2/1"]}))
                  .status,
              401);
    EXPECT_TRUE(stored("甲").empty());
    EXPECT_EQ(colleague.get("/api/tasks").status, 200) << "another account's session goes on";
    EXPECT_EQ(phone.login(account["甲"], "1").status, 401);
    EXPECT_EQ(phone.login(account["甲"], "changed-1").status, 200);
    EXPECT_EQ(phone.get("/api/tasks").status, 200);
}

} // namespace
