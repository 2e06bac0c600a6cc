// rankwise-web: judges score from a browser.  It uses the client's database
// and libraries; the administrator keeps the desktop client.
#include "audit_log.h"
#include "scoring_api.h"
#include "server_options.h"
#include "store.h"

#include "abi/loaded_library.h"
#include "db/location.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using namespace rw::web;

// Connections wait in a bounded queue: once it is full, the listening
// thread serves the next one itself, so no more are accepted meanwhile and
// the system's backlog holds (or refuses) the rest.
class BoundedPool : public httplib::TaskQueue {
public:
    BoundedPool(size_t threads, size_t queued) : m_pool(threads), m_queued(queued) {}
    void enqueue(std::function<void()> fn) override
    {
        if (m_waiting.load() >= m_queued) {
            fn();
            return;
        }
        ++m_waiting;
        m_pool.enqueue([this, fn = std::move(fn)] {
            --m_waiting;
            fn();
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    httplib::ThreadPool m_pool;
    size_t m_queued;
    std::atomic<size_t> m_waiting{0};
};

// The first address of this computer that others can reach, for a server
// listening on every address.
std::string reachableHost()
{
    ifaddrs* list = nullptr;
    std::string found = "127.0.0.1";
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) && std::string(text).rfind("127.", 0) != 0) {
            found = text;
            break;
        }
    }
    freeifaddrs(list);
    return found;
}

// The HTTP library listens with a backlog of 5: a room of judges opening
// the page at once would overflow it and some would wait seconds for a
// retry.  Listening again on the same socket only lengthens the queue.
void lengthenBacklog(int port)
{
    for (int fd = 3; fd < 1024; ++fd) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
            continue;
        const int bound = address.ss_family == AF_INET
                              ? ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port)
                              : ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
        if (bound == port)
            listen(fd, SOMAXCONN);
    }
}

std::chrono::seconds secondsFrom(const char* variable, std::chrono::seconds fallback)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return fallback;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 ? std::chrono::seconds(value) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "rankwise-web: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!options->loopback() && !options->tls())
        std::fprintf(stderr, "rankwise-web: warning: serving %s without TLS; passwords cross the network readable\n",
                     options->host.c_str());

    // Ctrl-C and SIGTERM reach one thread, which stops the server: requests
    // in flight finish, then the program ends.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // On a database server, a few connections per library let judges' reads
    // run side by side (a file keeps its one).
    setenv("RANKWISE_DB_CONNECTIONS", "4", 0);
    std::unique_ptr<Store> store;
    try {
        store = std::make_unique<Store>(rw::db::programDirectory() + "Sbin");
    } catch (const std::exception&) {
        std::fprintf(stderr, "rankwise-web: the libraries in %sSbin could not be loaded\n",
                     rw::db::programDirectory().c_str());
        return 1;
    }
    const std::string location = rw::db::databaseLocation();
    try {
        // The data's own check first: a permission problem is named, not met later.
        rw::LoadedLibrary emp(rw::db::programDirectory() + "Sbin/emp.so");
        const auto problem = emp.take(emp.fn<RwList*()>("Get_db_check")());
        if (!problem.empty() && !problem[0].empty()) {
            std::fprintf(stderr, "rankwise-web: the database cannot be used: %s\n", problem[0].c_str());
            return 1;
        }
    } catch (const std::exception&) {
        std::fprintf(stderr, "rankwise-web: the database cannot be checked\n");
        return 1;
    }
    AuditLog audit(AuditLog::fileFor(location));

    std::unique_ptr<httplib::Server> server;
    if (options->tls()) {
        auto secure = std::make_unique<httplib::SSLServer>(options->tlsCert.c_str(), options->tlsKey.c_str());
        if (!secure->is_valid()) {
            std::fprintf(stderr, "rankwise-web: the certificate or key cannot be used\n");
            return 1;
        }
        server = std::move(secure);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    const bool everywhere = options->host == "0.0.0.0" || options->host == "::";
    const std::string shownHost = everywhere ? reachableHost() : options->host;
    ApiOptions api;
    api.idleTimeout = secondsFrom("RANKWISE_WEB_IDLE", std::chrono::seconds(30 * 60));
    api.loginWindow = secondsFrom("RANKWISE_LOGIN_WINDOW", std::chrono::seconds(5 * 60));
    api.secureCookie = options->tls();
    api.address = std::string(options->tls() ? "https://" : "http://") +
                  (shownHost.find(':') != std::string::npos ? "[" + shownHost + "]" : shownHost) + ":" +
                  std::to_string(options->port) + "/";
    ScoringApi routes(*store, audit, api);
    routes.install(*server);
    server->set_payload_max_length(64 * 1024);
    server->set_read_timeout(10, 0);
    server->set_write_timeout(10, 0);
    server->set_keep_alive_timeout(5);
    // Answers leave at once, not after the peer's delayed acknowledgement.
    server->set_tcp_nodelay(true);
    // A connection gives its worker up now and then, so waiting ones get in.
    server->set_keep_alive_max_count(100);
    server->new_task_queue = [] { return new BoundedPool(64, 512); };

    if (!server->bind_to_port(options->host, options->port)) {
        std::fprintf(stderr, "rankwise-web: cannot listen on %s:%d\n", options->host.c_str(), options->port);
        return 1;
    }
    lengthenBacklog(options->port);
    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server->stop();
    });
    std::printf("Rankwise scoring server: judges open %s\n", api.address.c_str());
    std::fflush(stdout);
    server->listen_after_bind();
    // A stop that came from elsewhere still lets the signal thread end.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return 0;
}
