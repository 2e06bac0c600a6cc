// rankwise-web: judges score from a browser.  It uses the client's database
// and libraries; the administrator keeps the desktop client.
#include "audit_log.h"
#include "http_server.h"
#include "scoring_api.h"
#include "server_options.h"
#include "store.h"

#include "abi/loaded_library.h"
#include "db/driver.h"
#include "db/location.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using namespace rw::web;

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

long numberFrom(const char* variable, long fallback)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return fallback;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 ? value : fallback;
}

// A test may shorten a deadline for its own server; nothing lengthens one.
std::chrono::milliseconds shortenedBy(const char* variable, std::chrono::milliseconds limit)
{
    return std::min(limit, std::chrono::milliseconds(numberFrom(variable, limit.count())));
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

    const bool everywhere = options->host == "0.0.0.0" || options->host == "::";
    const std::string shownHost = everywhere ? reachableHost() : options->host;
    ApiOptions api;
    api.idleTimeout = std::chrono::seconds(numberFrom("RANKWISE_WEB_IDLE", 30 * 60));
    api.loginWindow = std::chrono::seconds(numberFrom("RANKWISE_LOGIN_WINDOW", 5 * 60));
    api.secureCookie = options->tls();
    api.address = std::string(options->tls() ? "https://" : "http://") +
                  (shownHost.find(':') != std::string::npos ? "[" + shownHost + "]" : shownHost) + ":" +
                  std::to_string(options->port) + "/";
    ScoringApi routes(*store, audit, api);

    HttpLimits limits;
    limits.maxConnections = options->maxConnections;
    limits.maxPerAddress = options->maxPerAddress;
    limits.header = shortenedBy("RANKWISE_WEB_HEADER_MS", limits.header);
    limits.body = shortenedBy("RANKWISE_WEB_BODY_MS", limits.body);
    limits.idle = shortenedBy("RANKWISE_WEB_KEEPALIVE_MS", limits.idle);
    TrustedProxies proxies;
    proxies.add(options->trustedProxies, error);
    // A few workers per core; on a server no more than the libraries'
    // connections, so that none waits for a connection while holding a request.
    unsigned workers = 2 * std::max(1u, std::thread::hardware_concurrency());
    if (rw::db::isServerLocation(location))
        workers = std::min<unsigned>(workers, static_cast<unsigned>(numberFrom("RANKWISE_DB_CONNECTIONS", 4)));

    HttpServer server(routes, limits, proxies, workers);
    if (options->tls()) {
        try {
            server.useTls(options->tlsCert, options->tlsKey);
        } catch (const std::exception& why) {
            std::fprintf(stderr, "rankwise-web: the certificate or key cannot be used: %s\n", why.what());
            return 1;
        }
    }
    try {
        server.listen(options->host, options->port);
    } catch (const std::exception& why) {
        std::fprintf(stderr, "rankwise-web: cannot listen on %s:%d: %s\n", options->host.c_str(), options->port,
                     why.what());
        return 1;
    }
    std::printf("Rankwise scoring server: judges open %s\n", api.address.c_str());
    std::printf("It holds up to %d connections at once (%d from one address) and answers with %u workers.\n",
                server.capacity(), std::min(limits.maxPerAddress, server.capacity()), server.workers());
    std::fflush(stdout);
    server.run();
    return 0;
}
