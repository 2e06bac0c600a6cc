// Every login attempt and every stored save as one JSON line: time, event,
// account, address, and the login's outcome or the save's project, object
// and total.  Kept beside the database file, or in the data directory for a
// server database, with the database's own rights.  Past its size the log
// moves to audit.log.1 (the older ones one number up), keeping the last
// few, so that nobody can fill the disk through it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdio>
#include <mutex>
#include <string>

namespace rw::web {

class AuditLog {
public:
    static constexpr long kRotateAt = 10L * 1024 * 1024;
    static constexpr int kKept = 10;

    explicit AuditLog(std::string file, long rotateAt = kRotateAt);
    ~AuditLog();
    AuditLog(const AuditLog&) = delete;
    AuditLog& operator=(const AuditLog&) = delete;

    // Where the log of the database in use belongs.
    static std::string fileFor(const std::string& databaseLocation);

    // outcome: "accepted", "refused" or "locked".  At most the account's
    // first characters are written.
    void login(const std::string& account, const std::string& address, const char* outcome);
    void saved(const std::string& account, const std::string& address, const std::string& project,
               const std::string& object, const std::string& total);
    const std::string& file() const { return m_file; }

private:
    void write(nlohmann::json& line);
    void open();
    void rotate();

    std::string m_file;
    long m_rotateAt;
    std::mutex m_mutex;
    std::FILE* m_out = nullptr;
    long m_size = 0;
};

} // namespace rw::web
