// Server-side sessions: a 256-bit random token from the operating system's
// generator names each; a CSRF token of its own guards every change.  A
// session idle for longer than the timeout is gone, as is one logged out.
// An account holds a few sessions at most (its devices): a new one beyond
// them ends the one unused longest.
#pragma once

#include "store.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace rw::web {

struct Session {
    Account account;
    std::string csrf;
    std::string stamp; // of the password the session was opened with
    std::chrono::steady_clock::time_point lastSeen;
};

class Sessions {
public:
    static constexpr size_t kPerAccount = 16;

    explicit Sessions(std::chrono::seconds idleTimeout) : m_idle(idleTimeout) {}

    // A new session for the account, opened with this stamp of its
    // password: its token and the session.
    std::pair<std::string, Session> open(const Account& account, const std::string& stamp);
    // The live session of this token, its idle time restarted.
    std::optional<Session> find(const std::string& token);
    void close(const std::string& token);
    size_t count();

    // 32 random bytes from the system, as 64 hex digits.
    static std::string randomToken();
    // Equal texts, compared in a time that does not depend on where they differ.
    static bool sameSecret(const std::string& a, const std::string& b);

private:
    void dropIdle(std::chrono::steady_clock::time_point now);
    void keepFewPerAccount(const std::string& account);

    std::chrono::seconds m_idle;
    std::mutex m_mutex;
    std::map<std::string, Session> m_sessions;
};

} // namespace rw::web
