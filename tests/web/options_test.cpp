// The scoring server's command line as a table of cases.
#include "server_options.h"

#include <gtest/gtest.h>

namespace {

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
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        std::string error;
        const auto options = rw::web::parseOptions(c.args, error);
        ASSERT_EQ(options.has_value(), c.accepted) << error;
        if (options) {
            EXPECT_EQ(options->host, c.host);
            EXPECT_EQ(options->port, c.port);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

} // namespace
