// The scoring server's HTTP layer: event loops, one per core, hold every
// open connection (TLS too) with its buffer and deadlines; a request whose
// header and body have fully arrived goes, in the order requests arrived,
// to a small pool of workers that call the libraries, and the answer goes
// back to its connection's loop.  An open connection costs memory, never a
// worker.
#pragma once

#include "client_address.h"
#include "http_message.h"

#include <chrono>
#include <memory>
#include <string>

namespace rw::web {

struct HttpLimits {
    // The whole header within this of its first byte (of the connection, or
    // of the request on a kept-alive connection); the body within this after it.
    std::chrono::milliseconds header{10'000};
    std::chrono::milliseconds body{10'000};
    // A kept-alive connection that sends nothing is closed after this.
    std::chrono::milliseconds idle{30'000};
    // A peer that does not take its answer is dropped after this.
    std::chrono::milliseconds write{10'000};
    int maxConnections = 10'000;
    int maxPerAddress = 512;
    unsigned headerBytes = 8 * 1024;
    unsigned bodyBytes = 64 * 1024;
};

class HttpServer {
public:
    HttpServer(RequestHandler& handler, const HttpLimits& limits, const TrustedProxies& proxies, unsigned workers);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Serve under TLS with this certificate chain and key (PEM); throws
    // std::runtime_error saying why they cannot be used.
    void useTls(const std::string& certificateFile, const std::string& keyFile);
    // Binds and listens; throws std::runtime_error with the system's reason.
    void listen(const std::string& host, int port);
    // How many connections it holds at once: the limit asked for, or fewer
    // when the system allows the process fewer open files.
    int capacity() const;
    unsigned workers() const;

    // Serves until SIGINT or SIGTERM: then it takes no new connection, lets
    // every request already with a worker be answered, and returns.
    void run();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Raises the process's open-file limit as far as the system allows;
// answers the limit now in force.
long raiseOpenFileLimit();

} // namespace rw::web
