// A request as the routes see it, and the answer they give: plain values,
// so the routes know nothing of the HTTP library underneath.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rw::web {

struct Request {
    std::string method;               // "GET", "POST", ...
    std::string path;                 // the target without its query
    std::vector<std::string> params;  // the path's ids, in order, as the route named them
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
    std::string body;
    std::string client;               // the peer, or the hop a trusted proxy names
    bool secure = false;              // arrived under TLS
    bool viaTrustedProxy = false;

    // The header's value; several of one name joined by ", ".  Empty when absent.
    std::string header(std::string_view lowerCaseName) const;
    bool hasHeader(std::string_view lowerCaseName) const;
};

struct Response {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    void set(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

// What the HTTP layer hands complete requests to.
class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // Whether the request is answered at once on the connections' thread
    // (a page from memory); everything else waits for a worker.
    virtual bool answersAtOnce(const Request& request) const = 0;
    virtual Response respond(Request& request) = 0;
    // Requests of one non-empty key may be answered together, by
    // respondTogether (saves that share one commit); the rest one at a time.
    virtual std::string togetherKey(const Request&) const { return {}; }
    // An answer for each request, in their order.
    virtual std::vector<Response> respondTogether(std::vector<Request>& requests)
    {
        std::vector<Response> out;
        for (Request& request : requests)
            out.push_back(respond(request));
        return out;
    }
    // The answer to a request the HTTP layer itself refuses (400, 408, 413, 431).
    virtual Response refusal(const Request& request, int status) = 0;
};

} // namespace rw::web
