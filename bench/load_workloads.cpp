#include "load_workloads.h"

#include <cstdio>
#include <stdexcept>

namespace rwbench {

namespace {

struct Load {
    long saves = 0, failed = 0;
    double seconds = 0, perSecond = 0;
};

Load runLoad(const std::string& database, int judges, int rounds)
{
    const std::string line = runBeside("rankwise-judge-load",
                                       "--judges " + std::to_string(judges) + " --rounds " + std::to_string(rounds),
                                       database);
    Load load;
    char checked[16] = {};
    if (std::sscanf(line.c_str(), "saves %ld failed %ld seconds %lf per-second %lf checked %15s", &load.saves,
                    &load.failed, &load.seconds, &load.perSecond, checked) != 5 ||
        std::string(checked) != "OK")
        throw std::runtime_error("the judge load did not check out: " + line);
    return load;
}

} // namespace

void runJudgeLoad(const Options& options, Report& report)
{
    const int judges = 30, rounds = options.quick ? 2 : 20;
    const std::string shape = std::to_string(judges) + " judges x " + std::to_string(3 * rounds) + " saves";
    Scratch scratch;
    // The load is run as a whole on each driver, so it is reported as it
    // is rather than through the server pass.
    const bool server = onServer();
    std::vector<std::pair<std::string, std::string>> engines{{"", scratch.file("load.db")}};
    if (server)
        engines.emplace_back(" [server]", scratch.database("load"));
    for (const auto& [suffix, database] : engines) {
        const Load load = runLoad(database, judges, rounds);
        report.add({shape + ", all in" + suffix, load.seconds, std::nullopt, "no failed save", load.failed == 0});
        report.add({shape + ", saves per second" + suffix, load.perSecond, std::nullopt, "", true, "/s"});
    }
}

} // namespace rwbench
