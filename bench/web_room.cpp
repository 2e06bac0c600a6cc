/*
 * Simulates a room of judges against the scoring server, using Boost.Asio coroutines on a
 * single-threaded io_context. run builds a Room whose run coroutine goes through the phases in
 * order: logins, back-to-back saves, a crowded phase with idle, slow and visitor connections, then
 * paced saves. Each phase's coroutines are started in a Group and awaited through allEnded before
 * the next phase begins. Timings and counters all go into the shared Results, and because
 * everything runs on one thread, Room's plain counters and m_background vector are used without
 * locks.
 */
#include <utility> // before Asio's coroutines, which use std::exchange

#include "web_room.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>

namespace rwbench::room {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using net::awaitable;
using net::use_awaitable;
using nlohmann::json;
using Answer = http::response<http::string_body>;

// Where each kind of connection comes from: at most 512 from one address.
const char* const kJudgesFrom = "127.0.0.1";
// The idle connections are spread over four addresses, e.g. 1500 idle gives 375 from each.
const char* const kIdleFrom[] = {"127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13"};
const char* const kSlowFrom = "127.0.0.20";
const char* const kVisitorsFrom = "127.0.0.30";

// The elapsed time as fractional milliseconds.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Errors are ignored so that a cancelled timer still just returns, and a negative length expires
// at once.
awaitable<void> pause(std::chrono::milliseconds length)
{
    net::steady_timer timer(co_await net::this_coro::executor, length);
    boost::system::error_code ignored;
    co_await timer.async_wait(net::redirect_error(use_awaitable, ignored));
}

// One connection from a given loopback address, made again when needed.
class Link {
public:
    // The socket is only opened by connect.
    Link(net::any_io_executor executor, std::string from, int port)
        : m_socket(executor), m_from(std::move(from)), m_port(port)
    {
    }

    tcp::socket& socket() { return m_socket; }
    bool open() const { return m_socket.is_open(); }
    // Clearing the buffer drops unread bytes of the old connection so they are never parsed as the
    // next answer.
    void close()
    {
        boost::system::error_code ignored;
        m_socket.close(ignored);
        m_buffer.clear();
    }

    // Binds to m_from with port 0 so the system picks the local port, then connects to the server
    // on 127.0.0.1. Any failure closes the socket and yields false, while a failure to set
    // no_delay does not change the result.
    awaitable<bool> connect()
    {
        close();
        boost::system::error_code error;
        m_socket.open(tcp::v4(), error);
        if (!error)
            m_socket.bind(tcp::endpoint(net::ip::make_address(m_from), 0), error);
        if (!error)
            co_await m_socket.async_connect(tcp::endpoint(net::ip::make_address("127.0.0.1"),
                                                          static_cast<unsigned short>(m_port)),
                                            net::redirect_error(use_awaitable, error));
        if (error) {
            close();
            co_return false;
        }
        m_socket.set_option(tcp::no_delay(true), error);
        co_return true;
    }

    // The answer, or none when the connection failed.  A kept-alive
    // connection the server had closed is made again once, as a browser does.
    awaitable<std::optional<Answer>> exchange(http::request<http::string_body>& request, long& reconnected)
    {
        // At most two attempts. A retry happens only when the connection was reused and not one
        // byte of answer arrived, i.e. the server had dropped a kept-alive connection. A fresh
        // connection that fails, or a partly read answer, yields none.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool fresh = !open();
            if (fresh) {
                const bool connected = co_await connect();
                if (!connected)
                    co_return std::nullopt;
            }
            boost::system::error_code error;
            co_await http::async_write(m_socket, request, net::redirect_error(use_awaitable, error));
            bool answered = false;
            if (!error) {
                http::response_parser<http::string_body> parser;
                // Allows answer bodies up to 16 MiB.
                parser.body_limit(16 * 1024 * 1024);
                co_await http::async_read(m_socket, m_buffer, parser, net::redirect_error(use_awaitable, error));
                if (!error) {
                    Answer answer = parser.release();
                    // When the server will not keep the connection, closing it makes the next
                    // exchange reconnect.
                    if (!answer.keep_alive())
                        close();
                    co_return answer;
                }
                answered = parser.got_some();
            }
            close();
            if (fresh || answered)
                co_return std::nullopt;
            ++reconnected;
        }
        co_return std::nullopt;
    }

private:
    tcp::socket m_socket;
    beast::flat_buffer m_buffer;
    std::string m_from;
    int m_port;
};

