/*
 * Serves HTTP/1.1 over plain TCP or TLS, one object per connection, with every step running on its
 * stream's executor. A connection cycles through the TLS handshake (if any), reading the header,
 * an optional 100 Continue, reading the body, answering at once or through a worker, and writing
 * the answer. It then either waits for the next request or finishes and drains. One timer guards
 * each phase, and m_phase lets only the latest wait act. Completions check m_closed because a
 * deadline may close the connection while they are queued. close() reports to the server only
 * once.
 */
#include "http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>

#include <cctype>
#include <optional>
#include <type_traits>

namespace rw::web {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// After the last answer of a connection the peer gets this long to close
// its side, so that closing ours does not throw away the answer in flight.
constexpr std::chrono::milliseconds kClosingTime{2'000};
// drain closes outright once the bytes it has dropped exceed this.
constexpr size_t kDrainedAtMost = 256 * 1024;

bool isParseError(const beast::error_code& error)
{
    // Any error in Beast's HTTP error category counts; readFailed tests end_of_stream,
    // partial_message and the limits first, so what reaches this check, such as bad_method,
    // becomes a 400.
    return &error.category() == &http::make_error_code(http::error::bad_target).category();
}

std::string lowerCase(beast::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

template <class Stream>
class HttpConnection final : public Connection {
public:
    // True for every stream other than a bare socket, which here means the ssl::stream.
    static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

    template <class... StreamArguments>
    HttpConnection(ServerCore& server, Peer peer, StreamArguments&&... stream)
        : m_server(server), m_limits(server.limits()), m_stream(std::forward<StreamArguments>(stream)...),
          m_deadline(m_stream.get_executor()), m_peer(std::move(peer)),
          // A header and a body at their largest, and what a pipelined
          // request's start may add.
          m_buffer(m_limits.headerBytes + m_limits.bodyBytes + 4096)
    {
    }

    void start() override
    {
        // Posted rather than called, so begin runs on the connection's own loop; the captured
        // pointer keeps the object alive until then.
        net::post(m_stream.get_executor(), [self = self()] { self->begin(); });
    }

    void closeIfIdle() override
    {
        net::post(m_stream.get_executor(), [self = self()] {
            // A connection whose request is with a worker stays open; once stopping, its answer
            // carries no keep-alive, and onWritten finishes it.
            if (!self->m_busy)
                self->close();
        });
    }

    void deliver(Response response) override
    {
        // Called from a worker thread; posting moves the answer onto the loop before anything
        // touches the stream.
        net::post(m_stream.get_executor(),
                  [self = self(), response = std::move(response)]() mutable { self->answer(std::move(response)); });
    }

private:
    // Each handler captures this pointer, so the object outlives every pending operation.
    std::shared_ptr<HttpConnection> self() { return std::static_pointer_cast<HttpConnection>(shared_from_this()); }

    void begin()
    {
        // The header deadline covers the TLS handshake too.
        arm(m_limits.header);
        if constexpr (kTls) {
            m_stream.async_handshake(net::ssl::stream_base::server, [self = self()](const beast::error_code& error) {
                if (error)
                    return self->close();
                self->readHeader();
            });
        } else {
            readHeader();
        }
    }

    // One deadline at a time: the phase's (header, body, idle, answer).  A
    // deadline that passes closes the connection.
    void arm(std::chrono::milliseconds limit)
    {
        // If this wait gets phase 3 and a later arm or disarm makes it 4, this wait does nothing
        // when it fires, even if its timer expired before it was cancelled.
        const unsigned phase = ++m_phase;
        m_deadline.expires_after(limit);
        m_deadline.async_wait([self = self(), phase](const beast::error_code& error) {
            // A cancelled wait reports operation_aborted, since both expires_after and cancel
            // abort pending waits.
            if (!error && phase == self->m_phase)
                self->close();
        });
    }

    void disarm()
    {
        ++m_phase;
        m_deadline.cancel();
    }

    void readHeader()
    {
        // A new parser for each request, with both limits set before any byte is read.
        m_parser.emplace();
        m_parser->header_limit(m_limits.headerBytes);
        m_parser->body_limit(m_limits.bodyBytes);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = self()](const beast::error_code& error, size_t) { self->onHeader(error); });
    }

    void onHeader(const beast::error_code& error)
    {
        if (m_closed) // its deadline passed while this completion waited its turn
            return;
        if (error)
            return readFailed(error);
        // The body gets its own deadline, which starts once the header is in.
        arm(m_limits.body);
        const auto& message = m_parser->get();
        // The interim 100 Continue goes out only when a body is still to come and the client asked
        // for it.
        if (!m_parser->is_done() && beast::iequals(message[http::field::expect], "100-continue")) {
            // Held by the write's handler, so the interim response outlives the write.
            auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, message.version());
            http::async_write(m_stream, *go, [self = self(), go](const beast::error_code& failed, size_t) {
                if (failed)
                    return self->close();
                self->readBody();
            });
            return;
        }
        readBody();
    }

