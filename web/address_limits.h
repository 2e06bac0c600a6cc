// Failed logins counted per address: five within the window lock the
// address out for the window.  Accounts are counted apart, by the staff
// library, together with the client's failures.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace rw::web {

class AddressLimits {
public:
    using Clock = std::chrono::steady_clock;
    explicit AddressLimits(std::chrono::seconds window, int allowed = 5) : m_window(window), m_allowed(allowed) {}

    bool locked(const std::string& address);
    void failed(const std::string& address);
    void succeeded(const std::string& address);

private:
    struct Count {
        Clock::time_point since;
        int failures = 0;
        Clock::time_point lockedUntil;
    };
    std::chrono::seconds m_window;
    int m_allowed;
    std::mutex m_mutex;
    std::map<std::string, Count> m_counts;
};

} // namespace rw::web
