// A library's connections, kept open between calls.  On a database file the
// library has one, and its calls take turns on it.  On a server a process
// that serves many people at once (the scoring server) may allow a few more
// with RANKWISE_DB_CONNECTIONS, so that reads need not wait for one another;
// writes still take the server's write lock in their transaction.
#pragma once

#include "db/driver.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rw::db {

class SharedConnection {
public:
    SharedConnection() = default;
    SharedConnection(const SharedConnection&) = delete;
    SharedConnection& operator=(const SharedConnection&) = delete;

    // Runs work on a connection of its own to the current database location,
    // opened first (or again, when the location has changed).  Errors of
    // opening and of the work pass to the caller.
    template <typename Work>
    auto run(Work&& work)
    {
        Lease lease(*this);
        return work(lease.connection());
    }

    // The same, answering the failure value for any error: for exports whose
    // errors must not cross the library boundary.
    template <typename Result, typename Work>
    Result runOr(Result failure, Work&& work) noexcept
    {
        try {
            return run(std::forward<Work>(work));
        } catch (...) {
            return failure;
        }
    }

    // How many connections calls to this location may hold at once.
    static int allowedFor(const std::string& location);

private:
    struct Slot {
        std::string location;
        std::unique_ptr<Connection> connection;
    };

    // One call's hold on a connection; given back when the call ends.
    class Lease {
    public:
        explicit Lease(SharedConnection& pool);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& connection() { return *m_slot->connection; }

    private:
        SharedConnection& m_pool;
        std::unique_ptr<Slot> m_slot;
    };

    std::unique_ptr<Slot> take(const std::string& location);
    void giveBack(std::unique_ptr<Slot> slot);

    std::mutex m_mutex;
    std::condition_variable m_givenBack;
    std::vector<std::unique_ptr<Slot>> m_idle;
    int m_held = 0;
};

} // namespace rw::db
