// Many judges saving their choices for one project at the same time, each a
// process of its own as on a site where every judge scores on his own PC.
//
//   rankwise-judge-load [--judges N] [--rounds R] [--outage KILL RESTART]
//
// RANKWISE_DB (or database/server.url) names a new, empty database.  The
// program sets up a project of 2N posts: judge j scores posts 2j and 2j+1
// alone and shares post 2j+2 with the next judge.  Each judge saves every
// object R times, each time other levels.  With --outage, the shell
// command KILL runs once a third of the saves are in, RESTART once every
// judge has seen a save fail; a judge whose last save failed tries again
// until one succeeds.
//
// Afterwards it checks, through a connection of its own and the query
// library: every (judge, object) holds exactly one choice per element, the
// levels of its last successful save (or of a save that failed after it,
// whose commit may have been done before the answer was lost); every total
// equals the sum of its choices' points.  It prints one line,
//   saves S failed F seconds T per-second P checked OK
// and answers 0 only when everything checked out.
#include "abi/list_arg.h"
#include "abi/loaded_library.h"
#include "db/driver.h"
#include "db/location.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Strings = std::vector<std::string>;
constexpr int kElements = 10;
constexpr int kLevels = 3;

std::string sbin()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/Sbin/";
}

std::unique_ptr<rw::LoadedLibrary> load(const char* name)
{
    return std::make_unique<rw::LoadedLibrary>(sbin() + name + ".so");
}

Strings split(const std::string& text, char separator)
{
    Strings parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

std::string joined(const Strings& parts, char separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? std::string(1, separator) : std::string()) + parts[i];
    return out;
}

// The levels a judge picks for an object in a round: one per element.
Strings choiceFor(const std::vector<Strings>& levelsByElement, long judge, long object, int round)
{
    Strings picked;
    for (size_t e = 0; e < levelsByElement.size(); ++e)
        picked.push_back(levelsByElement[e][size_t(judge * 7 + object * 3 + round * 5 + long(e)) % levelsByElement[e].size()]);
    return picked;
}

// Level ids per element, in the template's order, and each level's points.
struct TemplateLevels {
    std::vector<Strings> byElement;
    std::map<std::string, long> points;
};

TemplateLevels templateLevels(const rw::LoadedLibrary& sco, const std::string& templateId)
{
    const Strings records = sco.take(sco.fn<RwList*(const char*, const char*)>("Get_pg_mx_Bydata")(templateId.c_str(), "1"));
    TemplateLevels out;
    std::string element;
    for (size_t i = 0; i + 6 < records.size(); i += 7) {
        if (records[i + 1] != element) {
            element = records[i + 1];
            out.byElement.emplace_back();
        }
        out.byElement.back().push_back(records[i + 6]);
        out.points[records[i + 6]] = std::atol(records[i + 5].c_str());
    }
    return out;
}

// ---- a judge ------------------------------------------------------------

// Waits for the start (its input closing), then saves; reports each save
// as "ok OBJECT ROUND" or "fail OBJECT ROUND".
int judgeMain(const std::string& project, const std::string& templateId, const std::string& judge,
              const Strings& objects, int rounds)
{
    auto sco = load("sco");
    auto* save = sco->fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_sco");
    const TemplateLevels levels = templateLevels(*sco, templateId);
    if (levels.byElement.size() != size_t(kElements)) {
        std::printf("error the template could not be read\n");
        return 1;
    }
    char start;
    while (read(STDIN_FILENO, &start, 1) > 0) {
    }
    std::map<std::string, bool> lastFailed;
    auto saveOnce = [&](const std::string& object, int round) {
        const rw::ListArg list(choiceFor(levels.byElement, std::atol(judge.c_str()), std::atol(object.c_str()), round));
        const bool ok = save(project.c_str(), judge.c_str(), object.c_str(), "1", list.get()) == 1;
        std::printf("%s %s %d\n", ok ? "ok" : "fail", object.c_str(), round);
        std::fflush(stdout);
        lastFailed[object] = !ok;
    };
    for (int round = 0; round < rounds; ++round)
        for (const std::string& object : objects)
            saveOnce(object, round);
    // A save that failed is made again once the database is back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int round = rounds; std::chrono::steady_clock::now() < deadline; ++round) {
        bool pending = false;
        for (const std::string& object : objects)
            if (lastFailed[object]) {
                pending = true;
                saveOnce(object, round);
            }
        if (!pending)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 1;
}

