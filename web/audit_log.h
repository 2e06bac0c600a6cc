// Every stored save as one JSON line: time, account, address, project,
// object, total.  Kept beside the database file, or in the data directory
// for a server database, with the database's own rights.
#pragma once

#include <mutex>
#include <string>

namespace rw::web {

class AuditLog {
public:
    explicit AuditLog(std::string file);

    // Where the log of the database in use belongs.
    static std::string fileFor(const std::string& databaseLocation);

    void saved(const std::string& account, const std::string& address, const std::string& project,
               const std::string& object, const std::string& total);
    const std::string& file() const { return m_file; }

private:
    std::string m_file;
    std::mutex m_mutex;
};

} // namespace rw::web
