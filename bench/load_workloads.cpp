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

struct WebLoad {
    long saves = 0, failed = 0, lost = 0;
    double seconds = 0, perSecond = 0, p50 = 0, p99 = 0, peak = 0;
    int exit = -1;
};

WebLoad runWebLoad(const std::string& database, int judges)
{
    const std::string line = runBeside("rankwise-web-load",
                                       "--judges " + std::to_string(judges) + " --connections 30 2>/dev/null",
                                       database);
    WebLoad load;
    if (std::sscanf(line.c_str(),
                    "saves %ld failed %ld lost %ld seconds %lf per-second %lf p50-ms %lf p99-ms %lf peak-mb %lf exit %d",
                    &load.saves, &load.failed, &load.lost, &load.seconds, &load.perSecond, &load.p50, &load.p99,
                    &load.peak, &load.exit) != 9)
        throw std::runtime_error("the scoring server's load did not report: " + line);
    return load;
}

} // namespace

void runWebLoad(const Options& options, Report& report)
{
    const int judges = options.quick ? 30 : 300;
    const std::string shape = std::to_string(judges) + " judges x 20 saves over HTTP";
    Scratch scratch;
    std::vector<std::pair<std::string, std::string>> engines{{"", scratch.file("web.db")}};
    if (onServer())
        engines.emplace_back(" [server]", scratch.database("web"));
    for (const auto& [suffix, database] : engines) {
        const WebLoad load = runWebLoad(database, judges);
        const bool file = suffix.empty();
        report.add({shape + ", failed or lost" + suffix, double(load.failed + load.lost), std::nullopt,
                    "0, and the server ends cleanly", load.failed == 0 && load.lost == 0 && load.exit == 0, "n"});
        report.add({shape + ", saves per second" + suffix, load.perSecond, std::nullopt,
                    file ? ">= 1,000 /s" : "", !file || load.perSecond >= 1000, "/s"});
        report.add({shape + ", p50 of a save" + suffix, load.p50 / 1000, std::nullopt, "", true});
        report.add({shape + ", p99 of a save" + suffix, load.p99 / 1000, std::nullopt, "<= 100 ms",
                    load.p99 <= 100});
        report.add({shape + ", server's peak memory" + suffix, load.peak, std::nullopt, "<= 150 MB",
                    load.peak <= 150, "MB"});
    }
}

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