// Version 11 is HTTP/1.1, and the Host header names the server's port.
http::request<http::string_body> requestOf(http::verb method, const std::string& path, int port)
{
    http::request<http::string_body> request(method, path, 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    return request;
}

// Coroutines started together, and a way to wait until all have ended.
class Group {
public:
    // m_done is used only as a wake-up that the last ending coroutine cancels.
    explicit Group(net::any_io_executor executor) : m_executor(executor), m_done(executor) {}

    // The count rises before the spawn, and the completion handler runs whether work ends or
    // throws, with the exception dropped, so every start is matched by exactly one decrement.
    void start(std::function<awaitable<void>()> work)
    {
        ++m_running;
        net::co_spawn(m_executor, std::move(work), [this](std::exception_ptr) {
            if (--m_running == 0)
                m_done.cancel();
        });
    }

    // Waits on a one-hour timer that the last completion cancels. The loop re-checks the count, so
    // an early wake-up while coroutines still run simply waits again, and with nothing started it
    // returns at once.
    awaitable<void> allEnded()
    {
        while (m_running > 0) {
            m_done.expires_after(std::chrono::hours(1));
            boost::system::error_code ignored;
            co_await m_done.async_wait(net::redirect_error(use_awaitable, ignored));
        }
    }

private:
    net::any_io_executor m_executor;
    net::steady_timer m_done;
    int m_running = 0;
};

struct Judge {
    // Accounts are numbered from 8001 by index, and each judge's generator is seeded with index +
    // 1, so its choices repeat from run to run.
    Judge(net::any_io_executor executor, int index, int port)
        : account(std::to_string(8001 + index)), link(executor, kJudgesFrom, port), random(static_cast<unsigned>(index + 1))
    {
    }
    std::string account;
    Link link;
    std::mt19937 random;
    std::string cookie, csrf, project;
    json revision;
    std::vector<std::string> objects;
    std::vector<std::vector<std::string>> levels; // per element, its level ids
    // next walks the objects round robin, and ready is set only once the sheet has loaded at least
    // one object.
    size_t next = 0;
    bool ready = false;
};

class Room {
public:
    Room(net::io_context& io, const Shape& shape, Results& results)
        : m_io(io), m_shape(shape), m_results(results)
    {
        for (int i = 0; i < shape.judges; ++i)
            m_judges.push_back(std::make_unique<Judge>(io.get_executor(), i, shape.port));
    }

    awaitable<void> run()
    {
        auto executor = co_await net::this_coro::executor;
        {
            Group logins(executor);
            for (auto& judge : m_judges)
                logins.start([this, &judge]() { return login(*judge); });
            co_await logins.allEnded();
        }

        auto start = Clock::now();
        co_await allSaving(m_results.room, start + m_shape.backToBack);
        // The measured length can exceed backToBack, since saves already under way finish after
        // the deadline.
        m_results.roomSeconds = std::chrono::duration<double>(Clock::now() - start).count();

        // The crowded room: idle phones and slow networks first, then the
        // judges again while new visitors open the page.
        Group background(executor);
        for (int i = 0; i < m_shape.idle; ++i)
            background.start([this, i]() { return idlePhone(kIdleFrom[i % 4]); });
        for (int i = 0; i < m_shape.slow; ++i)
            background.start([this]() { return slowNetwork(); });
        // Waits up to 200 × 50 ms = 10 s for every background connection to be held, then carries
        // on regardless.
        for (int tries = 0; tries < 200 && (m_idleHeld < m_shape.idle || m_slowHeld < m_shape.slow); ++tries)
            co_await pause(std::chrono::milliseconds(50));
        background.start([this]() { return visitors(); });
        start = Clock::now();
        co_await allSaving(m_results.crowded, start + m_shape.backToBack);
        m_results.crowdedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        m_results.idleHeld = m_idleHeld;
        m_results.slowHeld = m_slowHeld;
        // Setting m_stopping and then closing each registered link ends the background coroutines'
        // pending waits, so they see the flag and return.
        m_stopping = true;
        for (Link* link : m_background)
            link->close();
        co_await background.allEnded();
        m_results.slowCut = m_slowCut;

        Group paced(executor);
        const auto until = Clock::now() + m_shape.paced;
        for (auto& judge : m_judges)
            paced.start([this, &judge, until]() { return pacedSaving(*judge, until); });
        co_await paced.allEnded();
    }

private:
    // Runs login, tasks and sheet on one link, and only the login's time is recorded. A failure at
    // tasks or sheet is reported but not counted, and it leaves the judge not ready, so the judge
    // never saves.
    awaitable<void> login(Judge& judge)
    {
        Timings& logins = m_results.logins;
        const auto start = Clock::now();
        auto request = requestOf(http::verb::post, "/api/login", m_shape.port);
        request.set(http::field::content_type, "application/json");
        request.body() = json{{"account", judge.account}, {"password", "1"}}.dump();
        request.prepare_payload();
        auto answer = co_await judge.link.exchange(request, logins.reconnected);
        if (!answer || answer->result_int() != 200) {
            ++logins.failed;
            report("login", judge.account, answer);
            co_return;
        }
        logins.ms.push_back(millisecondsSince(start));
        const std::string setCookie((*answer)[http::field::set_cookie]);
        // Keeps only the cookie's name=value, before the first ';'.
        judge.cookie = setCookie.substr(0, setCookie.find(';'));
        judge.csrf = json::parse(answer->body()).value("csrf", "");

        auto tasks = requestOf(http::verb::get, "/api/tasks", m_shape.port);
        tasks.set(http::field::cookie, judge.cookie);
        answer = co_await judge.link.exchange(tasks, logins.reconnected);
        if (!answer || answer->result_int() != 200)
            co_return report("tasks", judge.account, answer);
        // If several tasks have kind "1", the last one's project is kept.
        for (const json& task : json::parse(answer->body()))
            if (task["kind"] == "1")
                judge.project = task["project"];
        auto sheet = requestOf(http::verb::get, "/api/projects/" + judge.project + "/sheet", m_shape.port);
        sheet.set(http::field::cookie, judge.cookie);
        answer = co_await judge.link.exchange(sheet, logins.reconnected);
        if (!answer || answer->result_int() != 200)
            co_return report("sheet", judge.account, answer);
        const json body = json::parse(answer->body());
        judge.revision = body["revision"];
        for (const json& object : body["objects"])
            judge.objects.push_back(object["id"]);
        for (const json& element : body["elements"]) {
            judge.levels.emplace_back();
            for (const json& level : element["levels"])
                judge.levels.back().push_back(level["id"]);
        }
        judge.ready = !judge.objects.empty();
    }

    awaitable<void> save(Judge& judge, Timings& saves)
    {
        // Round robin, e.g. with 20 objects next % 20 runs 0 to 19 and starts over.
        const std::string object = judge.objects[judge.next++ % judge.objects.size()];
        std::vector<std::string> levels;
        // One random level per element, which needs every element to have at least one level.
        for (const auto& element : judge.levels)
            levels.push_back(element[judge.random() % element.size()]);
        auto request = requestOf(http::verb::put, "/api/projects/" + judge.project + "/objects/" + object + "/choices",
                                 m_shape.port);
        request.set(http::field::cookie, judge.cookie);
        request.set("X-CSRF-Token", judge.csrf);
        request.set(http::field::content_type, "application/json");
        // The revision is the one the sheet gave and is never updated from answers.
        request.body() = json{{"revision", judge.revision}, {"levels", levels}}.dump();
        request.prepare_payload();
        // Only the exchange is timed, not the building of the request.
        const auto start = Clock::now();
        const auto answer = co_await judge.link.exchange(request, saves.reconnected);
        const double ms = millisecondsSince(start);
        if (!answer || answer->result_int() != 200) {
            ++saves.failed;
            co_return report("save", judge.account, answer);
        }
        saves.ms.push_back(ms);
        // Only answered saves are recorded, and each judge keeps just the latest levels per
        // object.
        m_results.lastSaved[judge.account][object] = std::move(levels);
    }

    awaitable<void> allSaving(Timings& saves, Clock::time_point until)
    {
        Group room(co_await net::this_coro::executor);
        for (auto& judge : m_judges)
            if (judge->ready)
                room.start([this, &judge, &saves, until]() -> awaitable<void> {
                    // The deadline is checked only between saves, so a save started just before it
                    // runs to completion.
                    while (Clock::now() < until)
                        co_await save(*judge, saves);
                });
        co_await room.allEnded();
    }

    awaitable<void> pacedSaving(Judge& judge, Clock::time_point until)
    {
        if (!judge.ready)
            co_return;
        // The first save falls 0 to 15 s after the start and each later one 10 to 20 s after the
        // previous planned time, all drawn from the judge's own generator.
        std::uniform_int_distribution<int> first(0, 15'000), every(10'000, 20'000);
        auto at = Clock::now() + std::chrono::milliseconds(first(judge.random));
        while (at < until) {
            // If the planned time has already passed, the length is negative and the pause returns
            // at once.
            co_await pause(std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now()));
            co_await save(judge, m_results.paced);
            at += std::chrono::milliseconds(every(judge.random));
        }
    }

    // A phone that opened the page and went idle: one request, then
    // nothing until the server closes the connection, then again.
    awaitable<void> idlePhone(const char* from)
    {
        // The link lives in this coroutine's frame, and its address stays in m_background until
        // just before the frame ends, so run can close it.
        Link link(co_await net::this_coro::executor, from, m_shape.port);
        m_background.push_back(&link);
        long ignored = 0;
        while (!m_stopping) {
            auto request = requestOf(http::verb::get, "/api/address", m_shape.port);
            const auto answer = co_await link.exchange(request, ignored);
            // A failed request is retried after 100 ms.
            if (!answer) {
                co_await pause(std::chrono::milliseconds(100));
                continue;
            }
            ++m_idleHeld;
            boost::system::error_code closed;
            // The wait ends when the server closes or sends, or with an error when run closes the
            // link, and either way the hold is counted off.
            co_await link.socket().async_wait(tcp::socket::wait_read, net::redirect_error(use_awaitable, closed));
            --m_idleHeld;
            link.close();
        }
        std::erase(m_background, &link);
    }

    // A slow network: a header line every few seconds, never the end of
    // the header; connected again once the server has cut it off.
    awaitable<void> slowNetwork()
    {
        auto executor = co_await net::this_coro::executor;
        Link link(executor, kSlowFrom, m_shape.port);
        m_background.push_back(&link);
        while (!m_stopping) {
            const bool connected = co_await link.connect();
            if (!connected) {
                co_await pause(std::chrono::milliseconds(100));
                continue;
            }
            ++m_slowHeld;
            bool cut = false;
            net::steady_timer next(executor);
            // The server's closing ends the wait for the next line at once.
            link.socket().async_wait(tcp::socket::wait_read, [&cut, &next](const boost::system::error_code& error) {
                if (!error) {
                    cut = true;
                    next.cancel();
                }
            });
            boost::system::error_code error;
            // No blank line follows, so the request never completes.
            const std::string start = "GET /api/address HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            co_await net::async_write(link.socket(), net::buffer(start), net::redirect_error(use_awaitable, error));
            while (!error && !cut && !m_stopping) {
                // The gap between header lines comes from the shape's dripEvery.
                next.expires_after(m_shape.dripEvery);
                co_await next.async_wait(net::redirect_error(use_awaitable, error));
                if (cut || m_stopping)
                    break;
                const std::string line = "X-Slow: 1\r\n";
                co_await net::async_write(link.socket(), net::buffer(line), net::redirect_error(use_awaitable, error));
            }
            // Counted as cut when the server closed, or when a write or wait failed for a reason
            // other than stopping; the aborted timer after a cut still counts only once.
            m_slowCut += cut || (error && !m_stopping) ? 1 : 0;
            --m_slowHeld;
            link.close();
            // The read wait ends with the socket; let it finish before `cut` goes.
            co_await pause(std::chrono::milliseconds(1));
        }
        std::erase(m_background, &link);
    }

    // A new visitor: a connection of his own, the page, then who he is.
    awaitable<void> visitors()
    {
        // One visitor at a time, each on a new link, about 500 ms apart.
        auto executor = co_await net::this_coro::executor;
        while (!m_stopping) {
            Link link(executor, kVisitorsFrom, m_shape.port);
            m_background.push_back(&link);
            const auto start = Clock::now();
            long ignored = 0;
            auto page = requestOf(http::verb::get, "/", m_shape.port);
            auto pageAnswer = co_await link.exchange(page, ignored);
            auto session = requestOf(http::verb::get, "/api/session", m_shape.port);
            std::optional<Answer> sessionAnswer;
            if (pageAnswer)
                sessionAnswer = co_await link.exchange(session, ignored);
            // The link is unregistered before the stop check, so run never closes a link whose
            // frame is gone.
            std::erase(m_background, &link);
            if (m_stopping)
                break;
            // A visitor without a cookie must get the page with 200 and the session with 401;
            // anything else counts as failed.
            if (pageAnswer && pageAnswer->result_int() == 200 && sessionAnswer && sessionAnswer->result_int() == 401)
                m_results.visitors.ms.push_back(millisecondsSince(start));
            else
                ++m_results.visitors.failed;
            link.close();
            co_await pause(std::chrono::milliseconds(500));
        }
    }

    void report(const char* what, const std::string& account, const std::optional<Answer>& answer)
    {
        // Only the first ten problems over the whole run are printed; later ones are still counted
        // by the callers.
        if (++m_reported > 10)
            return;
        std::fprintf(stderr, "%s of %s: %d %s\n", what, account.c_str(), answer ? answer->result_int() : -1,
                     answer ? answer->body().c_str() : "(no answer)");
    }

    net::io_context& m_io;
    Shape m_shape;
    Results& m_results;
    std::vector<std::unique_ptr<Judge>> m_judges;
    std::vector<Link*> m_background;
    bool m_stopping = false;
    int m_idleHeld = 0, m_slowHeld = 0;
    long m_slowCut = 0;
    int m_reported = 0;
};

} // namespace

// Index by floor(p × n), clamped to the last sample, on a sorted copy: e.g. 200 samples at p =
// 0.99 give index 198, and at p = 0.5 give index 100.
double Timings::percentile(double p) const
{
    if (ms.empty())
        return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
}

double Timings::slowest() const
{
    return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

Results run(const Shape& shape)
{
    // The concurrency hint of 1 matches the single thread that calls run. io.run returns once
    // room.run and every coroutine it started have ended, after which results is complete.
    net::io_context io(1);
    Results results;
    Room room(io, shape, results);
    net::co_spawn(io, room.run(), net::detached);
    io.run();
    return results;
}

} // namespace rwbench::room
