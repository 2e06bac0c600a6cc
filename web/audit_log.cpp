#include "audit_log.h"

#include "db/data_files.h"
#include "db/driver.h"
#include "db/location.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace rw::web {

AuditLog::AuditLog(std::string file) : m_file(std::move(file))
{
    // Made with the rights of its folder; an existing log is appended to.
    db::createFile(m_file);
}

std::string AuditLog::fileFor(const std::string& databaseLocation)
{
    if (db::isServerLocation(databaseLocation))
        return db::dataDirectory(db::dataPlaces(db::programDirectory())) + "audit.log";
    return (std::filesystem::path(databaseLocation).parent_path() / "audit.log").string();
}

void AuditLog::login(const std::string& account, const std::string& address, const char* outcome)
{
    write({{"event", "login"}, {"account", account}, {"address", address}, {"outcome", outcome}});
}

void AuditLog::saved(const std::string& account, const std::string& address, const std::string& project,
                     const std::string& object, const std::string& total)
{
    write({{"event", "save"},
           {"account", account},
           {"address", address},
           {"project", project},
           {"object", object},
           {"total", total}});
}

void AuditLog::write(nlohmann::json line)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
    line["time"] = time;
    const std::string text = line.dump() + "\n";
    std::lock_guard<std::mutex> guard(m_mutex);
    if (std::FILE* out = std::fopen(m_file.c_str(), "a")) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
}

} // namespace rw::web