// ---- the organiser ------------------------------------------------------

struct Project {
    std::string id, templateId;
    Strings judges;                            // employee ids
    std::map<std::string, Strings> objectsOf;  // judge -> object ids
};

Project setUp(int judges)
{
    auto emp = load("emp");
    auto* addPost = emp->fn<int(const char*, const char*, const char*, const char*, const char*, const char*)>("I_add_gw");
    auto* addEmployee = emp->fn<int(const char*, const char*, const char*, const char*, const char*, const char*,
                                    const char*)>("I_add_emp");
    const int posts = 2 * judges;
    for (int p = 0; p < posts; ++p)
        if (addPost("评估部", ("岗位" + std::to_string(p)).c_str(), "类", "职责", "", "add") != 1)
            throw std::runtime_error("cannot add the posts");
    for (int j = 0; j < judges; ++j)
        if (addEmployee("评估部", "岗位0", ("评委" + std::to_string(j)).c_str(), "", "1", "", "add") != 1)
            throw std::runtime_error("cannot add the judges");
    const Strings postRecords = emp->take(emp->fn<RwList*()>("Get_all_gw_data")());
    const Strings staffRecords = emp->take(emp->fn<RwList*()>("Get_all_emp_data")());
    Strings postIds;
    Project project;
    for (size_t i = 0; i + 2 < postRecords.size(); i += 3)
        postIds.push_back(postRecords[i]);
    for (size_t i = 0; i + 2 < staffRecords.size(); i += 3)
        project.judges.push_back(staffRecords[i]);

    // Ten elements of three levels, weights 100 each.
    struct Grid {
        std::vector<Strings> rows{Strings(8)};
        RwGrid ref{this, [](void* c) { return int(static_cast<Grid*>(c)->rows.size()); }, [](void*) { return 8; },
                   [](void* c, int col, int row) -> const char* {
                       return static_cast<Grid*>(c)->rows[size_t(row)][size_t(col)].c_str();
                   }};
    } grid;
    for (int e = 0; e < kElements; ++e)
        for (int l = 1; l <= kLevels; ++l)
            grid.rows.push_back({"", "维度", "要素" + std::to_string(e), "100", std::to_string(l), "定义",
                                 std::to_string(l * 10 + e), ""});
    auto tpl = load("tpl");
    if (tpl->fn<int(const char*, const char*, const char*, const RwGrid*)>("I_add_tpl")("并发模板", "", "1", &grid.ref) != 1)
        throw std::runtime_error("cannot add the template");
    project.templateId = tpl->take(tpl->fn<RwList*(const char*, const char*)>("Get_tpl_Bydata")("", "1")).at(1);

    // Post 2j+2 is shared by judge j and judge j+1 (weights 50 and 50).
    std::map<size_t, Strings> judgesOf;
    for (size_t j = 0; j < project.judges.size(); ++j)
        for (size_t p : {2 * j, 2 * j + 1, (2 * j + 2) % postIds.size()}) {
            judgesOf[p].push_back(project.judges[j]);
            project.objectsOf[project.judges[j]].push_back(postIds[p]);
        }
    Strings entries;
    for (const auto& [post, panel] : judgesOf) {
        std::string entry = postIds[post] + "=";
        for (size_t k = 0; k < panel.size(); ++k)
            entry += (k ? "," : "") + std::string("评委|") + panel[k] + "|" + std::to_string(100 / panel.size());
        entries.push_back(entry);
    }
    const rw::ListArg list(entries);
    auto prj = load("prj");
    if (prj->fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_prj")(
            "并发评估", project.templateId.c_str(), "", "1", list.get()) != 1)
        throw std::runtime_error("cannot add the project");
    project.id = prj->take(prj->fn<RwList*(const char*, const char*)>("Get_prj_Bydata")("", "1")).at(0);
    return project;
}

