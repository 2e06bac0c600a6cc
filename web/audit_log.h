// Every login attempt and every stored save as one JSON line: time, event,
// account, address, and the login's outcome or the save's project, object
// and total.  Kept beside the database file, or in the data directory for a
// server database, with the database's own rights.
#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>

namespace rw::web {

class AuditLog {
public:
    explicit AuditLog(std::string file);

    // Where the log of the database in use belongs.
    static std::string fileFor(const std::string& databaseLocation);

    // outcome: "accepted", "refused" or "locked".
    void login(const std::string& account, const std::string& address, const char* outcome);
    void saved(const std::string& account, const std::string& address, const std::string& project,
               const std::string& object, const std::string& total);
    const std::string& file() const { return m_file; }

private:
    void write(nlohmann::json line);

    std::string m_file;
    std::mutex m_mutex;
};

} // namespace rw::web
