#include "http_server.h"

#include "connection_limits.h"
#include "http_connection.h"
#include "work_queue.h"

#include <boost/asio/post.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <thread>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace rw::web {

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Open files kept back from connections: the listening socket, the
// database's connections and files, the audit log, the libraries.
constexpr long kReservedFiles = 64;

// Saves a worker stores together at most: enough that one commit serves a
// room, few enough that the first of them does not wait long.
constexpr size_t kTogether = 64;

struct Pending {
    std::shared_ptr<Connection> connection;
    Request request;
};

} // namespace

long raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? 1L << 20 : static_cast<long>(limit.rlim_cur);
}

struct HttpServer::Impl final : ServerCore {
    Impl(RequestHandler& handler, const HttpLimits& limits, const TrustedProxies& proxies, unsigned workers)
        : m_handler(handler), m_limits(limits), m_proxies(proxies),
          m_loops(loopsForCores()), m_counts(heldAtMost(limits.maxConnections), limits.maxPerAddress),
          m_acceptor(*m_loops.front()), m_retry(*m_loops.front()), m_signals(*m_loops.front(), SIGINT, SIGTERM),
          m_queue(workers, kTogether, [this](std::vector<Pending>& jobs) { work(jobs); })
    {
    }

    static std::vector<std::unique_ptr<net::io_context>> loopsForCores()
    {
        std::vector<std::unique_ptr<net::io_context>> loops;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            loops.push_back(std::make_unique<net::io_context>(1));
        return loops;
    }

    // The connections asked for, or as many as the open files allow.
    static int heldAtMost(int asked)
    {
        const long files = raiseOpenFileLimit() - kReservedFiles;
        return static_cast<int>(std::clamp<long>(files, 1, asked));
    }

    const HttpLimits& limits() const override { return m_limits; }
    const TrustedProxies& proxies() const override { return m_proxies; }
    RequestHandler& handler() override { return m_handler; }
    bool stopping() const override { return m_stopping.load(); }

    void toWorker(std::shared_ptr<Connection> connection, Request request) override
    {
        std::string key = m_handler.togetherKey(request);
        m_queue.push(Pending{std::move(connection), std::move(request)}, std::move(key));
    }

    // On a worker: the answers, each sent back to its connection on the loop.
    void work(std::vector<Pending>& jobs)
    {
        std::vector<Request> requests;
        for (Pending& job : jobs)
            requests.push_back(std::move(job.request));
        std::vector<Response> answers;
        try {
            answers = requests.size() == 1 ? std::vector<Response>{m_handler.respond(requests[0])}
                                           : m_handler.respondTogether(requests);
        } catch (...) {
            answers.clear();
        }
        for (size_t i = answers.size(); i < jobs.size(); ++i)
            answers.push_back(m_handler.refusal(requests[i], 500));
        for (size_t i = 0; i < jobs.size(); ++i)
            jobs[i].connection->deliver(std::move(answers[i]));
    }

