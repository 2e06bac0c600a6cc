// How many connections are open, in all and per address: past either
// limit a new connection is closed at once.  A trusted proxy carries many
// clients and counts only in the total.  Used on the connections' thread
// alone, so it needs no lock.
#pragma once

#include <string>
#include <unordered_map>

namespace rw::web {

class ConnectionLimits {
public:
    ConnectionLimits(int total, int perAddress) : m_total(total), m_perAddress(perAddress) {}

    // Whether a connection from this address group may open; if so it is counted.
    bool admit(const std::string& group, bool trustedProxy);
    void release(const std::string& group, bool trustedProxy);

    int open() const { return m_open; }
    int total() const { return m_total; }
    int perAddress() const { return m_perAddress; }

private:
    int m_total, m_perAddress;
    int m_open = 0;
    std::unordered_map<std::string, int> m_byAddress;
};

} // namespace rw::web
