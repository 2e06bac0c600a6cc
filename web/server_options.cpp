#include "server_options.h"

#include "util/text.h"

namespace rw::web {

const char* const kUsage =
    "usage: rankwise-web [--listen ADDR:PORT] [--tls-cert FILE --tls-key FILE] [--allow-http]\n"
    "  --listen ADDR:PORT   where to listen (default 127.0.0.1:8470)\n"
    "  --tls-cert FILE      the site's certificate (PEM), with --tls-key\n"
    "  --tls-key FILE       its private key (PEM)\n"
    "  --allow-http         listen beyond this computer without TLS (a trusted network only)\n"
    "  --help               this text\n"
    "The database is the client's: RANKWISE_DB, database/server.url or the database file.\n";

bool ServerOptions::loopback() const
{
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args, std::string& error)
{
    ServerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "--allow-http") {
            options.allowHttp = true;
        } else if (arg == "--listen") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            const size_t colon = text->rfind(':');
            const auto port = colon == std::string::npos ? std::nullopt : rw::parseDigits(text->substr(colon + 1), 65535);
            std::string host = colon == std::string::npos ? std::string() : text->substr(0, colon);
            if (host.size() > 2 && host.front() == '[' && host.back() == ']')
                host = host.substr(1, host.size() - 2);
            if (!port || *port == 0 || host.empty()) {
                error = "--listen wants ADDR:PORT, such as 0.0.0.0:8470";
                return std::nullopt;
            }
            options.host = host;
            options.port = static_cast<int>(*port);
        } else if (arg == "--tls-cert" || arg == "--tls-key") {
            const auto file = value();
            if (!file)
                return std::nullopt;
            (arg == "--tls-cert" ? options.tlsCert : options.tlsKey) = *file;
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        error = "--tls-cert and --tls-key go together";
        return std::nullopt;
    }
    if (!options.help && !options.loopback() && !options.tls() && !options.allowHttp) {
        error = "listening on " + options.host + " without TLS is refused: give --tls-cert and --tls-key, "
                "or --allow-http on a trusted network";
        return std::nullopt;
    }
    return options;
}

} // namespace rw::web