    void readBody()
    {
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = self()](const beast::error_code& error, size_t) { self->onRequest(error); });
    }

    void readFailed(const beast::error_code& error)
    {
        // The peer closed between requests or partway through one; no answer is sent.
        if (m_closed || error == http::error::end_of_stream || error == http::error::partial_message)
            return close();
        if (error == http::error::body_limit)
            return refuse(413);
        // buffer_overflow means the buffer filled before a header ended, which is answered like an
        // oversized header.
        if (error == http::error::header_limit || error == http::error::buffer_overflow)
            return refuse(431);
        if (isParseError(error))
            return refuse(400);
        close(); // the peer went away, or its deadline passed
    }

    void onRequest(const beast::error_code& error)
    {
        if (m_closed)
            return;
        if (error)
            return readFailed(error);
        // No deadline runs while the request is handled; answer arms the write deadline.
        disarm();
        // The parser is emptied once the message is taken, so it holds nothing between requests.
        http::request<http::string_body> message = m_parser->release();
        m_parser.reset();
        handle(std::move(message));
    }

    void handle(http::request<http::string_body>&& message)
    {
        m_version = message.version();
        m_keepAlive = message.keep_alive();
        Request request;
        request.method = std::string(message.method_string());
        const beast::string_view target = message.target();
        // "/rooms/7?x=1" becomes "/rooms/7".
        request.path = std::string(target.substr(0, target.find('?')));
        request.secure = kTls;
        request.viaTrustedProxy = m_peer.trustedProxy;
        int hosts = 0;
        for (const auto& field : message) {
            // Names are lowered so that Request::header("x-forwarded-for") matches
            // "X-Forwarded-For".
            request.headers.emplace_back(lowerCase(field.name_string()), std::string(field.value()));
            hosts += field.name() == http::field::host ? 1 : 0;
        }
        request.body = std::move(message.body());
        const auto client = requestClient(m_peer.address, m_server.proxies(), request.header("x-forwarded-for"));
        // If the forwarded hop is unreadable, the peer stands in, so the refusal below still names
        // a client.
        request.client = client.value_or(m_peer.address);
        if (target.empty() || target.front() != '/' || hosts > 1 || !client) {
            m_keepAlive = false;
            return answer(m_server.handler().refusal(request, 400));
        }
        RequestHandler& handler = m_server.handler();
        if (handler.answersAtOnce(request))
            return answer(handler.respond(request));
        // Set before the handover, so a closeIfIdle arriving while the worker runs leaves the
        // connection open.
        m_busy = true;
        m_server.toWorker(self(), std::move(request));
    }

    // The HTTP layer's own refusal of what it could not read; the
    // connection ends after it.
    void refuse(int status)
    {
        Request request;
        if (m_parser) {
            const auto& message = m_parser->get();
            request.method = std::string(message.method_string());
            request.path = std::string(message.target().substr(0, message.target().find('?')));
            // A version of 0 is answered as HTTP/1.1.
            m_version = message.version() ? message.version() : 11;
        }
        // The peer itself, since no forwarded header was read reliably.
        request.client = m_peer.address;
        request.secure = kTls;
        m_parser.reset();
        m_keepAlive = false;
        answer(m_server.handler().refusal(request, status));
    }

    void answer(Response response)
    {
        if (m_closed)
            return;
        // Busy while writing, so closeIfIdle does not cut the answer off.
        m_busy = true;
        auto message = std::make_shared<http::response<http::string_body>>();
        message->version(m_version);
        message->result(static_cast<unsigned>(response.status));
        for (auto& [name, value] : response.headers)
            message->insert(name, value);
        if (!response.contentType.empty())
            message->set(http::field::content_type, response.contentType);
        message->body() = std::move(response.body);
        // Once the server is stopping, every answer says Connection: close.
        message->keep_alive(m_keepAlive && !m_server.stopping());
        // Sets Content-Length from the body.
        message->prepare_payload();
        arm(m_limits.write);
        http::async_write(m_stream, *message, [self = self(), message](const beast::error_code& error, size_t) {
            // Reads keep_alive from the message just sent, so the next step matches what the peer
            // was told.
            self->onWritten(error, message->keep_alive());
        });
    }

    void onWritten(const beast::error_code& error, bool keepAlive)
    {
        // Cleared before the closed check, so the flag is right on every path.
        m_busy = false;
        if (m_closed)
            return;
        if (error)
            return close();
        if (!keepAlive || m_server.stopping())
            return finish();
        awaitNext();
    }

    // Waits for the next request without a buffer: an idle connection is a
    // socket, a timer and this object (under TLS, with its stream's record
    // buffers too).
    void awaitNext()
    {
        if (m_buffer.size() > 0 || pendingInTls()) {
            arm(m_limits.header); // pipelined: it began with the previous answer
            return readHeader();
        }
        // Gives the buffer's memory back while idle; the next readHeader grows it again.
        m_buffer.shrink_to_fit();
        arm(m_limits.idle);
        // wait_read only reports readiness; the read itself starts under the header deadline armed
        // next.
        m_stream.lowest_layer().async_wait(tcp::socket::wait_read, [self = self()](const beast::error_code& error) {
            if (error || self->m_closed)
                return self->close();
            self->arm(self->m_limits.header);
            self->readHeader();
        });
    }

    // Bytes of a request already read off the socket into the TLS layer:
    // decrypted and waiting, or records not yet decrypted.
    bool pendingInTls()
    {
        if constexpr (kTls) {
            SSL* tls = m_stream.native_handle();
            // SSL_pending counts decrypted bytes and the read BIO holds ciphertext not yet
            // decrypted. Neither makes the socket readable, so without this check the request
            // would wait until the idle deadline.
            return SSL_pending(tls) > 0 || BIO_ctrl_pending(SSL_get_rbio(tls)) > 0;
        }
        return false;
    }

    // Ends the connection after its last answer: our side first, then what
    // the peer still sends is read and dropped until it closes (briefly).
    void finish()
    {
        // This deadline bounds both the TLS shutdown and the drain.
        arm(kClosingTime);
        if constexpr (kTls) {
            // Whatever the shutdown's result, the connection closes afterwards.
            m_stream.async_shutdown([self = self()](const beast::error_code&) { self->close(); });
        } else {
            beast::error_code ignored;
            // Only the sending side is shut: the peer sees end of stream while this side keeps
            // reading.
            m_stream.shutdown(tcp::socket::shutdown_send, ignored);
            m_buffer.clear();
            drain(0);
        }
    }

    void drain(size_t dropped)
    {
        // After 65 reads of 4096 bytes, 266240 exceeds 262144, and the connection closes.
        if (dropped > kDrainedAtMost)
            return close();
        // Cleared each round, so the buffer never holds more than one read.
        m_buffer.clear();
        m_stream.async_read_some(m_buffer.prepare(4096), [self = self(), dropped](const beast::error_code& error,
                                                                                 size_t got) {
            // The peer closing its side arrives here as an error, which is the normal end.
            if (error)
                return self->close();
            self->drain(dropped + got);
        });
    }

    void close()
    {
        if (m_closed)
            return;
        // Set first, so later completions and a second close return early.
        m_closed = true;
        disarm();
        beast::error_code ignored;
        m_stream.lowest_layer().close(ignored);
        // Releases this connection's counts; the object lives on while handlers still hold it.
        m_server.closed(this);
    }

    ServerCore& m_server;
    const HttpLimits& m_limits;
    Stream m_stream;
    net::steady_timer m_deadline;
    Peer m_peer;
    beast::flat_buffer m_buffer;
    // Empty between requests and during a refusal's answer.
    std::optional<http::request_parser<http::string_body>> m_parser;
    unsigned m_phase = 0;
    // Used for a refusal sent before any request was read.
    unsigned m_version = 11;
    bool m_keepAlive = true;
    bool m_busy = false; // its request is with a worker, or its answer is being written
    bool m_closed = false;
};

} // namespace

std::shared_ptr<Connection> plainConnection(ServerCore& server, tcp::socket socket, Peer peer)
{
    // Arguments after the peer build the stream: a socket alone, or, for TLS, a socket and the
    // context.
    return std::make_shared<HttpConnection<tcp::socket>>(server, std::move(peer), std::move(socket));
}

std::shared_ptr<Connection> tlsConnection(ServerCore& server, tcp::socket socket, net::ssl::context& tls, Peer peer)
{
    return std::make_shared<HttpConnection<net::ssl::stream<tcp::socket>>>(server, std::move(peer), std::move(socket),
                                                                            tls);
}

} // namespace rw::web
