/*
 * Keeps the server's sessions in one map from token to Session, guarded by one mutex that every
 * public method takes. open makes two random tokens, one naming the session and one for its CSRF
 * check. Before storing it, open drops idle sessions and the account's oldest beyond its limit.
 * find restarts the idle clock on each use.
 */
#include "sessions.h"

#include <sodium.h>
#include <sys/random.h>

#include <stdexcept>

namespace rw::web {

std::string Sessions::randomToken()
{
    unsigned char bytes[32];
    size_t got = 0;
    // getrandom may return fewer bytes than asked, so the loop fills the rest; a failed or empty
    // read throws rather than give a shorter token.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0)
            throw std::runtime_error("no random bytes from the system");
        got += static_cast<size_t>(n);
    }
    // Two hex digits per byte plus the terminating NUL: 65 characters for 32 bytes.
    char hex[2 * sizeof bytes + 1];
    return sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
}

bool Sessions::sameSecret(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // Every byte pair is compared even after a difference, so the time depends only on the length.
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::pair<std::string, Session> Sessions::open(const Account& account, const std::string& stamp)
{
    const auto now = std::chrono::steady_clock::now();
    Session session{account, randomToken(), stamp, now};
    std::string token = randomToken();
    std::lock_guard<std::mutex> guard(m_mutex);
    dropIdle(now);
    // Runs with the mutex held; it stops once fewer than kPerAccount remain, so after the insert
    // below the account holds at most kPerAccount.
    keepFewPerAccount(account.account);
    m_sessions[token] = session;
    return {std::move(token), std::move(session)};
}

size_t Sessions::count()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_sessions.size();
}

void Sessions::keepFewPerAccount(const std::string& account)
{
    for (;;) {
        size_t held = 0;
        auto oldest = m_sessions.end();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (it->second.account.account != account)
                continue;
            ++held;
            if (oldest == m_sessions.end() || it->second.lastSeen < oldest->second.lastSeen)
                oldest = it;
        }
        if (held < kPerAccount)
            return;
        m_sessions.erase(oldest);
    }
}

std::optional<Session> Sessions::find(const std::string& token)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end())
        return std::nullopt;
    // An expired session is erased when it is looked up, even between the sweeps that open runs.
    if (now - found->second.lastSeen > m_idle) {
        m_sessions.erase(found);
        return std::nullopt;
    }
    found->second.lastSeen = now;
    return found->second;
}

void Sessions::close(const std::string& token)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sessions.erase(token);
}

void Sessions::dropIdle(std::chrono::steady_clock::time_point now)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = now - it->second.lastSeen > m_idle ? m_sessions.erase(it) : std::next(it);
}

} // namespace rw::web
