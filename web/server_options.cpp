/*
 * Turns the scoring server's command-line words into ServerOptions, or into a message in `error`
 * for the caller to show, with kUsage beside it. parseOptions walks the words once, left to right,
 * and an option that takes a value uses up the next word. Giving --listen, --max-connections or a
 * TLS file again overwrites the earlier value, while each --trusted-proxy adds one more address.
 * After the loop the options are checked as a whole: both TLS files or neither, and no plain HTTP
 * beyond loopback without --allow-http.
 */
#include "server_options.h"

#include "client_address.h"

#include "util/text.h"

namespace rw::web {

const char* const kUsage =
    "usage: rankwise-web [--listen ADDR:PORT] [--tls-cert FILE --tls-key FILE] [--allow-http]\n"
    "                    [--max-connections N] [--max-connections-per-address N] [--trusted-proxy ADDR]...\n"
    "  --listen ADDR:PORT   where to listen (default 127.0.0.1:8470)\n"
    "  --tls-cert FILE      the site's certificate (PEM), with --tls-key\n"
    "  --tls-key FILE       its private key (PEM)\n"
    "  --allow-http         listen beyond this computer without TLS (a trusted network only)\n"
    "  --max-connections N  connections open at once, in all (default 10000)\n"
    "  --max-connections-per-address N\n"
    "                       connections open at once from one address (default 512)\n"
    "  --trusted-proxy ADDR the site's reverse proxy: its requests name their client in\n"
    "                       X-Forwarded-For (may be given again for another proxy)\n"
    "  --help               this text\n"
    "The database is the client's: RANKWISE_DB, database/server.url or the database file.\n";

// Loopback is judged from the host text alone, with no lookup: the three usual names, or any
// address starting with 127., such as 127.0.0.2.
bool ServerOptions::loopback() const
{
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::optional<ServerOptions> parseOptions(const std::vector<std::string>& args, std::string& error)
{
    ServerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the word after the option and moves i past it, so the loop never reads a value as
        // an option; at the end of the list it sets the error and gives nothing.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        // --help only sets a flag and parsing goes on, so a bad later word is still reported; the
        // TLS rule at the end is skipped for it.
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "--allow-http") {
            options.allowHttp = true;
        } else if (arg == "--listen") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            // The last colon splits host from port, so an IPv6 address keeps its own colons:
            // [::1]:8470 gives host [::1] and port 8470, and the brackets are then stripped to
            // ::1.
            const size_t colon = text->rfind(':');
            const auto port = colon == std::string::npos ? std::nullopt : rw::parseDigits(text->substr(colon + 1), 65535);
            std::string host = colon == std::string::npos ? std::string() : text->substr(0, colon);
            if (host.size() > 2 && host.front() == '[' && host.back() == ']')
                host = host.substr(1, host.size() - 2);
            // A port of 0 and an empty host, as in :8470, are refused.
            if (!port || *port == 0 || host.empty()) {
                error = "--listen wants ADDR:PORT, such as 0.0.0.0:8470";
                return std::nullopt;
            }
            options.host = host;
            options.port = static_cast<int>(*port);
        } else if (arg == "--max-connections" || arg == "--max-connections-per-address") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            const auto count = rw::parseDigits(*text, 1'000'000);
            // Every character must also be a digit, and zero is refused, so the count runs from 1
            // to 1000000.
            if (!count || *count < 1 || text->find_first_not_of("0123456789") != std::string::npos) {
                error = arg + " wants a whole number from 1 to 1000000";
                return std::nullopt;
            }
            (arg == "--max-connections" ? options.maxConnections : options.maxPerAddress) = static_cast<int>(*count);
        } else if (arg == "--trusted-proxy") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            // Only the address's form is checked; the text is kept as typed.
            if (!canonicalAddress(*text)) {
                error = "--trusted-proxy wants an address, such as 127.0.0.1, not " + *text;
                return std::nullopt;
            }
            options.trustedProxies.push_back(*text);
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
    // Exactly one of the two files is an error, because tls() looks at the certificate alone.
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
