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

Restored restoreFrom(const std::string& file)
{
    const DatabasePlace place = databasePlace();
    if (place.server)
        return {false, "数据保存在数据库服务器上"};
    if (sameFile(file, place.shown))
        return {false, "这就是正在使用的数据库"};
    if (std::string problem = db::backupProblem(file); !problem.empty())
        return {false, problem};
    // The chosen file is read once, into a file of our own beside the
    // database, before anything changes: it may be a safety copy that the
    // next one pushes out, or lie on a drive that goes away.
    const fs::path staged = freeName(fs::path(place.shown).parent_path(), "restoring-" + dateAndTime());
    const auto removeStaged = [&] {
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(staged.string() + suffix, ignored);
    };
    try {
        db::backupDatabase(file, staged.string());
        const std::string kept = db::keepSafetyCopy(place.shown, place.safetyFolder, "restore");
        db::restoreDatabase(staged.string(), place.shown);
        removeStaged();
        return {true, kept};
    } catch (const db::Error&) {
        removeStaged();
        return {false, {}};
    }
}

} // namespace rw::emp
