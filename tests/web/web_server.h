// The scoring server as a process of its own on a free loopback port, on
// the test's fresh database, and an HTTP client that talks to it as a
// browser would (a session cookie, the CSRF token).
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

#include <sys/types.h>

namespace rwtest {

class WebServer {
public:
    // Started with these extra environment variables; waits until it listens.
    explicit WebServer(const std::map<std::string, std::string>& environment = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    int port() const { return m_port; }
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
    int status = 0;
    nlohmann::json body;
    std::string text;
    httplib::Headers headers;
};

class Browser {
public:
    explicit Browser(int port);
    Reply get(const std::string& path);
    Reply post(const std::string& path, const std::string& body, bool withToken = true);
    Reply put(const std::string& path, const std::string& body, bool withToken = true);
    Reply login(const std::string& account, const std::string& password);

    std::string cookie; // rw_session=...
    std::string csrf;

private:
    Reply finish(const httplib::Result& result);
    httplib::Headers headers(bool withToken) const;

    httplib::Client m_client;
};

} // namespace rwtest
