// A library's connections: one on a file, a few on a server when the
// process asks for them; calls on them run side by side and the
// connections are kept, not opened per call.
#include "db/driver.h"
#include "db/shared_connection.h"
#include "fresh_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace rwtest;
using rw::db::SharedConnection;

namespace {

// Sets an environment variable for one test, restoring what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(SharedConnection, AServerAllowsWhatTheProcessAsksForWithinBoundsAFileOne)
{
    const std::string server = "postgresql://rankwise@/x?host=/tmp", file = "/tmp/x/Gw_db.db";
    struct Case {
        const char* asked;
        std::string location;
        int allowed;
    } cases[] = {
        {nullptr, server, 1}, {"4", server, 4}, {"99", server, 16}, {"0", server, 1},
        {"-3", server, 1},    {"x", server, 1}, {"", server, 1},    {"4", file, 1},
    };
    for (const Case& c : cases) {
        ScopedVariable asked("RANKWISE_DB_CONNECTIONS", c.asked);
        EXPECT_EQ(SharedConnection::allowedFor(c.location), c.allowed) << (c.asked ? c.asked : "(unset)") << " "
                                                                        << c.location;
    }
}

class SharedConnections : public FreshDatabaseTest {};

TEST_F(SharedConnections, CallsRunSideBySideOnlyUpToWhatIsAllowedAndKeepTheirConnections)
{
    ScopedVariable asked("RANKWISE_DB_CONNECTIONS", "3");
    const int allowed = SharedConnection::allowedFor(database.file());
    EXPECT_EQ(allowed, onServer() ? 3 : 1);

    SharedConnection pool;
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0, mostInside = 0;
    std::set<const rw::db::Connection*> seen;
    auto call = [&] {
        pool.run([&](rw::db::Connection& db) {
            auto query = db.prepare("SELECT 1 AS one");
            EXPECT_TRUE(query->step());
            std::unique_lock<std::mutex> lock(mutex);
            seen.insert(&db);
            mostInside = std::max(mostInside, ++inside);
            changed.notify_all();
            // Calls that may run together meet here; one alone waits briefly.
            changed.wait_for(lock, std::chrono::milliseconds(allowed > 1 ? 5000 : 100),
                             [&] { return inside >= allowed; });
            --inside;
            return 0;
        });
    };
    for (int round = 0; round < 5; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < allowed + 1; ++i)
            threads.emplace_back(call);
        for (std::thread& t : threads)
            t.join();
    }
    EXPECT_EQ(mostInside, allowed);
    EXPECT_LE(static_cast<int>(seen.size()), allowed) << "a connection per call, not kept";
}

TEST_F(SharedConnections, AConnectionThatCannotOpenHoldsNoPlace)
{
    SharedConnection pool;
    {
        // A folder that is a file cannot be made, not even by root.
        const auto blocker = database.directory() / "blocker";
        std::ofstream(blocker) << "not a folder";
        ScopedVariable unusable("RANKWISE_DB", (blocker / "x.db").c_str());
        for (int i = 0; i < 3; ++i)
            EXPECT_ANY_THROW(pool.run([](rw::db::Connection&) { return 0; }));
    }
    EXPECT_EQ(pool.run([](rw::db::Connection& db) { return db.prepare("SELECT 1 AS one")->step() ? 1 : 0; }), 1);
}

} // namespace
