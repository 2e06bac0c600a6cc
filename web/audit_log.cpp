/*
 * Appends JSON lines to one file, opened at construction with its existing size noted. write
 * stamps the UTC time and serialises the line outside the lock. Under the mutex it then rotates
 * when the line would pass the limit, appends the line and flushes. rotate shifts the numbered
 * copies up one, moves the live file to ".1" and reopens.
 */
#include "audit_log.h"

#include "input_rules.h"

#include "db/data_files.h"
#include "db/driver.h"
#include "db/location.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace rw::web {

AuditLog::AuditLog(std::string file, long rotateAt) : m_file(std::move(file)), m_rotateAt(rotateAt)
{
    open();
}

AuditLog::~AuditLog()
{
    if (m_out)
        std::fclose(m_out);
}

// A server database keeps its log in the data directory, and a file database beside its file.
std::string AuditLog::fileFor(const std::string& databaseLocation)
{
    if (db::isServerLocation(databaseLocation))
        return db::dataDirectory(db::dataPlaces(db::programDirectory())) + "audit.log";
    return (std::filesystem::path(databaseLocation).parent_path() / "audit.log").string();
}

void AuditLog::login(const std::string& account, const std::string& address, const char* outcome)
{
    nlohmann::json line{{"event", "login"}, {"account", accountForLog(account)}, {"address", address},
                        {"outcome", outcome}};
    write(line);
}

void AuditLog::saved(const std::string& account, const std::string& address, const std::string& project,
                     const std::string& object, const std::string& total)
{
    nlohmann::json line{{"event", "save"},     {"account", accountForLog(account)},
                        {"address", address},  {"project", project},
                        {"object", object},    {"total", total}};
    write(line);
}

void AuditLog::open()
{
    // Made with the rights of its folder; an existing log is appended to.
    db::createFile(m_file);
    // "e" is glibc's close-on-exec flag. If the open fails, m_out stays null and later lines are
    // dropped.
    m_out = std::fopen(m_file.c_str(), "ae");
    m_size = 0;
    // Counting from the existing length makes data appended before a restart count toward
    // rotation.
    if (m_out && std::fseek(m_out, 0, SEEK_END) == 0)
        m_size = std::ftell(m_out);
}

void AuditLog::rotate()
{
    if (m_out)
        std::fclose(m_out);
    m_out = nullptr;
    std::error_code ignored;
    // The ".10" copy is removed, then ".9" becomes ".10" and so on down to ".1", and errors are
    // ignored. The order keeps each rename from overwriting a newer copy.
    std::filesystem::remove(m_file + "." + std::to_string(kKept), ignored);
    for (int n = kKept - 1; n >= 1; --n)
        std::filesystem::rename(m_file + "." + std::to_string(n), m_file + "." + std::to_string(n + 1), ignored);
    std::filesystem::rename(m_file, m_file + ".1", ignored);
    open();
}

void AuditLog::write(nlohmann::json& line)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char time[32];
    // Whole seconds in UTC, ending in "Z".
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
    line["time"] = time;
    // Control characters escaped; bytes that are no UTF-8 replaced.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard<std::mutex> guard(m_mutex);
    // m_size > 0 keeps a line longer than the limit from rotating an empty file. Such a line is
    // written alone instead.
    if (m_size > 0 && m_size + static_cast<long>(text.size()) > m_rotateAt)
        rotate();
    if (!m_out)
        return;
    std::fwrite(text.data(), 1, text.size(), m_out);
    // Flushed per line, so each entry is handed to the system at once.
    std::fflush(m_out);
    m_size += static_cast<long>(text.size());
}

} // namespace rw::web
