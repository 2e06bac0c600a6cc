/*
 * Counts open connections in all and per group; each successful admit needs one release with the
 * same arguments.
 */
#include "connection_limits.h"

namespace rw::web {

bool ConnectionLimits::admit(const std::string& group, bool trustedProxy)
{
    if (m_open >= m_total)
        return false;
    if (!trustedProxy) {
        int& count = m_byAddress[group];
        if (count >= m_perAddress) {
            // With a per-address limit of 0, operator[] has just made this entry; erasing it keeps
            // refused groups out of the map.
            if (count == 0)
                m_byAddress.erase(group);
            return false;
        }
        ++count;
    }
    ++m_open;
    return true;
}

void ConnectionLimits::release(const std::string& group, bool trustedProxy)
{
    --m_open;
    if (trustedProxy)
        return;
    const auto found = m_byAddress.find(group);
    if (found != m_byAddress.end() && --found->second <= 0)
        m_byAddress.erase(found);
}

} // namespace rw::web
