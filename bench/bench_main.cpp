// The benchmark: builds organisations of a given size through the
// libraries' own exports, times each workload and, in the same run, the raw
// engine doing the same work, and prints the table.
//
//   rankwise-bench                 20,000 staff (and 40,000 for linearity)
//   rankwise-bench --staff 5000    another size
//   rankwise-bench --quick         a tiny smoke run; goals are not judged
//   rankwise-bench --server URL    every workload again on this PostgreSQL
//                                  server (the URL of a database from which
//                                  new databases can be made), judged
//                                  against the embedded driver
//   rankwise-bench --server-file F the same, the URL read from file F
//   rankwise-bench --only staff,web  only these groups of workloads (staff,
//                                  kpi, tpl, prj, sco, stats, backup, load,
//                                  web), while working on one of them
#include "backup_workloads.h"
#include "bench_support.h"
#include "kpi_workloads.h"
#include "load_workloads.h"
#include "prj_workloads.h"
#include "sco_workloads.h"
#include "stats_workloads.h"
#include "staff_workloads.h"
#include "tpl_workloads.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The groups asked for; none named means all.
std::set<std::string> g_only;

bool wanted(const char* group)
{
    return g_only.empty() || g_only.count(group) > 0;
}

// Every module's workloads, on whichever database the pass uses.
void runModuleWorkloads(const rwbench::Options& options, rwbench::Report& report)
{
    if (wanted("staff"))
        rwbench::runStaffWorkloads(options, report);
    if (wanted("kpi"))
        rwbench::runIndicatorWorkloads(options, report);
    if (wanted("tpl"))
        rwbench::runTemplateWorkloads(options, report);
    if (wanted("prj"))
        rwbench::runProjectWorkloads(options, report);
    if (wanted("sco"))
        rwbench::runScoringWorkloads(options, report);
    if (wanted("stats"))
        rwbench::runStatisticsWorkloads(options, report);
}

} // namespace

int main(int argc, char** argv)
{
    rwbench::Options options;
    std::string server;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--staff" && i + 1 < argc)
            options.staff = std::max(20, std::atoi(argv[++i]));
        else if (flag == "--quick")
            options.quick = true;
        else if (flag == "--server" && i + 1 < argc)
            server = argv[++i];
        else if (flag == "--server-file" && i + 1 < argc)
            std::getline(std::ifstream(argv[++i]), server);
        else if (flag == "--only" && i + 1 < argc) {
            std::istringstream groups(argv[++i]);
            for (std::string group; std::getline(groups, group, ',');)
                g_only.insert(group);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--staff N] [--quick] [--server URL | --server-file FILE] [--only GROUP,...]\n",
                         argv[0]);
            return 2;
        }
    }
    if (options.quick)
        options.staff = 200;

    rwbench::Report report;
    try {
        std::printf("Rankwise benchmark: %s staff\n", rwbench::withThousands(options.staff).c_str());
        std::fflush(stdout);
        runModuleWorkloads(options, report);
        // A server's backups are the server's own: no server pass.
        if (wanted("backup"))
            rwbench::runBackupWorkloads(options, report);
        if (!server.empty()) {
            std::printf("and on the server\n");
            std::fflush(stdout);
            rwbench::useServer(server);
            report.startServerPass();
            runModuleWorkloads(options, report);
            report.endServerPass();
        }
        if (wanted("load"))
            rwbench::runJudgeLoad(options, report);
        if (wanted("web"))
            rwbench::runWebLoad(options, report);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    const bool met = report.print(!options.quick);
    return options.quick || met ? 0 : 3;
}
