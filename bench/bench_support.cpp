/*
 * Implements the support every workload shares: the result table, a scratch place per workload,
 * and the lookup of libraries and programs beside the benchmark binary. useServer sets one
 * file-level URL that onServer, Scratch::database and the Scratch destructor all read. It must
 * therefore be set before a workload makes its Scratch for that workload's databases to land on
 * the server. Report::add rewrites results during the server pass so that print shows them against
 * the embedded line of the same name.
 */
#include "bench_support.h"

#include "db/postgres_driver.h"
#include "db/server_url.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

namespace rwbench {

namespace {

// Picks the text by unit; plain times under a second are shown in milliseconds, e.g. 0.0042 gives
// 4.20 ms, 0.25 gives 250.0 ms and 2.5 gives 2.50 s.
std::string shown(double value, const std::string& unit)
{
    char text[64];
    if (unit == "MB")
        std::snprintf(text, sizeof text, "%.0f MB", value);
    else if (unit == "/s")
        std::snprintf(text, sizeof text, "%.0f /s", value);
    else if (unit == "n")
        std::snprintf(text, sizeof text, "%.0f", value);
    else if (value < 1)
        std::snprintf(text, sizeof text, value < 0.01 ? "%.2f ms" : "%.1f ms", value * 1000);
    else
        std::snprintf(text, sizeof text, "%.2f s", value);
    return text;
}

// Empty while the embedded driver is in use.
std::string g_server;

} // namespace

void useServer(const std::string& url)
{
    g_server = url;
}

bool onServer()
{
    return !g_server.empty();
}

void Report::add(Result result)
{
    // In the server pass the name gets a suffix. A timed result without its own floor takes the
    // embedded line of the old name as its floor: an embedded 0.40 s against a server 1.00 s is
    // met, since 1.00 <= 1.20. A serverJudgedBy text becomes the goal and counts as met here. With
    // no matching line, the workload's own floor and goal stay.
    if (m_serverPass) {
        const std::string embedded = result.workload;
        result.workload += " [server]";
        if (result.unit == "s" && !result.ownFloor) {
            for (const Result& earlier : m_results)
                if (earlier.workload == embedded) {
                    result.floor = earlier.value;
                    result.goal = result.serverJudgedBy.empty() ? "<= 3x embedded" : result.serverJudgedBy;
                    result.met = !result.serverJudgedBy.empty() || result.value <= 3 * earlier.value;
                }
        }
    }
    m_results.push_back(std::move(result));
}

bool Report::print(bool judged) const
{
    bool all = true;
    std::printf("\n%-50s %10s %10s %7s  %-28s %s\n", "workload", "time", "floor", "ratio", "goal", judged ? "met" : "");
    for (const Result& r : m_results) {
        char ratio[32] = "-";
        // The ratio is only shown for a positive floor, so a floor of zero prints a dash rather
        // than dividing by zero.
        if (r.floor && *r.floor > 0)
            std::snprintf(ratio, sizeof ratio, "%.2fx", r.value / *r.floor);
        const std::string floor = r.floor ? shown(*r.floor, "s") : "-";
        std::printf("%-50s %10s %10s %7s  %-28s %s\n", r.workload.c_str(), shown(r.value, r.unit).c_str(),
                    floor.c_str(), ratio, r.goal.c_str(), judged ? (r.met ? "yes" : "NO") : "");
        // A missed goal makes the answer false even when judged is false; only the met column is
        // hidden then.
        all = all && r.met;
    }
    std::printf("\nfloor: the same statements prepared directly against SQLCipher, in the same run;\n"
                "for [server] lines, the same workload on the embedded driver in the same run;\n"
                "for \"vs COPY\" lines, the same rows written at once with libpq's COPY in one transaction.\n");
    return all;
}

Scratch::Scratch()
{
    // A random number names the directory, so separate runs do not collide. The part after the
    // 15-character prefix rankwise-bench- is reused in server database names.
    std::random_device random;
    m_directory = std::filesystem::temp_directory_path() / ("rankwise-bench-" + std::to_string(random()));
    std::filesystem::create_directories(m_directory);
}

Scratch::~Scratch()
{
    // Removal errors are ignored so the destructor cannot throw. Each server database is dropped
    // WITH (FORCE), which ends connections still open on it, and a failed drop is swallowed.
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
    for (const std::string& name : m_serverDatabases) {
        try {
            rw::db::openPostgres(g_server)->execute("DROP DATABASE " + name + " WITH (FORCE)");
        } catch (...) {
        }
    }
}

std::string Scratch::database(const std::string& name)
{
    if (g_server.empty())
        return file(name + ".db");
    // For example, name site in directory rankwise-bench-123 gives rwbench_site_123; the answer is
    // the server URL with that database name put in.
    const std::string unique = "rwbench_" + name + "_" + m_directory.filename().string().substr(15);
    rw::db::openPostgres(g_server)->execute("CREATE DATABASE " + unique);
    m_serverDatabases.push_back(unique);
    return rw::db::withDatabaseName(g_server, unique);
}

std::string programDirectory()
{
    // Reads the running executable's path from the Linux /proc file system.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

rw::LoadedLibrary& library(const char* name)
{
    // Each library is loaded once per process from the Sbin folder beside the program and kept
    // until exit, so every later call with that name answers the same object.
    static std::map<std::string, std::unique_ptr<rw::LoadedLibrary>> loaded;
    auto& slot = loaded[name];
    if (!slot)
        slot = std::make_unique<rw::LoadedLibrary>(programDirectory() + "/Sbin/" + name + ".so");
    return *slot;
}

void useDatabase(const std::string& file)
{
    // Overwrites any earlier value for this process and the programs it starts.
    setenv("RANKWISE_DB", file.c_str(), 1);
}

// Runs a program beside the benchmark with the database given; answers its
// first line of output.
std::string runBeside(const std::string& program, const std::string& arguments, const std::string& database)
{
    // The database and program paths are put in single quotes for the shell. Only the first line
    // is read, at most 4095 bytes; a nonzero exit or no output throws.
    const std::string line =
        "RANKWISE_DB='" + database + "' '" + programDirectory() + "/" + program + "' " + arguments;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + program);
    char buffer[4096] = {};
    const bool got = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    if (pclose(pipe) != 0 || !got)
        throw std::runtime_error(program + " failed");
    return buffer;
}

std::string withThousands(long value)
{
    std::string digits = std::to_string(value);
    // Commas go in from the right every three digits: 20000 gives 20,000 and 1234567 gives
    // 1,234,567.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

} // namespace rwbench
