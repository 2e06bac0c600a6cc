/*
 * Lets tests running as root meet file permissions as an ordinary user does, for a scope or for
 * one child command. The guard reads the calling thread's capability sets with capget, clears the
 * three override capabilities from the first effective word and writes the sets back with capset.
 * Its destructor rereads the sets and restores both saved effective words. The command form
 * prefixes setpriv instead. Both do nothing when the effective user is not root.
 */
#include "permissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace rwtest {

namespace {

// All three capability numbers are below 32, so they all fall in the first of the two 32-bit data
// words, which is why only data[0] is masked.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

void capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    // Version 3 works on two data structs, 64 capability bits in all; pid 0 means the calling
    // thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(set ? SYS_capset : SYS_capget, &header, data) != 0)
        throw std::runtime_error("the test cannot change its capabilities");
}

} // namespace

WithoutPermissionOverride::WithoutPermissionOverride()
{
    if (geteuid() != 0)
        return;
    __user_cap_data_struct data[2] = {};
    capabilities(data, false);
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    data[0].effective &= ~kOverrides;
    capabilities(data, true);
    m_dropped = true;
}

WithoutPermissionOverride::~WithoutPermissionOverride()
{
    if (!m_dropped)
        return;
    __user_cap_data_struct data[2] = {};
    // A destructor must not throw, so a failed restore is swallowed and the thread keeps running
    // without the overrides.
    try {
        capabilities(data, false);
        data[0].effective = m_effective[0];
        data[1].effective = m_effective[1];
        capabilities(data, true);
    } catch (...) {
    }
}

std::string withoutPermissionOverride(const std::string& command)
{
    if (geteuid() != 0)
        return command;
    // The capabilities leave the bounding set, so the program started does
    // not get them back as root's.
    return "setpriv --bounding-set=-dac_override,-dac_read_search,-fowner --inh-caps=-all " + command;
}

} // namespace rwtest
