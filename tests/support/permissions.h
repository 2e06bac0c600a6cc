// File permissions as an ordinary user meets them, also when the tests run
// as root (as they do on a new machine): root's overriding of permissions
// is set aside for a while, or for a command.
#pragma once

#include <string>

namespace rwtest {

// While it lives, the calling thread (and the threads it starts) cannot
// read, write or search past a file's rights.  For a test run by an
// ordinary user it changes nothing.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    bool m_dropped = false;
    unsigned m_effective[2] = {};
};

// A shell command line that runs `command` the same way.
std::string withoutPermissionOverride(const std::string& command);

} // namespace rwtest
