#include "db/location.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rw::db {

std::string programDirectory()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    return exe.parent_path().string() + "/";
}

std::string serverUrlFile()
{
    return programDirectory() + "database/server.url";
}

std::string databaseLocation()
{
    if (const char* configured = std::getenv("RANKWISE_DB"); configured && *configured)
        return configured;
    // Every library call asks; the program's place and its server file are
    // read once, when it first does.
    static const std::string beside = databaseLocationFor(programDirectory());
    return beside;
}

std::string databaseLocationFor(const std::string& programDir)
{
    if (const char* configured = std::getenv("RANKWISE_DB"); configured && *configured)
        return configured;
    // A site whose PCs share a server names it once, beside the program.
    std::ifstream file(programDir + "database/server.url");
    std::string line;
    while (file && std::getline(file, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        const auto last = line.find_last_not_of(" \t\r");
        return line.substr(first, last - first + 1);
    }
    return programDir + "database/Gw_db.db";
}

} // namespace rw::db
