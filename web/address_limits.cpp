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
    Count& count = m_counts[address];
    if (count.failures == 0 || now - count.since > m_window) {
        count.since = now;
        count.failures = 0;
    }
    if (++count.failures >= m_allowed) {
        count.lockedUntil = now + m_window;
        count.failures = 0;
    }
}

void AddressLimits::succeeded(const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_counts.find(address);
    if (found != m_counts.end() && Clock::now() >= found->second.lockedUntil)
        m_counts.erase(found);
}

} // namespace rw::web
