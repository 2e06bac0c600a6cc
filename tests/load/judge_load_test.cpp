// Thirty judges, each a process of its own, save their choices for one
// project at the same time: on one embedded file, on a server, and on a
// server that is killed in the middle and started again.  The load program
// checks afterwards that every choice is there exactly once, as last saved,
// and every total is the sum of its choices.
#include "db/postgres_driver.h"
#include "db/server_url.h"
#include "fresh_database.h"
#include "library.h"
#include "python_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

struct LoadAnswer {
    int exitCode = -1;
    long saves = 0, failed = 0;
    std::string line;
};

LoadAnswer runLoad(const std::string& database, const std::string& arguments)
{
    const std::string command = "RANKWISE_DB='" + database + "' '" + rwtest::appDirectory() +
                                "/rankwise-judge-load' " + arguments;
    const rwtest::CommandOutput out = rwtest::runCommand(command);
    LoadAnswer answer;
    answer.exitCode = out.exitCode;
    answer.line = out.text;
    std::sscanf(answer.line.c_str(), "saves %ld failed %ld", &answer.saves, &answer.failed);
    return answer;
}

// A cluster of the test's own, with full durability, that it may kill.
class PrivateServer {
public:
    PrivateServer()
    {
        std::random_device random;
        m_state = std::filesystem::temp_directory_path() / ("rankwise-load-" + std::to_string(random()));
        started = std::system(command("start", "durable").c_str()) == 0;
        if (started) {
            std::ifstream in(m_state / "server.url");
            std::getline(in, m_url);
        }
    }
    ~PrivateServer()
    {
        if (std::system(command("stop").c_str()) != 0)
            ADD_FAILURE() << "the test's server did not stop";
        std::error_code ignored;
        std::filesystem::remove_all(m_state, ignored);
    }
    std::string newDatabase(const std::string& name) const
    {
        rw::db::openPostgres(m_url)->execute("CREATE DATABASE " + name);
        return rw::db::withDatabaseName(m_url, name);
    }
    std::string command(const std::string& what, const std::string& extra = "") const
    {
        return "bash '" + std::string(RW_SOURCE_DIR) + "/tools/pg_cluster.sh' " + what + " '" + m_state.string() +
               "' " + extra;
    }

    bool started = false;

private:
    std::filesystem::path m_state;
    std::string m_url;
};

TEST(JudgeLoad, ThirtyJudgesOnOneEmbeddedFile)
{
    rwtest::FreshDatabase scratch;
    const std::string file = (scratch.directory() / "load.db").string();
    const LoadAnswer answer = runLoad(file, "--judges 30 --rounds 5");
    EXPECT_EQ(answer.exitCode, 0) << answer.line;
    EXPECT_EQ(answer.saves, 30 * 3 * 5) << answer.line;
    EXPECT_EQ(answer.failed, 0) << answer.line;
}

TEST(JudgeLoad, ThirtyJudgesOnAServerAndThroughItsCrash)
{
    PrivateServer server;
    ASSERT_TRUE(server.started) << "the test's PostgreSQL cluster did not start";

    const LoadAnswer calm = runLoad(server.newDatabase("calm"), "--judges 30 --rounds 5");
    EXPECT_EQ(calm.exitCode, 0) << calm.line;
    EXPECT_EQ(calm.saves, 30 * 3 * 5) << calm.line;
    EXPECT_EQ(calm.failed, 0) << calm.line;

    // Killed once a third of the saves are in, started again once every
    // judge has seen a save fail: the saves meanwhile answer failure, the
    // ones after it succeed, and nothing committed is lost.
    const LoadAnswer crash = runLoad(server.newDatabase("crash"),
                                     "--judges 30 --rounds 10 --outage \"" + server.command("kill") + "\" \"" +
                                         server.command("restart") + "\"");
    EXPECT_EQ(crash.exitCode, 0) << crash.line;
    EXPECT_GT(crash.failed, 0) << "saves made while the server was down must fail: " << crash.line;
    EXPECT_GE(crash.saves, 30 * 3 * 10 / 3) << crash.line;
}

} // namespace
