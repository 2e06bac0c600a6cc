// The scoring server as a process of its own on a free loopback port, on
// the test's fresh database; an HTTP client that talks to it as a browser
// would (a session cookie, the CSRF token); and a raw connection for what
// no browser sends (a header that drips, a connection that says nothing).
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace rwtest {

class WebServer {
public:
    // Started with these extra environment variables and command-line
    // options; waits until it listens.
    explicit WebServer(const std::map<std::string, std::string>& environment = {},
                       const std::vector<std::string>& options = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    // Sends SIGTERM and answers the exit status (-1 when it did not exit).
    int stop();
    // What the server printed.
    std::string output() const;

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_outputFile;
};

struct Reply {
    int status = 0; // 0: no answer
    nlohmann::json body;
    std::string text;
    std::multimap<std::string, std::string> headers; // names as sent

    std::string header(const std::string& name) const;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// One kept-alive connection from `from` (a loopback address), made again
// when the server has closed it.
class Browser {
public:
    explicit Browser(int port, std::string from = "127.0.0.1");
    ~Browser();
    Reply get(const std::string& path);
    Reply post(const std::string& path, const std::string& body, bool withToken = true);
    Reply put(const std::string& path, const std::string& body, bool withToken = true);
    Reply login(const std::string& account, const std::string& password);
    // Any request: the session's cookie goes with it, and the CSRF token
    // when asked; a Content-Type only when given.
    Reply send(const std::string& method, const std::string& path, const std::string& body, bool withToken,
               const Headers& extra, const std::string& contentType = "");

    std::string cookie; // rw_session=...
    std::string csrf;

private:
    struct Link;
    std::unique_ptr<Link> m_link;
};

// A bare TCP connection to the server.
class RawConnection {
public:
    explicit RawConnection(int port, const std::string& from = "127.0.0.1");
    ~RawConnection();
    RawConnection(RawConnection&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    RawConnection& operator=(RawConnection&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& bytes);
    // Whether the server has closed the connection within this time
    // (reading and dropping whatever it sent meanwhile).
    bool closedWithin(std::chrono::milliseconds limit);
    // What the server sent until it closed or the time ran out.
    std::string receive(std::chrono::milliseconds limit);

private:
    int m_fd = -1;
};

} // namespace rwtest
