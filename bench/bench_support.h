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
    double value = 0;            // seconds, or megabytes when unit is "MB"
    std::optional<double> floor; // seconds
    std::string goal;            // as the reader should read it
    bool met = true;
    std::string unit = "s";
};

class Report {
public:
    void add(Result result) { m_results.push_back(std::move(result)); }
    // Prints the table; answers whether every goal was met.
    bool print(bool judged) const;

private:
    std::vector<Result> m_results;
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

// A directory of its own, removed at the end.
class Scratch {
public:
    Scratch();
    ~Scratch();
    std::string file(const std::string& name) const { return (m_directory / name).string(); }

private:
    std::filesystem::path m_directory;
};

std::string programDirectory();
rw::LoadedLibrary& library(const char* name);
// Points the libraries at another database file.
void useDatabase(const std::string& file);

// Runs a program beside the benchmark with the database given; answers its
// first line of output, or throws when it fails.
std::string runBeside(const std::string& program, const std::string& arguments, const std::string& database);

std::string withThousands(long value);

} // namespace rwbench
