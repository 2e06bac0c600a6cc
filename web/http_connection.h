// One open connection on its event loop, and what it needs of the server.
// Internal to the HTTP layer.
#pragma once

#include "http_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace rw::web {

class Connection;

// The server as its connections see it; called from any of the loop's threads.
class ServerCore {
public:
    virtual ~ServerCore() = default;
    virtual const HttpLimits& limits() const = 0;
    virtual const TrustedProxies& proxies() const = 0;
    virtual RequestHandler& handler() = 0;
    // The request goes to a worker, after every one handed over before it;
    // its answer comes back through Connection::deliver.
    virtual void toWorker(std::shared_ptr<Connection> connection, Request request) = 0;
    virtual bool stopping() const = 0;
    // The connection has closed: it no longer counts.
    virtual void closed(Connection* connection) = 0;
};

// Every handler of one connection runs on its own loop's thread, one at a
// time; these may be called from any thread.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    virtual ~Connection() = default;
    virtual void start() = 0;
    // The answer to the request it handed to a worker.
    virtual void deliver(Response response) = 0;
    // Closes it unless a request of it is with a worker or being answered.
    virtual void closeIfIdle() = 0;
};

struct Peer {
    std::string address; // one spelling
    std::string group;   // what the per-address limit counts
    bool trustedProxy = false;
};

std::shared_ptr<Connection> plainConnection(ServerCore& server, boost::asio::ip::tcp::socket socket, Peer peer);
std::shared_ptr<Connection> tlsConnection(ServerCore& server, boost::asio::ip::tcp::socket socket,
                                          boost::asio::ssl::context& tls, Peer peer);

} // namespace rw::web
