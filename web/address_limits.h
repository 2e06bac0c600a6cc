// Failed logins counted per address: five within the window lock the
// address out for the window.  Accounts are counted apart, by the staff
// library, together with the client's failures.  The addresses counted are
// bounded: past the capacity, those whose count began longest ago are
// forgotten first.
#pragma once

#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rw::web {

class AddressLimits {
public:
    using Clock = std::chrono::steady_clock;
    explicit AddressLimits(std::chrono::seconds window, int allowed = 5, size_t capacity = 65'536)
        : m_window(window), m_allowed(allowed), m_capacity(capacity)
    {
    }

    bool locked(const std::string& address);
    void failed(const std::string& address);
    void succeeded(const std::string& address);
    size_t counted();

private:
    struct Count {
        Clock::time_point since;
        int failures = 0;
        Clock::time_point lockedUntil;
        std::list<std::string>::iterator age;
    };
    void forget(std::unordered_map<std::string, Count>::iterator entry);

    std::chrono::seconds m_window;
    int m_allowed;
    size_t m_capacity;
    std::mutex m_mutex;
    std::unordered_map<std::string, Count> m_counts;
    std::list<std::string> m_byAge; // oldest count first
};

} // namespace rw::web
