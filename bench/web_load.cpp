// rankwise-web-load: a room of judges scoring through the scoring server,
// on the database RANKWISE_DB names (a new one: it seeds the demo there).
//
//   rankwise-web-load [--judges N] [--seconds S] [--idle N] [--slow N] [--paced S] [--add-to-existing]
//
// It seeds N judges of one project of 20 posts, starts rankwise-web beside
// it and then, one after the other: every judge logs in at once; each saves
// back to back on his own kept-alive connection for S seconds; the same
// again while idle phones and slow networks hold connections open and new
// visitors open the page; every judge saves every 10 to 20 seconds for the
// paced time.  Afterwards every judge's last answered save is checked
// through the scoring library.  It prints one line of name=value figures
// (milliseconds unless the name says otherwise).
#include "web_room.h"

#include "abi/loaded_library.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

using rwbench::room::Timings;

const char* const kUsage =
    "usage: rankwise-web-load [--judges N] [--seconds S] [--idle N] [--slow N] [--paced S] [--add-to-existing]\n"
    "  --judges N        judges in the room (default 300)\n"
    "  --seconds S       how long each room saves back to back (default 10)\n"
    "  --idle N          idle connections held open in the crowded room (default 1500)\n"
    "  --slow N          connections that drip a header meanwhile (default 300)\n"
    "  --paced S         how long judges save every 10 to 20 seconds (default 60)\n"
    "  --add-to-existing seed into a database that already holds an organisation\n"
    "RANKWISE_DB names the database: a new one, into which the demo is seeded.\n";

std::string programDirectory()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

bool answers(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

// The server's peak resident memory so far, in megabytes.
double peakMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

std::optional<int> count(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 100'000)
        return std::nullopt;
    return static_cast<int>(value);
}

// Each saved choice as the library holds it now; answers how many differ.
long lostSaves(const rwbench::room::Results& results, const std::string& dir)
{
    rw::LoadedLibrary emp(dir + "/Sbin/emp.so"), sco(dir + "/Sbin/sco.so");
    long lost = 0;
    for (const auto& [account, objects] : results.lastSaved) {
        const auto record = emp.take(emp.fn<RwList*(const char*)>("Get_user_logid")(account.c_str()));
        const std::string judge = record.empty() ? std::string() : record[0];
        std::map<std::string, std::vector<std::string>> stored;
        const auto tasks = sco.take(sco.fn<RwList*(const char*)>("Get_sco_tasks")(judge.c_str()));
        for (size_t at = 0; at + 8 <= tasks.size(); at += 8)
            if (tasks[at + 2] == "1") {
                const auto choices = sco.take(sco.fn<RwList*(const char*, const char*, const char*)>(
                    "Get_pg_Lj_Bydata")(tasks[at].c_str(), judge.c_str(), "1"));
                for (size_t i = 0; i + 5 <= choices.size(); i += 5)
                    stored[choices[i]].push_back(choices[i + 3]);
            }
        for (const auto& [object, levels] : objects)
            lost += stored[object] != levels ? 1 : 0;
    }
    return lost;
}

void print(const char* name, const Timings& t)
{
    std::printf(" %s-count=%zu %s-failed=%ld %s-reconnected=%ld %s-p50=%.2f %s-p99=%.2f %s-max=%.2f", name, t.ms.size(),
                name, t.failed, name, t.reconnected, name, t.percentile(0.5), name, t.percentile(0.99), name,
                t.slowest());
}

} // namespace

int main(int argc, char** argv)
{
    rwbench::room::Shape shape;
    bool addToExisting = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (flag == "--add-to-existing") {
            addToExisting = true;
            continue;
        }
        const std::map<std::string, std::function<void(int)>> numbers{
            {"--judges", [&](int n) { shape.judges = std::max(1, n); }},
            {"--seconds", [&](int n) { shape.backToBack = std::chrono::seconds(n); }},
            {"--idle", [&](int n) { shape.idle = n; }},
            {"--slow", [&](int n) { shape.slow = n; }},
            {"--paced", [&](int n) { shape.paced = std::chrono::seconds(n); }},
        };
        const auto option = numbers.find(flag);
        const auto value = i + 1 < argc ? count(argv[i + 1]) : std::nullopt;
        if (option == numbers.end() || !value) {
            const std::string why = option == numbers.end() ? "unknown option " + flag : flag + " wants a number";
            std::fprintf(stderr, "rankwise-web-load: %s\n%s", why.c_str(), kUsage);
            return 2;
        }
        option->second(*value);
        ++i;
    }
    const std::string dir = programDirectory();
    {
        // Someone's organisation is never seeded into unless asked for.
        rw::LoadedLibrary emp(dir + "/Sbin/emp.so");
        const int next = emp.fn<int()>("Get_userid")();
        const auto departments = emp.take(emp.fn<RwList*()>("Get_bm_data")());
        if (!addToExisting && (next != 8001 || !departments.empty())) {
            std::fprintf(stderr, "rankwise-web-load: the database already holds an organisation; give it a new one "
                                 "(RANKWISE_DB), or --add-to-existing\n");
            return 2;
        }
    }
    const std::string seed = "'" + dir + "/rankwise-seed' -o 20 -j " + std::to_string(shape.judges) + " > /dev/null";
    if (std::system(seed.c_str()) != 0) {
        std::fprintf(stderr, "rankwise-web-load: the seed failed\n");
        return 1;
    }

    // Thousands of connections on this side too.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    shape.port = freePort();
    const pid_t server = fork();
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // the server ends with this program, however it ends
        const std::string program = dir + "/rankwise-web", listen = "127.0.0.1:" + std::to_string(shape.port);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execl(program.c_str(), program.c_str(), "--listen", listen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int attempt = 0; attempt < 500 && !answers(shape.port); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const auto results = rwbench::room::run(shape);

    const double peak = peakMegabytes(server);
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
    const long lost = lostSaves(results, dir);

    std::printf("judges=%d", shape.judges);
    print("login", results.logins);
    print("room", results.room);
    std::printf(" room-per-second=%.0f", static_cast<double>(results.room.ms.size()) / results.roomSeconds);
    print("crowded", results.crowded);
    std::printf(" crowded-per-second=%.0f idle-held=%d slow-held=%d slow-cut=%ld",
                static_cast<double>(results.crowded.ms.size()) / results.crowdedSeconds, results.idleHeld,
                results.slowHeld, results.slowCut);
    print("visitor", results.visitors);
    print("paced", results.paced);
    std::printf(" lost=%ld peak-mb=%.1f exit=%d\n", lost, peak, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