    void closed(Connection* connection) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto found = m_open.find(connection);
        if (found == m_open.end())
            return;
        m_counts.release(found->second.group, found->second.trustedProxy);
        m_open.erase(found);
        if (m_stopping && m_open.empty())
            stopped();
    }

    // Every connection has closed after a stop: the loops may end (on the
    // first loop, the wait for a second signal goes too).  Under m_mutex.
    void stopped()
    {
        m_keepRunning.clear();
        net::post(*m_loops.front(), [this] {
            boost::system::error_code ignored;
            m_signals.cancel(ignored);
        });
    }

    void accept()
    {
        // Connections go to the loops in turn.
        net::io_context& loop = *m_loops[m_nextLoop++ % m_loops.size()];
        m_acceptor.async_accept(loop, [this](const boost::system::error_code& error, tcp::socket socket) {
            if (error == net::error::operation_aborted || !m_acceptor.is_open())
                return;
            if (error) {
                // Out of open files for a moment: try again shortly rather than spin.
                m_retry.expires_after(std::chrono::milliseconds(100));
                m_retry.async_wait([this](const boost::system::error_code& aborted) {
                    if (!aborted)
                        accept();
                });
                return;
            }
            admit(std::move(socket));
            accept();
        });
    }

    void admit(tcp::socket socket)
    {
        boost::system::error_code error;
        const tcp::endpoint remote = socket.remote_endpoint(error);
        const auto address = error ? std::nullopt : canonicalAddress(remote.address().to_string());
        if (!address)
            return;
        Peer peer{*address, addressGroup(*address), m_proxies.contains(*address)};
        socket.set_option(tcp::no_delay(true), error);
        std::shared_ptr<Connection> connection;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // Past a limit the connection is closed at once: nothing waits for room.
            if (m_stopping || !m_counts.admit(peer.group, peer.trustedProxy))
                return;
            connection = m_tls ? tlsConnection(*this, std::move(socket), *m_tls, peer)
                               : plainConnection(*this, std::move(socket), peer);
            m_open.emplace(connection.get(), OpenConnection{connection, peer.group, peer.trustedProxy});
        }
        connection->start();
    }

    void stop()
    {
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        m_retry.cancel();
        std::vector<std::shared_ptr<Connection>> open;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stopping = true;
            for (auto& [raw, entry] : m_open)
                if (auto connection = entry.connection.lock())
                    open.push_back(connection);
            if (m_open.empty())
                stopped();
        }
        for (auto& connection : open)
            connection->closeIfIdle();
    }

    struct OpenConnection {
        std::weak_ptr<Connection> connection;
        std::string group;
        bool trustedProxy = false;
    };

    RequestHandler& m_handler;
    HttpLimits m_limits;
    TrustedProxies m_proxies;
    // One loop per core, each on a thread of its own with the connections it
    // was given, so that TLS handshakes and the kernel's sending and
    // receiving can use every core.  The first loop holds the listener and
    // the stop signals too.
    std::vector<std::unique_ptr<net::io_context>> m_loops;
    ConnectionLimits m_counts;
    tcp::acceptor m_acceptor;
    net::steady_timer m_retry;
    net::signal_set m_signals;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> m_keepRunning;
    size_t m_nextLoop = 0;
    std::optional<net::ssl::context> m_tls;
    std::mutex m_mutex; // the counts and the open connections
    std::unordered_map<Connection*, OpenConnection> m_open;
    std::atomic<bool> m_stopping{false};
    WorkQueue<Pending> m_queue; // last: its workers end first, after their jobs
};

HttpServer::HttpServer(RequestHandler& handler, const HttpLimits& limits, const TrustedProxies& proxies,
                       unsigned workers)
    : m(std::make_unique<Impl>(handler, limits, proxies, workers))
{
}

HttpServer::~HttpServer() = default;

void HttpServer::useTls(const std::string& certificateFile, const std::string& keyFile)
{
    try {
        net::ssl::context tls(net::ssl::context::tls_server);
        // TLS 1.2 and later only.
        tls.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                        net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1 |
                        net::ssl::context::single_dh_use);
        tls.use_certificate_chain_file(certificateFile);
        tls.use_private_key_file(keyFile, net::ssl::context::pem);
        // An idle connection gives its buffers back: thousands of phones wait.
        SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS);
        m->m_tls.emplace(std::move(tls));
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error(error.code().message());
    }
}

void HttpServer::listen(const std::string& host, int port)
{
    boost::system::error_code error;
    // An address, or a name of this computer such as localhost.
    tcp::resolver resolver(*m->m_loops.front());
    const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, error);
    if (error || found.empty())
        throw std::runtime_error(host + " is no address of this computer");
    const tcp::endpoint endpoint = found.begin()->endpoint();
    auto& acceptor = m->m_acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(net::socket_base::max_listen_connections, error);
    if (!error)
        return;
    throw std::runtime_error(error.message());
}

int HttpServer::capacity() const
{
    return m->m_counts.total();
}

unsigned HttpServer::workers() const
{
    return m->m_queue.workers();
}

void HttpServer::run()
{
    // The first signal stops the server as it should; a second ends it at
    // once (a transaction under way is the database's to roll back).
    m->m_signals.async_wait([this](const boost::system::error_code& error, int) {
        if (error)
            return;
        m->stop();
        m->m_signals.async_wait([](const boost::system::error_code& again, int) {
            if (!again)
                std::_Exit(1);
        });
    });
    m->accept();
    for (auto& loop : m->m_loops)
        m->m_keepRunning.push_back(net::make_work_guard(*loop));
    std::vector<std::thread> others;
    for (size_t i = 1; i < m->m_loops.size(); ++i)
        others.emplace_back([this, i] { m->m_loops[i]->run(); });
    m->m_loops.front()->run();
    for (std::thread& t : others)
        t.join();
}

} // namespace rw::web
