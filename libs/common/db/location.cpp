#include "db/location.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace rw::db {

namespace {

// The first line of a file that is not blank, trimmed; empty when none.
std::string firstLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    while (in && std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        const auto last = line.find_last_not_of(" \t\r");
        return line.substr(first, last - first + 1);
    }
    return {};
}

std::string withSeparator(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

std::string userDataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return xdg;
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable && *variable)
        home = variable;
    else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        home = user->pw_dir;
    return withSeparator(home) + ".local/share";
}

bool isInstalled(const std::string& programDir)
{
    std::error_code ignored;
    // The package marks its program directory: an administrator who runs it
    // as root would otherwise keep the data inside the package's files.
    if (std::filesystem::exists(programDir + "installed", ignored))
        return true;
    return access(programDir.c_str(), W_OK) != 0;
}

} // namespace

std::string programDirectory()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    return exe.parent_path().string() + "/";
}

DataPlaces dataPlaces(const std::string& programDir)
{
    return {withSeparator(programDir), "/etc/rankwise/data-dir", userDataHome()};
}

std::string dataDirectory(const DataPlaces& places)
{
    const std::string program = withSeparator(places.programDir);
    if (!isInstalled(program))
        return program;
    // Only a full path: a relative one would depend on where the program
    // happened to be started.
    if (const std::string site = firstLine(places.siteConfig); !site.empty() && site.front() == '/')
        return withSeparator(site);
    return withSeparator(places.userDataHome) + "rankwise/";
}

std::string databaseLocation()
{
    if (const char* configured = std::getenv("RANKWISE_DB"); configured && *configured)
        return configured;
    // Every library call asks; the places and the server file are read
    // once, when it first does.
    static const std::string found = databaseLocationFor(programDirectory());
    return found;
}

std::string databaseLocationFor(const DataPlaces& places)
{
    if (const char* configured = std::getenv("RANKWISE_DB"); configured && *configured)
        return configured;
    const std::string data = dataDirectory(places);
    // A site whose PCs share a server names it once, in the data directory
    // or beside the program (a program on a read-only share).
    for (const std::string& dir : {data, withSeparator(places.programDir)})
        if (std::string url = firstLine(dir + "database/server.url"); !url.empty())
            return url;
    return data + "database/Gw_db.db";
}

std::string databaseLocationFor(const std::string& programDir)
{
    return databaseLocationFor(dataPlaces(programDir));
}

std::string safetyFolderFor(const std::string& databaseFile)
{
    return (std::filesystem::path(databaseFile).parent_path() / "safety").string();
}

} // namespace rw::db
