// The one place besides the driver that uses the engine's own interface:
// its online backup.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "db/backup.h"

#include "db/driver.h"
#include "db/location.h"
#include "db/schema.h"
#include "db/data_files.h"
#include "db/sqlcipher_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

namespace rw::db {

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

Handle openKeyed(const std::string& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Handle db(raw);
    if (rc != SQLITE_OK)
        throw Error(raw ? sqlite3_errmsg(raw) : "cannot open the database");
    if (sqlite3_key(raw, kDatabaseKey.data(), static_cast<int>(kDatabaseKey.size())) != SQLITE_OK)
        throw Error(sqlite3_errmsg(raw));
    sqlite3_busy_timeout(raw, 10000);
    return db;
}

constexpr const char* kSafetyPrefix = "safety-";

std::string stamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(millis));
    return text;
}

} // namespace

namespace {

// Copies every page of `from` into `to` in one step, waiting while other
// connections hold locks that stand in the way.
void copyPages(sqlite3* to, sqlite3* from)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw Error(sqlite3_errmsg(to));
    // All pages in one step, under one read transaction: in WAL mode the
    // writers go on meanwhile, and the copy is one moment of the database.
    // (Copying in small steps would start over after every write of another
    // program, and never end under a steady writer.)
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 500; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(20);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw Error(sqlite3_errstr(rc));
}

} // namespace

void backupDatabase(const std::string& source, const std::string& target)
{
    std::error_code ignored;
    // Made first with the rights of its folder: the engine keeps them.
    if (!createFile(target))
        throw Error("the backup file exists already");
    try {
        Handle from = openKeyed(source, SQLITE_OPEN_READONLY);
        Handle to = openKeyed(target, SQLITE_OPEN_READWRITE);
        copyPages(to.get(), from.get());
        if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(sqlite3_errmsg(to.get()));
    } catch (...) {
        std::filesystem::remove(target, ignored);
        throw;
    }
}

namespace {

// The first column of the first row of a query on the raw handle.
std::string firstValue(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw Error(sqlite3_errmsg(db));
    std::string value;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw Error(sqlite3_errstr(rc));
    return value;
}

} // namespace

std::string backupProblem(const std::string& file)
{
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored))
        return "不是文件";
    try {
        // Only read: the chosen file stays as it is, journal mode and all.
        Handle db = openKeyed(file, SQLITE_OPEN_READONLY);
        if (firstValue(db.get(), "PRAGMA integrity_check") != "ok")
            return "文件已损坏";
        if (firstValue(db.get(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'rw_schema'") != "1")
            return "不是本程序的数据库";
        const int version = std::atoi(firstValue(db.get(), "SELECT MAX(version) FROM rw_schema").c_str());
        if (version < 1 || version > currentSchemaVersion())
            return "不是本程序的数据库";
        return {};
    } catch (const Error& error) {
        // A page the key does not read is no page of ours; one that breaks
        // in the middle of the file is damage.
        return std::string_view(error.what()).find("malformed") != std::string_view::npos ? "文件已损坏"
                                                                                          : "不是本程序的数据库";
    }
}

void restoreDatabase(const std::string& backup, const std::string& database)
{
    // An earlier version gains the tables added since before it replaces
    // anything, so that a failing upgrade leaves the database as it was.
    openDatabase(backup);
    {
        Handle from = openKeyed(backup, SQLITE_OPEN_READONLY);
        Handle to = openKeyed(database, SQLITE_OPEN_READWRITE);
        // The engine writes the pages as one transaction of the database:
        // a failure on the way leaves it as it was.
        copyPages(to.get(), from.get());
    }
}

std::vector<std::string> safetyCopies(const std::string& folder)
{
    struct Copy {
        std::filesystem::file_time_type written;
        std::string path;
    };
    std::vector<Copy> copies;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.is_regular_file(ignored) && entry.path().filename().string().rfind(kSafetyPrefix, 0) == 0 &&
            entry.path().extension() == ".db")
            copies.push_back({entry.last_write_time(ignored), entry.path().string()});
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.written != b.written ? a.written < b.written : a.path < b.path;
    });
    std::vector<std::string> paths;
    for (Copy& copy : copies)
        paths.push_back(std::move(copy.path));
    return paths;
}

SafetyCopy::SafetyCopy(const std::string& source, const std::string& folder, const std::string& reason, int keep)
    : m_folder(folder), m_keep(std::max(keep, 1))
{
    makeFolders(folder);
    std::string word = reason;
    for (char& c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '-';
    const std::string target =
        (std::filesystem::path(folder) / (kSafetyPrefix + stamp() + "-" + word + ".db")).string();
    backupDatabase(source, target);
    m_path = target;
}

SafetyCopy SafetyCopy::ofDatabaseInUse(const std::string& reason)
{
    const std::string location = databaseLocation();
    if (isServerLocation(location))
        return SafetyCopy();
    return SafetyCopy(location, safetyFolderFor(location), reason);
}

SafetyCopy::SafetyCopy(SafetyCopy&& other) noexcept
    : m_path(std::move(other.m_path)), m_folder(std::move(other.m_folder)), m_keep(other.m_keep),
      m_kept(other.m_kept)
{
    other.m_path.clear();
}

SafetyCopy::~SafetyCopy()
{
    if (!m_path.empty() && !m_kept) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

void SafetyCopy::keep()
{
    if (m_path.empty() || m_kept)
        return;
    m_kept = true;
    std::vector<std::string> copies = safetyCopies(m_folder);
    copies.erase(std::remove(copies.begin(), copies.end(), m_path), copies.end());
    std::error_code ignored;
    for (size_t i = 0; i + size_t(m_keep) <= copies.size(); ++i)
        std::filesystem::remove(copies[i], ignored);
}

std::string keepSafetyCopy(const std::string& source, const std::string& folder, const std::string& reason, int keep)
{
    SafetyCopy copy(source, folder, reason, keep);
    copy.keep();
    return copy.path();
}

std::string keepSafetyCopyOfDatabase(const std::string& reason)
{
    SafetyCopy copy = SafetyCopy::ofDatabaseInUse(reason);
    copy.keep();
    return copy.path();
}

} // namespace rw::db
