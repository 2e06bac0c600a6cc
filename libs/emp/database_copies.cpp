#include "database_copies.h"

#include "db/backup.h"
#include "db/driver.h"
#include "db/location.h"
#include "db/server_url.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace rw::emp {

namespace {

namespace fs = std::filesystem;

std::string dateAndTime()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// A name in `folder` that is not taken yet.
fs::path freeName(const fs::path& folder, const std::string& stem)
{
    fs::path candidate = folder / (stem + ".db");
    std::error_code ignored;
    for (int n = 2; fs::exists(candidate, ignored); ++n)
        candidate = folder / (stem + "-" + std::to_string(n) + ".db");
    return candidate;
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const bool same = fs::equivalent(a, b, error);
    return !error && same;
}

} // namespace

DatabasePlace databasePlace()
{
    const std::string location = db::databaseLocation();
    if (db::isServerLocation(location))
        return {true, db::withoutPassword(location), {}};
    return {false, location, db::safetyFolderFor(location)};
}

std::string backupInto(const std::string& folder)
{
    const DatabasePlace place = databasePlace();
    if (place.server)
        throw db::Error("a server keeps its own backups");
    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw db::Error("no such folder");
    const fs::path target = freeName(folder, "Rankwise-" + dateAndTime());
    db::backupDatabase(place.shown, target.string());
    return target.string();
}

namespace {

// Removes a file and its journal files when it goes out of scope.
class ScratchFile {
public:
    explicit ScratchFile(fs::path path) : m_path(std::move(path)) {}
    ~ScratchFile()
    {
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(m_path.string() + suffix, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    std::string path() const { return m_path.string(); }

private:
    fs::path m_path;
};

// What the administrator can do about a restore that failed on the way.
std::string reasonFor(const std::exception& error)
{
    const std::string_view why = error.what();
    if (why.find("locked") != std::string_view::npos || why.find("busy") != std::string_view::npos)
        return "数据库正被使用，请稍后再试";
    if (why.find("full") != std::string_view::npos || why.find("No space") != std::string_view::npos)
        return "磁盘空间不足";
    return "无法写入数据库";
}

} // namespace

Restored restoreFrom(const std::string& file)
{
    const DatabasePlace place = databasePlace();
    if (place.server)
        return {false, "数据保存在数据库服务器上"};
    if (sameFile(file, place.shown))
        return {false, "这就是正在使用的数据库"};
    if (std::string problem = db::backupProblem(file); !problem.empty())
        return {false, problem};
    try {
        // The chosen file is read once, into a file of our own beside the
        // database, and that is what is checked and put back: it may be a
        // safety copy that the next one pushes out, or lie on a drive that
        // goes away or changes meanwhile.
        const ScratchFile staged(freeName(fs::path(place.shown).parent_path(), "restoring-" + dateAndTime()));
        db::backupDatabase(file, staged.path());
        if (std::string problem = db::backupProblem(staged.path()); !problem.empty())
            return {false, problem};
        db::SafetyCopy kept(place.shown, place.safetyFolder, "restore");
        db::restoreDatabase(staged.path(), place.shown);
        kept.keep();
        return {true, kept.path()};
    } catch (const std::exception& error) {
        // The database is as it was; the copy of it made for the restore
        // went again with `kept`.
        return {false, reasonFor(error)};
    }
}

} // namespace rw::emp
