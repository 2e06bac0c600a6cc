#include "web_server.h"

#include "library.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace rwtest {

namespace {

int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        throw std::runtime_error("no free port");
    }
    close(s);
    return ntohs(address.sin_port);
}

} // namespace

WebServer::WebServer(const std::map<std::string, std::string>& environment) : m_port(freePort())
{
    char pattern[] = "/tmp/rw-web-outXXXXXX";
    const int out = mkstemp(pattern);
    if (out < 0)
        throw std::runtime_error("no output file");
    m_outputFile = pattern;
    const std::string program = appDirectory() + "/rankwise-web";
    const std::string listen = "127.0.0.1:" + std::to_string(m_port);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execl(program.c_str(), program.c_str(), "--listen", listen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out);
    // Up once a connection is taken.
    httplib::Client probe("127.0.0.1", m_port);
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (probe.Get("/api/address"))
            return;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("the scoring server ended: " + output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the scoring server did not listen: " + output());
}

WebServer::~WebServer()
{
    stop();
    unlink(m_outputFile.c_str());
}

int WebServer::stop()
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return -1;
}

std::string WebServer::output() const
{
    std::ifstream in(m_outputFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Browser::Browser(int port) : m_client("127.0.0.1", port) {}

httplib::Headers Browser::headers(bool withToken) const
{
    httplib::Headers out;
    if (!cookie.empty())
        out.emplace("Cookie", cookie);
    if (withToken && !csrf.empty())
        out.emplace("X-CSRF-Token", csrf);
    return out;
}

Reply Browser::finish(const httplib::Result& result)
{
    Reply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.text = result->body;
    reply.headers = result->headers;
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    return reply;
}

Reply Browser::get(const std::string& path)
{
    return finish(m_client.Get(path.c_str(), headers(false)));
}

Reply Browser::post(const std::string& path, const std::string& body, bool withToken)
{
    return finish(m_client.Post(path.c_str(), headers(withToken), body, "application/json"));
}

Reply Browser::put(const std::string& path, const std::string& body, bool withToken)
{
    return finish(m_client.Put(path.c_str(), headers(withToken), body, "application/json"));
}

Reply Browser::login(const std::string& account, const std::string& password)
{
    Reply reply = post("/api/login", nlohmann::json{{"account", account}, {"password", password}}.dump(), false);
    const auto found = reply.headers.find("Set-Cookie");
    if (reply.status == 200 && found != reply.headers.end()) {
        cookie = found->second.substr(0, found->second.find(';'));
        csrf = reply.body.value("csrf", "");
    }
    return reply;
}

} // namespace rwtest
