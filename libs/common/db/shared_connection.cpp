#include "db/shared_connection.h"

#include "db/location.h"

#include <algorithm>
#include <cstdlib>

namespace rw::db {

namespace {

constexpr int kMostConnections = 16;

} // namespace

int SharedConnection::allowedFor(const std::string& location)
{
    // A file keeps one connection: its writers take turns anyway (more
    // connections only wait on the file's lock), and a restore must reach
    // every connection the program holds.
    if (!isServerLocation(location))
        return 1;
    const char* configured = std::getenv("RANKWISE_DB_CONNECTIONS");
    if (!configured || !*configured)
        return 1;
    const long wanted = std::strtol(configured, nullptr, 10);
    return static_cast<int>(std::clamp<long>(wanted, 1, kMostConnections));
}

std::unique_ptr<SharedConnection::Slot> SharedConnection::take(const std::string& location)
{
    const int allowed = allowedFor(location);
    const auto sameLocation = [&](const std::unique_ptr<Slot>& slot) { return slot->location == location; };
    std::unique_lock<std::mutex> lock(m_mutex);
    m_givenBack.wait(lock, [&] {
        return m_held < allowed || std::any_of(m_idle.begin(), m_idle.end(), sameLocation);
    });
    ++m_held;
    std::unique_ptr<Slot> slot;
    if (const auto found = std::find_if(m_idle.begin(), m_idle.end(), sameLocation); found != m_idle.end()) {
        slot = std::move(*found);
        m_idle.erase(found);
    }
    // Connections to a location no longer current are of no more use.
    std::erase_if(m_idle, [&](const std::unique_ptr<Slot>& idle) { return !sameLocation(idle); });
    return slot ? std::move(slot) : std::make_unique<Slot>();
}

void SharedConnection::giveBack(std::unique_ptr<Slot> slot)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        --m_held;
        if (slot && slot->connection)
            m_idle.push_back(std::move(slot));
    }
    m_givenBack.notify_one();
}

SharedConnection::Lease::Lease(SharedConnection& pool) : m_pool(pool)
{
    const std::string location = databaseLocation();
    m_slot = m_pool.take(location);
    try {
        if (!m_slot->connection || m_slot->location != location) {
            m_slot->connection.reset();
            m_slot->connection = openDatabase(location);
            m_slot->location = location;
        }
    } catch (...) {
        m_pool.giveBack(std::move(m_slot));
        throw;
    }
}

SharedConnection::Lease::~Lease()
{
    m_pool.giveBack(std::move(m_slot));
}

} // namespace rw::db
