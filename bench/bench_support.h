// What every workload of the benchmark shares: the table it reports into,
// a clock, a scratch directory and the libraries beside the program.
#pragma once

#include "abi/loaded_library.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rwbench {

struct Options {
    int staff = 20'000;  // employees of the main organisation
    bool quick = false;  // a smoke run: tiny sizes, goals not judged
};

// One line of the table: a workload, its time (or other measure), the raw
// engine's time for the same work when there is one, and its goal.
struct Result {
    std::string workload;
    double value = 0;            // seconds; megabytes when unit is "MB"; a rate when "/s"; a count when "n"
    std::optional<double> floor; // seconds
    std::string goal;            // as the reader should read it
    bool met = true;
    std::string unit = "s";
    bool ownFloor = false;       // in the server pass: keep this floor, not the embedded time
    // In the server pass: shown beside the embedded time but judged by
    // another line (what a durable commit costs is the server's, not ours).
    std::string serverJudgedBy = {};
};

class Report {
public:
    // In the server pass a workload is judged against its time on the
    // embedded driver in the same run (within 3x); its own goal of size or
    // memory stays.
    void add(Result result);
    void startServerPass() { m_serverPass = true; }
    void endServerPass() { m_serverPass = false; }
    // Prints the table; answers whether every goal was met.
    bool print(bool judged) const;

private:
    std::vector<Result> m_results;
    bool m_serverPass = false;
};

template <typename Work>
double seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of several runs: what the code costs, not what the machine's
// other work costs it.
template <typename Work>
double bestOf(int runs, Work&& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, seconds(work));
    return best;
}

// The server pass: workloads' databases are made on this server (the URL
// of its maintenance database); empty for the embedded driver.
void useServer(const std::string& url);
bool onServer();

// A directory of its own, and databases of its own, removed at the end.
class Scratch {
public:
    Scratch();
    ~Scratch();
    std::string file(const std::string& name) const { return (m_directory / name).string(); }
    // A new database for the libraries: a file here, or one on the server
    // in the server pass.
    std::string database(const std::string& name);

private:
    std::filesystem::path m_directory;
    std::vector<std::string> m_serverDatabases;
};

std::string programDirectory();
rw::LoadedLibrary& library(const char* name);
// Points the libraries at another database.
void useDatabase(const std::string& file);

// Runs a program beside the benchmark with the database given; answers its
// first line of output, or throws when it fails.
std::string runBeside(const std::string& program, const std::string& arguments, const std::string& database);

std::string withThousands(long value);

} // namespace rwbench
