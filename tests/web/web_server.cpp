/*
 * Starts the rankwise-web program as a child process on a free loopback port, with its stdout and
 * stderr captured in a temporary file, and gives tests clients to talk to it. WebServer waits for
 * the child to print "judges open" before returning, and stop ends it with SIGTERM, then SIGKILL.
 * Browser keeps one keep-alive HTTP connection from a chosen local address, with the session
 * cookie and CSRF token taken from a successful login. RawConnection writes arbitrary bytes and
 * reads whatever comes back within a time limit.
 */
#include "web_server.h"

#include "library.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace rwtest {

namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

// Binding to port 0 lets the kernel choose a port. getsockname reads that port back, and the
// socket is closed so the server can bind the port itself.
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

// Binding to the given local address before connecting makes the server see that address as the
// peer. Returns -1 when bind or connect fails.
int connectFrom(const std::string& from, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    remote.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

WebServer::WebServer(const std::map<std::string, std::string>& environment, const std::vector<std::string>& options)
    : m_port(freePort())
{
    // mkstemp replaces the XXXXXX in place, so pattern becomes the real file name.
    char pattern[] = "/tmp/rw-web-outXXXXXX";
    const int out = mkstemp(pattern);
    if (out < 0)
        throw std::runtime_error("no output file");
    m_outputFile = pattern;
    const std::string program = appDirectory() + "/rankwise-web";
    const std::string listen = "127.0.0.1:" + std::to_string(m_port);
    std::vector<std::string> arguments{program, "--listen", listen};
    arguments.insert(arguments.end(), options.begin(), options.end());
    m_pid = fork();
    // In the child, both output streams go to the file and the environment entries apply only to
    // the child. If execv fails, _exit(127) ends the child without running the parent's cleanup.
    if (m_pid == 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        // argv points into the strings of arguments, which stay alive until execv.
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The child holds its own copy of the descriptor; the parent needs only the file name.
    close(out);
    // Up once it says where judges go: it listens by then.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (output().find("judges open") != std::string::npos)
            return;
        int status = 0;
        // A child that exited early is reaped and m_pid cleared, so stop will not signal it.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("the scoring server ended: " + output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Reached after 1000 checks 10 ms apart, about 10 seconds.
    throw std::runtime_error("the scoring server did not listen: " + output());
}

WebServer::~WebServer()
{
    stop();
    unlink(m_outputFile.c_str());
}

// Returns the exit code, or 128 plus the signal number (143 for an end by SIGTERM). Returns -1
// when nothing is running or the child had to be killed.
int WebServer::stop()
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After about 10 seconds without an exit, the child is killed and reaped so no zombie remains.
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

// Returns an empty string when the header is absent.
std::string Reply::header(const std::string& name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

// Link owns the I/O context, the socket and the read buffer for one Browser. connect replaces the
// socket and clears the buffer, so bytes left over from an old connection are never parsed as part
// of a new reply.
struct Browser::Link {
    Link(int toPort, std::string fromAddress) : port(toPort), from(std::move(fromAddress)) {}

    bool connect()
    {
        socket = tcp::socket(io);
        buffer.clear();
        const int fd = connectFrom(from, port);
        if (fd < 0)
            return false;
        // The socket takes ownership of the descriptor and closes it later.
        socket.assign(tcp::v4(), fd);
        return true;
    }

    // The answer, or nothing when the connection failed.
    std::optional<http::response<http::string_body>> exchange(http::request<http::string_body>& request)
    {
        boost::system::error_code error;
        http::write(socket, request, error);
        if (error)
            return std::nullopt;
        http::response_parser<http::string_body> parser;
        // The body limit is raised to 16 MiB.
        parser.body_limit(16 * 1024 * 1024);
        http::read(socket, buffer, parser, error);
        if (error)
            return std::nullopt;
        return parser.release();
    }

    net::io_context io;
    tcp::socket socket{io};
    boost::beast::flat_buffer buffer;
    int port;
    std::string from;
};

Browser::Browser(int port, std::string from) : m_link(std::make_unique<Link>(port, std::move(from))) {}

Browser::~Browser() = default;

// The cookie and CSRF token are sent only once set, and the token only when withToken is true.
// insert adds extra headers without replacing same-named ones. prepare_payload sets the body
// length.
Reply Browser::send(const std::string& method, const std::string& path, const std::string& body, bool withToken,
                    const Headers& extra, const std::string& contentType)
{
    http::request<http::string_body> request;
    request.method_string(method);
    request.target(path);
    request.version(11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(m_link->port));
    if (!cookie.empty())
        request.set(http::field::cookie, cookie);
    if (withToken && !csrf.empty())
        request.set("X-CSRF-Token", csrf);
    if (!contentType.empty())
        request.set(http::field::content_type, contentType);
    for (const auto& [name, value] : extra)
        request.insert(name, value);
    request.body() = body;
    request.prepare_payload();

    auto answer = m_link->socket.is_open() ? m_link->exchange(request) : std::nullopt;
    // A kept-alive connection the server has closed meanwhile: once more on a new one.
    if (!answer && m_link->connect())
        answer = m_link->exchange(request);
    Reply reply;
    if (!answer) {
        m_link->socket.close();
        return reply;
    }
    reply.status = static_cast<int>(answer->result_int());
    reply.text = answer->body();
    for (const auto& field : *answer)
        reply.headers.emplace(std::string(field.name_string()), std::string(field.value()));
    // Parsing without exceptions: a non-JSON body yields a discarded value instead of throwing.
    reply.body = nlohmann::json::parse(reply.text, nullptr, false);
    // When the server will not keep the connection, it is closed so the next send opens a new one.
    if (!answer->keep_alive())
        m_link->socket.close();
    return reply;
}

Reply Browser::get(const std::string& path)
{
    return send("GET", path, "", false, {});
}

Reply Browser::post(const std::string& path, const std::string& body, bool withToken)
{
    // A Content-Type is sent only with a body; put always sends one.
    return send("POST", path, body, withToken, {}, body.empty() ? "" : "application/json");
}

Reply Browser::put(const std::string& path, const std::string& body, bool withToken)
{
    return send("PUT", path, body, withToken, {}, "application/json");
}

// Login is sent without a token. Only a 200 reply with Set-Cookie updates the state. The cookie
// keeps the name=value part before the first ';', and csrf comes from the body, empty if missing.
Reply Browser::login(const std::string& account, const std::string& password)
{
    Reply reply = post("/api/login", nlohmann::json{{"account", account}, {"password", password}}.dump(), false);
    const std::string setCookie = reply.header("Set-Cookie");
    if (reply.status == 200 && !setCookie.empty()) {
        cookie = setCookie.substr(0, setCookie.find(';'));
        csrf = reply.body.value("csrf", "");
    }
    return reply;
}

// m_fd is -1 when the connection failed; send then returns false and receive returns nothing.
RawConnection::RawConnection(int port, const std::string& from) : m_fd(connectFrom(from, port)) {}

RawConnection::~RawConnection()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool RawConnection::send(const std::string& bytes)
{
    if (m_fd < 0)
        return false;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. A partial
    // write counts as failure.
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Bytes are collected until the limit passes or the peer closes. The remaining time is recomputed
// on each round, so the total wait stays within limit. On close or a read error the descriptor is
// closed and set to -1.
std::string RawConnection::receive(std::chrono::milliseconds limit)
{
    std::string got;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (m_fd >= 0) {
        const auto left = std::max<long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char bytes[4096];
        const ssize_t n = read(m_fd, bytes, sizeof bytes);
        if (n <= 0) {
            close(m_fd);
            m_fd = -1;
            break;
        }
        got.append(bytes, static_cast<size_t>(n));
    }
    return got;
}

// True only if the peer closed, or reading failed, within limit. Any bytes received meanwhile are
// discarded.
bool RawConnection::closedWithin(std::chrono::milliseconds limit)
{
    receive(limit);
    return m_fd < 0;
}

} // namespace rwtest
