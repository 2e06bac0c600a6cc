// The scoring server's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rw::web {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8470;
    std::string tlsCert, tlsKey;
    bool allowHttp = false;
    int maxConnections = 10'000;
    int maxPerAddress = 512;
    std::vector<std::string> trustedProxies; // as given; checked when parsed
    bool help = false;

    bool tls() const { return !tlsCert.empty(); }
    bool loopback() const;
};

extern const char* const kUsage;

// The options, or why they cannot be used (in `error`).  Listening beyond
// this computer without TLS needs --allow-http.
std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args, std::string& error);

} // namespace rw::web
