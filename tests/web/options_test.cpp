// The scoring server's command line as a table of cases.
#include "server_options.h"

#include <gtest/gtest.h>

namespace {

// Joins the arguments with a trailing blank, used only to label each case in a failure trace.
std::string joined(const std::vector<std::string>& args)
{
    std::string out;
    for (const auto& a : args)
        out += a + " ";
    return out;
}

TEST(ServerOptions, ListenOnlyOnThisComputerWithoutTls)
{
    const struct {
        std::vector<std::string> args;
        bool accepted;
        std::string host;
        int port;
    } cases[] = {
        {{}, true, "127.0.0.1", 8470},
        {{"--listen", "127.0.0.1:9000"}, true, "127.0.0.1", 9000},
        {{"--listen", "0.0.0.0:8470"}, false, "", 0},
        {{"--listen", "0.0.0.0:8470", "--allow-http"}, true, "0.0.0.0", 8470},
        {{"--listen", "192.168.1.5:8470", "--tls-cert", "c.pem", "--tls-key", "k.pem"}, true, "192.168.1.5", 8470},
        {{"--listen", "[::1]:8470"}, true, "::1", 8470},
        {{"--tls-cert", "c.pem"}, false, "", 0},
        {{"--listen", "127.0.0.1"}, false, "", 0},
        {{"--listen", "127.0.0.1:0"}, false, "", 0},
        {{"--listen", "127.0.0.1:70000"}, false, "", 0},
        {{"--listen"}, false, "", 0},
        {{"--port", "1"}, false, "", 0},
        {{"--listen", "localhost:9000"}, true, "localhost", 9000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        std::string error;
        const auto options = rw::web::parseOptions(c.args, error);
        // ASSERT stops the whole test at the first case whose acceptance differs, printing the
        // parser's error.
        ASSERT_EQ(options.has_value(), c.accepted) << error;
        if (options) {
            EXPECT_EQ(options->host, c.host);
            EXPECT_EQ(options->port, c.port);
        } else {
            // Every refusal comes with a message.
            EXPECT_FALSE(error.empty());
        }
    }
}

// The defaults are 10000 connections and 512 per address. Zero, a negative count, 1e4 and an
// option with no value are refused. --trusted-proxy may repeat and keeps its addresses in order,
// but it takes only literal IPv4 or IPv6 addresses, not a host name or a range.
TEST(ServerOptions, ConnectionLimitsAndTrustedProxies)
{
    const struct {
        std::vector<std::string> args;
        bool accepted;
        int total, perAddress;
        std::vector<std::string> proxies;
    } cases[] = {
        {{}, true, 10000, 512, {}},
        {{"--max-connections", "20000", "--max-connections-per-address", "64"}, true, 20000, 64, {}},
        {{"--max-connections", "0"}, false, 0, 0, {}},
        {{"--max-connections", "-5"}, false, 0, 0, {}},
        {{"--max-connections", "1e4"}, false, 0, 0, {}},
        {{"--max-connections-per-address"}, false, 0, 0, {}},
        {{"--trusted-proxy", "10.0.0.1", "--trusted-proxy", "::1"}, true, 10000, 512, {"10.0.0.1", "::1"}},
        {{"--trusted-proxy", "proxy.example"}, false, 0, 0, {}},
        {{"--trusted-proxy", "10.0.0.0/8"}, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        std::string error;
        const auto options = rw::web::parseOptions(c.args, error);
        ASSERT_EQ(options.has_value(), c.accepted) << error;
        if (!options)
            continue;
        EXPECT_EQ(options->maxConnections, c.total);
        EXPECT_EQ(options->maxPerAddress, c.perAddress);
        EXPECT_EQ(options->trustedProxies, c.proxies);
    }
}

} // namespace
