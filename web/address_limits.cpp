/*
 * Counts failures per address in a map, with a list ordering the addresses by when their current
 * count began. Each count keeps an iterator to its own list node, so forget can remove both in
 * step. One mutex guards both containers in every method.
 */
#include "address_limits.h"

namespace rw::web {

bool AddressLimits::locked(const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_counts.find(address);
    return found != m_counts.end() && Clock::now() < found->second.lockedUntil;
}

void AddressLimits::failed(const std::string& address)
{
    const auto now = Clock::now();
    std::lock_guard<std::mutex> guard(m_mutex);
    auto found = m_counts.find(address);
    if (found == m_counts.end()) {
        // The oldest counts are dropped before inserting, so the map never exceeds the capacity.
        while (m_counts.size() >= m_capacity && !m_byAge.empty())
            forget(m_counts.find(m_byAge.front()));
        found = m_counts.emplace(address, Count{}).first;
        found->second.age = m_byAge.insert(m_byAge.end(), address);
    }
    Count& count = found->second;
    // A count starts afresh when it is zero or older than the window, and its node moves to the
    // list's end.
    if (count.failures == 0 || now - count.since > m_window) {
        count.since = now;
        count.failures = 0;
        m_byAge.splice(m_byAge.end(), m_byAge, count.age);
    }
    // With the default of 5, the fifth failure locks the address for one window and resets the
    // counter.
    if (++count.failures >= m_allowed) {
        count.lockedUntil = now + m_window;
        count.failures = 0;
    }
}

void AddressLimits::succeeded(const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_counts.find(address);
    // A success during a lock leaves the entry alone, so the lock still runs its course.
    if (found != m_counts.end() && Clock::now() >= found->second.lockedUntil)
        forget(found);
}

size_t AddressLimits::counted()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_counts.size();
}

void AddressLimits::forget(std::unordered_map<std::string, Count>::iterator entry)
{
    m_byAge.erase(entry->second.age);
    m_counts.erase(entry);
}

} // namespace rw::web
