#include "http_server.h"

#include "connection_limits.h"
#include "http_connection.h"
#include "work_queue.h"

#include <boost/asio/post.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sys/resource.h>

#include <algorithm>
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
          m_counts(heldAtMost(limits.maxConnections), limits.maxPerAddress), m_acceptor(m_loop), m_retry(m_loop),
          m_signals(m_loop, SIGINT, SIGTERM), m_keepRunning(m_loop.get_executor()),
          m_queue(workers, kTogether, [this](std::vector<Pending>& jobs) { work(jobs); })
    {
    }

    // The connections asked for, or as many as the open files allow.
    static int heldAtMost(int asked)
    {
        const long files = raiseOpenFileLimit() - kReservedFiles;
        return static_cast<int>(std::clamp<long>(files, 1, asked));
    }

    net::io_context& loop() override { return m_loop; }
    const HttpLimits& limits() const override { return m_limits; }
    const TrustedProxies& proxies() const override { return m_proxies; }
    RequestHandler& handler() override { return m_handler; }
    bool stopping() const override { return m_stopping; }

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
        // The connections go back with their answers, in one hand-over: they
        // are let go on the loop alone.
        std::vector<std::shared_ptr<Connection>> connections;
        for (Pending& job : jobs)
            connections.push_back(std::move(job.connection));
        net::post(m_loop, [connections = std::move(connections), answers = std::move(answers)]() mutable {
            for (size_t i = 0; i < connections.size(); ++i)
                connections[i]->deliver(std::move(answers[i]));
        });
    }

    void closed(Connection* connection) override
    {
        const auto found = m_open.find(connection);
        if (found == m_open.end())
            return;
        m_counts.release(found->second.group, found->second.trustedProxy);
        m_open.erase(found);
        if (m_stopping && m_open.empty())
            m_keepRunning.reset();
    }

    void accept()
    {
        m_acceptor.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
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
        // Past a limit the connection is closed at once: nothing waits for room.
        if (!m_counts.admit(peer.group, peer.trustedProxy))
            return;
        socket.set_option(tcp::no_delay(true), error);
        std::shared_ptr<Connection> connection =
            m_tls ? tlsConnection(*this, std::move(socket), *m_tls, peer) : plainConnection(*this, std::move(socket), peer);
        m_open.emplace(connection.get(), OpenConnection{connection, peer.group, peer.trustedProxy});
        connection->start();
    }

    void stop()
    {
        m_stopping = true;
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        m_retry.cancel();
        std::vector<std::shared_ptr<Connection>> open;
        for (auto& [raw, entry] : m_open)
            if (auto connection = entry.connection.lock())
                open.push_back(connection);
        for (auto& connection : open)
            connection->closeIfIdle();
        if (m_open.empty())
            m_keepRunning.reset();
    }

    struct OpenConnection {
        std::weak_ptr<Connection> connection;
        std::string group;
        bool trustedProxy = false;
    };

    RequestHandler& m_handler;
    HttpLimits m_limits;
    TrustedProxies m_proxies;
    net::io_context m_loop{1};
    ConnectionLimits m_counts;
    tcp::acceptor m_acceptor;
    net::steady_timer m_retry;
    net::signal_set m_signals;
    net::executor_work_guard<net::io_context::executor_type> m_keepRunning;
    std::optional<net::ssl::context> m_tls;
    std::unordered_map<Connection*, OpenConnection> m_open;
    bool m_stopping = false;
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
        m->m_tls.emplace(std::move(tls));
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error(error.code().message());
    }
}

void HttpServer::listen(const std::string& host, int port)
{
    boost::system::error_code error;
    const auto address = net::ip::make_address(host, error);
    if (error)
        throw std::runtime_error(host + " is no address of this computer");
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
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
    m->m_signals.async_wait([this](const boost::system::error_code& error, int) {
        if (!error)
            m->stop();
    });
    m->accept();
    m->m_loop.run();
}

} // namespace rw::web
