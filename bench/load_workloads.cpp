/*
 * Runs two load tools beside the benchmark, each as a process of its own, against an embedded file
 * and, when onServer() is true, against a server database as well. Each tool prints one line.
 * runLoad parses the judge load's fixed-format line into a Load, and runRoom splits the web load's
 * name=value words into a map and insists on the figures it needs. runWebLoad and runJudgeLoad
 * then add report lines, each with a goal and a pass flag. The server's lines carry a " [server]"
 * suffix to tell them apart.
 */
#include "load_workloads.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace rwbench {

namespace {

// Figures as the judge load prints them; perSecond is taken as printed, not derived from saves and
// seconds.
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
    // Sixteen bytes with %15s leave room for the terminator, so a long last word is cut at 15
    // characters.
    char checked[16] = {};
    // All five fields must match and the last word must be OK. For example, "saves 1800 failed 0
    // seconds 2.5 per-second 720 checked OK" passes, while "checked BAD" or a reordered line
    // throws with the whole line in the message.
    if (std::sscanf(line.c_str(), "saves %ld failed %ld seconds %lf per-second %lf checked %15s", &load.saves,
                    &load.failed, &load.seconds, &load.perSecond, checked) != 5 ||
        std::string(checked) != "OK")
        throw std::runtime_error("the judge load did not check out: " + line);
    return load;
}

// The room's figures by name, as rankwise-web-load prints them.
std::map<std::string, double> runRoom(const std::string& database, bool quick)
{
    // The quick shape lowers every count and runs 2 s instead of 10. The labels built in
    // runWebLoad repeat these idle and slow counts as text, so both places must change together.
    const std::string shape = quick ? "--judges 30 --seconds 2 --idle 50 --slow 10 --paced 3"
                                    : "--judges 300 --seconds 10 --idle 1500 --slow 300 --paced 60";
    // The appended redirection discards the tool's stderr, leaving only its printed line to parse.
    const std::string line = runBeside("rankwise-web-load", shape + " 2>/dev/null", database);
    std::map<std::string, double> figures;
    std::istringstream words(line);
    // Each whitespace-separated word holding '=' becomes an entry, and other words are skipped.
    // strtod gives 0 for an unreadable value, and a repeated name keeps its last value. For
    // example, "room-p99=12.5" gives figures["room-p99"] = 12.5.
    for (std::string word; words >> word;) {
        const size_t equals = word.find('=');
        if (equals != std::string::npos)
            figures[word.substr(0, equals)] = std::strtod(word.c_str() + equals + 1, nullptr);
    }
    // Only these seven names are required. Other figures, such as room-max or peak-mb, are read
    // later with operator[], which gives 0 when they are absent.
    for (const char* needed : {"room-p99", "crowded-p99", "paced-p99", "login-max", "visitor-max", "lost", "exit"})
        if (!figures.count(needed))
            throw std::runtime_error("the scoring server's load did not report: " + line);
    return figures;
}

} // namespace

void runWebLoad(const Options& options, Report& report)
{
    // Must agree with the judge counts in runRoom's shapes, since the labels are built here, apart
    // from the tool's arguments.
    const int judges = options.quick ? 30 : 300;
    const std::string room = std::to_string(judges) + " judges saving back to back";
    const std::string crowded = room + (options.quick ? " with 50 idle and 10 slow connections"
                                                      : " with 1,500 idle and 300 slow connections");
    const std::string paced = std::to_string(judges) + " judges saving every 10-20 s";
    Scratch scratch;
    // The empty suffix marks the embedded file; the server database is added only when onServer()
    // is true.
    std::vector<std::pair<std::string, std::string>> engines{{"", scratch.file("web.db")}};
    if (onServer())
        engines.emplace_back(" [server]", scratch.database("web"));
    for (const auto& [suffix, database] : engines) {
        auto f = runRoom(database, options.quick);
        const bool file = suffix.empty();
        // Figures arrive in milliseconds and are reported in seconds. A goal of 0 or less means no
        // goal text and an automatic pass. For example, goalMs 3000 gives "<= 3 s" and passes when
        // the figure is at most 3000 ms.
        const auto latency = [&](const std::string& shape, const std::string& name, const char* what, double goalMs) {
            const double ms = f[name];
            const std::string goal = goalMs >= 1000 ? "<= " + std::to_string(int(goalMs / 1000)) + " s"
                                                    : "<= " + std::to_string(int(goalMs)) + " ms";
            report.add({shape + ", " + what + suffix, ms / 1000, std::nullopt, goalMs > 0 ? goal : "", goalMs <= 0 || ms <= goalMs});
        };
        // Failures of every phase are summed, and lost saves are added for the reported value. The
        // pass also needs the tool's exit figure to be 0.
        const long failed = long(f["login-failed"] + f["room-failed"] + f["crowded-failed"] + f["paced-failed"] +
                                 f["visitor-failed"]);
        report.add({"scoring server through the room, failed or lost" + suffix, double(failed + long(f["lost"])),
                    std::nullopt, "0, every save checked; the server ends cleanly",
                    failed == 0 && f["lost"] == 0 && f["exit"] == 0, "n"});
        // The 1,000 saves per second goal applies only to the embedded file; the server's line has
        // no goal and passes.
        report.add({room + ", saves per second" + suffix, f["room-per-second"], std::nullopt,
                    file ? ">= 1,000 /s" : "", !file || f["room-per-second"] >= 1000, "/s"});
        latency(room, "room-p50", "p50 of a save", 0);
        latency(room, "room-p99", "p99 of a save", 100);
        latency(room, "room-max", "slowest save", 1000);
        report.add({crowded + ", saves per second" + suffix, f["crowded-per-second"], std::nullopt, "", true, "/s"});
        latency(crowded, "crowded-p99", "p99 of a save", 100);
        latency(crowded, "crowded-max", "slowest save", 1000);
        latency(crowded, "visitor-max", "a new visitor's page and session", 1000);
        latency(paced, "paced-p99", "p99 of a save", 100);
        latency(paced, "paced-max", "slowest save", 1000);
        latency(std::to_string(judges) + " judges logging in at once", "login-p99", "p99", 0);
        latency(std::to_string(judges) + " judges logging in at once", "login-max", "slowest login", 3000);
        report.add({"scoring server's peak memory through the room" + suffix, f["peak-mb"], std::nullopt, "<= 150 MB",
                    f["peak-mb"] <= 150, "MB"});
    }
}

void runJudgeLoad(const Options& options, Report& report)
{
    // Thirty judges, with 2 or 20 rounds. The label counts three saves per round, so 20 rounds
    // gives "30 judges x 60 saves".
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
        // Passes only when no save failed; the seconds are those the tool measured itself.
        report.add({shape + ", all in" + suffix, load.seconds, std::nullopt, "no failed save", load.failed == 0});
        report.add({shape + ", saves per second" + suffix, load.perSecond, std::nullopt, "", true, "/s"});
    }
}

} // namespace rwbench
