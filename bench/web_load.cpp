// rankwise-web-load: judges scoring through the scoring server over HTTP
// (keep-alive), on the database RANKWISE_DB names.  It seeds the demo with
// that many judges of one project, starts rankwise-web beside it, lets the
// judges log in, load their sheet and save every object, then checks every
// saved choice through the scoring library and prints one line:
//   saves N failed F lost L seconds S per-second R p50-ms A p99-ms B peak-mb M
#include "abi/list_arg.h"
#include "abi/loaded_library.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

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

struct Saved {
    std::string judge, object;
    std::vector<std::string> levels;
};

} // namespace

int main(int argc, char** argv)
{
    int judges = 300, connections = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--judges")
            judges = std::atoi(argv[i + 1]);
        else if (flag == "--connections")
            connections = std::atoi(argv[i + 1]);
    }
    const std::string dir = programDirectory();
    // The demo organisation: judges of one project of 20 posts.
    const std::string seed = "'" + dir + "/rankwise-seed' -o 20 -j " + std::to_string(judges) + " > /dev/null";
    if (std::system(seed.c_str()) != 0) {
        std::fprintf(stderr, "the seed failed\n");
        return 1;
    }

    const int port = freePort();
    const pid_t server = fork();
    if (server == 0) {
        const std::string program = dir + "/rankwise-web", listen = "127.0.0.1:" + std::to_string(port);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execl(program.c_str(), program.c_str(), "--listen", listen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    {
        httplib::Client probe("127.0.0.1", port);
        int attempt = 0;
        while (!probe.Get("/api/address") && ++attempt < 500)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::atomic<int> next{0};
    std::atomic<long> failed{0};
    std::mutex mutex;
    std::vector<double> latencies;
    std::vector<Saved> saved;
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int c = 0; c < connections; ++c) {
        workers.emplace_back([&, c] {
            std::mt19937 random(static_cast<unsigned>(c + 1));
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            for (int j = next++; j < judges; j = next++) {
                const std::string account = std::to_string(8001 + j);
                auto login = client.Post("/api/login", json{{"account", account}, {"password", "1"}}.dump(),
                                         "application/json");
                if (!login || login->status != 200) {
                    std::fprintf(stderr, "login of %s: %d %s\n", account.c_str(), login ? login->status : -1,
                                 login ? "" : httplib::to_string(login.error()).c_str());
                    ++failed;
                    continue;
                }
                const std::string setCookie = login->get_header_value("Set-Cookie");
                const httplib::Headers session{{"Cookie", setCookie.substr(0, setCookie.find(';'))},
                                               {"X-CSRF-Token", json::parse(login->body)["csrf"]}};
                auto tasks = client.Get("/api/tasks", session);
                if (!tasks || tasks->status != 200) {
                    ++failed;
                    continue;
                }
                std::string project;
                for (const json& task : json::parse(tasks->body))
                    if (task["kind"] == "1")
                        project = task["project"];
                auto sheetReply = client.Get(("/api/projects/" + project + "/sheet").c_str(), session);
                if (!sheetReply || sheetReply->status != 200) {
                    ++failed;
                    continue;
                }
                const json sheet = json::parse(sheetReply->body);
                for (const json& object : sheet["objects"]) {
                    std::vector<std::string> levels;
                    for (const json& element : sheet["elements"])
                        levels.push_back(element["levels"][random() % element["levels"].size()]["id"]);
                    const std::string path =
                        "/api/projects/" + project + "/objects/" + object["id"].get<std::string>() + "/choices";
                    const auto before = Clock::now();
                    auto reply = client.Put(path.c_str(), session,
                                            json{{"revision", sheet["revision"]}, {"levels", levels}}.dump(),
                                            "application/json");
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
                    std::lock_guard<std::mutex> guard(mutex);
                    latencies.push_back(ms);
                    if (!reply || reply->status != 200) {
                        std::fprintf(stderr, "save of %s: %d %s\n", account.c_str(), reply ? reply->status : -1,
                                     reply ? reply->body.c_str() : httplib::to_string(reply.error()).c_str());
                        ++failed;
                    }
                    else
                        saved.push_back({account, object["id"], levels});
                }
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double peak = peakMegabytes(server);
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);

    // Every save is what the library holds now.
    long lost = 0;
    rw::LoadedLibrary emp(dir + "/Sbin/emp.so"), sco(dir + "/Sbin/sco.so");
    std::map<std::string, std::string> idOf;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> stored;
    for (const Saved& s : saved) {
        if (!idOf.count(s.judge)) {
            idOf[s.judge] = emp.take(emp.fn<RwList*(const char*)>("Get_user_logid")(s.judge.c_str())).at(0);
            const auto tasks = sco.take(sco.fn<RwList*(const char*)>("Get_sco_tasks")(idOf[s.judge].c_str()));
            for (size_t at = 0; at + 8 <= tasks.size(); at += 8)
                if (tasks[at + 2] == "1") {
                    const auto choices = sco.take(sco.fn<RwList*(const char*, const char*, const char*)>(
                        "Get_pg_Lj_Bydata")(tasks[at].c_str(), idOf[s.judge].c_str(), "1"));
                    for (size_t i = 0; i + 5 <= choices.size(); i += 5)
                        stored[s.judge][choices[i]].push_back(choices[i + 3]);
                }
        }
        if (stored[s.judge][s.object] != s.levels)
            ++lost;
    }
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, size_t(p * latencies.size()))];
    };
    std::printf("saves %zu failed %ld lost %ld seconds %.3f per-second %.0f p50-ms %.2f p99-ms %.2f peak-mb %.1f "
                "exit %d\n",
                saved.size(), failed.load(), lost, seconds, saved.size() / seconds, percentile(0.5),
                percentile(0.99), peak, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