struct Judge {
    std::string id;
    pid_t pid = 0;
    int output = -1;
    std::string pending; // a line not yet complete
    int failures = 0;
    // object -> the round of its last successful save, and the rounds of
    // saves that failed after it.
    std::map<std::string, int> lastOk;
    std::map<std::string, std::vector<int>> failedSince;
};

pid_t spawnJudge(const Project& project, const std::string& judge, int rounds, int& output, int& start)
{
    // Closed on exec: no judge may hold another's pipes open.
    int out[2], in[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string objects = joined(project.objectsOf.at(judge), ',');
    const std::string roundText = std::to_string(rounds);
    const char* argv[] = {self.c_str(), "--judge", project.id.c_str(), project.templateId.c_str(), judge.c_str(),
                          objects.c_str(), roundText.c_str(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (failed != 0)
        throw std::runtime_error("cannot start a judge");
    output = out[0];
    start = in[1];
    return pid;
}

void runShell(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the command failed: " + command);
}

// Reads what the judges report until all have finished; runs the outage.
void follow(std::vector<Judge>& judges, long expectedSaves, const std::string& kill, const std::string& restart,
            long& saves, long& failures)
{
    enum { Before, Down, Back } outage = kill.empty() ? Back : Before;
    size_t open = judges.size();
    while (open > 0) {
        std::vector<pollfd> fds;
        for (const Judge& judge : judges)
            fds.push_back({judge.output, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 1000) < 0)
            throw std::runtime_error("poll failed");
        for (size_t i = 0; i < judges.size(); ++i) {
            Judge& judge = judges[i];
            if (judge.output < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t got = read(judge.output, buffer, sizeof buffer);
            if (got <= 0) {
                close(judge.output);
                judge.output = -1;
                --open;
                continue;
            }
            judge.pending.append(buffer, size_t(got));
            for (size_t end; (end = judge.pending.find('\n')) != std::string::npos;) {
                const Strings words = split(judge.pending.substr(0, end), ' ');
                judge.pending.erase(0, end + 1);
                if (words.size() != 3)
                    throw std::runtime_error("a judge reported: " + joined(words, ' '));
                const int round = std::atoi(words[2].c_str());
                if (words[0] == "ok") {
                    ++saves;
                    judge.lastOk[words[1]] = round;
                    judge.failedSince[words[1]].clear();
                } else {
                    ++failures;
                    ++judge.failures;
                    judge.failedSince[words[1]].push_back(round);
                }
            }
        }
        if (outage == Before && saves >= expectedSaves / 3) {
            runShell(kill);
            outage = Down;
        }
        if (outage == Down) {
            bool everyJudgeFailed = true;
            for (const Judge& judge : judges)
                everyJudgeFailed = everyJudgeFailed && (judge.failures > 0 || judge.output < 0);
            if (everyJudgeFailed) {
                runShell(restart);
                outage = Back;
            }
        }
    }
}

// The checks against what the database holds.
bool check(const Project& project, const std::vector<Judge>& judges)
{
    auto sco = load("sco");
    const TemplateLevels levels = templateLevels(*sco, project.templateId);
    std::map<std::pair<std::string, std::string>, std::set<std::string>> stored;
    std::map<std::pair<std::string, std::string>, int> count;
    {
        auto db = rw::db::openDatabase(rw::db::databaseLocation());
        auto query = db->prepare("SELECT empid, objid, itemid FROM sco WHERE prjid = ?");
        query->bind(1, std::int64_t(std::atoll(project.id.c_str())));
        while (query->step()) {
            const auto key = std::pair{query->text(0), query->text(1)};
            stored[key].insert(query->text(2));
            ++count[key];
        }
    }
    bool ok = true;
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "check: %s\n", what.c_str());
        ok = false;
    };
    size_t pairs = 0;
    for (const Judge& judge : judges)
        for (const std::string& object : project.objectsOf.at(judge.id)) {
            ++pairs;
            const auto key = std::pair{judge.id, object};
            const auto last = judge.lastOk.find(object);
            if (last == judge.lastOk.end()) {
                fail("judge " + judge.id + " never saved object " + object);
                continue;
            }
            if (count[key] != kElements)
                fail("judge " + judge.id + ", object " + object + ": " + std::to_string(count[key]) + " choices");
            std::vector<int> candidates{last->second};
            const auto later = judge.failedSince.find(object);
            if (later != judge.failedSince.end())
                candidates.insert(candidates.end(), later->second.begin(), later->second.end());
            bool matched = false;
            for (int round : candidates) {
                const Strings chosen = choiceFor(levels.byElement, std::atol(judge.id.c_str()), std::atol(object.c_str()), round);
                matched = matched || stored[key] == std::set<std::string>(chosen.begin(), chosen.end());
            }
            if (!matched)
                fail("judge " + judge.id + ", object " + object + ": not the choices last saved");
        }
    if (stored.size() != pairs)
        fail(std::to_string(stored.size()) + " judge and object pairs stored, " + std::to_string(pairs) + " expected");

    auto iquery = load("Iquery");
    const Strings totals = iquery->take(iquery->fn<RwList*(const char*, const char*)>("Get_s_hz_reg")(project.id.c_str(), "1"));
    size_t checkedTotals = 0;
    for (size_t i = 0; i + 2 < totals.size(); i += 3) {
        long sum = 0;
        for (const std::string& level : stored[{totals[i], totals[i + 1]}])
            sum += levels.points.at(level);
        ++checkedTotals;
        if (std::atol(totals[i + 2].c_str()) != sum)
            fail("the total of judge " + totals[i] + " for object " + totals[i + 1] + " is " + totals[i + 2] +
                 ", its choices add up to " + std::to_string(sum));
    }
    if (checkedTotals != pairs)
        fail(std::to_string(checkedTotals) + " totals, " + std::to_string(pairs) + " expected");
    return ok;
}

int organiserMain(int judgeCount, int rounds, const std::string& kill, const std::string& restart)
{
    const Project project = setUp(judgeCount);
    std::vector<Judge> judges;
    std::vector<int> starts;
    for (const std::string& id : project.judges) {
        Judge judge;
        judge.id = id;
        int start = -1;
        judge.pid = spawnJudge(project, id, rounds, judge.output, start);
        starts.push_back(start);
        judges.push_back(std::move(judge));
    }
    // Every judge has loaded its library and read the template; all begin at once.
    const auto begin = std::chrono::steady_clock::now();
    for (int start : starts)
        close(start);
    long saves = 0, failures = 0;
    follow(judges, long(judgeCount) * 3 * rounds, kill, restart, saves, failures);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    bool finished = true;
    for (Judge& judge : judges) {
        int status = 0;
        waitpid(judge.pid, &status, 0);
        finished = finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const bool ok = finished && check(project, judges);
    std::printf("saves %ld failed %ld seconds %.3f per-second %.0f checked %s\n", saves, failures, seconds,
                double(saves) / seconds, ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 6 && args[0] == "--judge")
            return judgeMain(args[1], args[2], args[3], split(args[4], ','), std::atoi(args[5].c_str()));
        int judges = 30, rounds = 10;
        std::string kill, restart;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--judges" && i + 1 < args.size())
                judges = std::max(2, std::atoi(args[++i].c_str()));
            else if (args[i] == "--rounds" && i + 1 < args.size())
                rounds = std::max(1, std::atoi(args[++i].c_str()));
            else if (args[i] == "--outage" && i + 2 < args.size()) {
                kill = args[++i];
                restart = args[++i];
            } else {
                std::fprintf(stderr, "usage: %s [--judges N] [--rounds R] [--outage KILL RESTART]\n", argv[0]);
                return 2;
            }
        }
        return organiserMain(judges, rounds, kill, restart);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "judge load: %s\n", error.what());
        return 1;
    }
}
