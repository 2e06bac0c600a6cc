// The room's load tool leaves other people's data alone.
#include "scoring_fixture.h"

#include <sys/wait.h>

#include <cstdio>

namespace {

// status stays -1 when the tool could not be started.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Runs the load tool through the shell with stderr merged into the output. It reads everything in
// 4 KB chunks until end of file, then takes the exit code from pclose. The arguments are pasted in
// unquoted, so they split on blanks.
ToolRun runTool(const std::string& arguments)
{
    ToolRun out;
    const std::string line = "'" + rwtest::appDirectory() + "/rankwise-web-load' " + arguments + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.output.append(buffer, n);
    out.status = WEXITSTATUS(pclose(pipe));
    return out;
}

using LoadTool = rwtest::ScoringServer;

// Usage mistakes exit 2 and --help exits 0. Even the well-formed run exits 2, because the database
// already holds the fixture's organisation. The next account id, read through Get_userid before
// and after, shows that no account was added.
TEST_F(LoadTool, AsksBeforeItSeedsAnywhere)
{
    const int nextAccount = emp.lib.fn<int()>("Get_userid")();
    const struct {
        const char* arguments;
        int status;
        const char* says;
    } cases[] = {
        {"--help", 0, "usage: rankwise-web-load"},
        {"--bogus", 2, "unknown option --bogus"},
        {"--judges", 2, "--judges wants a number"},
        {"--judges x", 2, "--judges wants a number"},
        // The test's own organisation is there already.
        {"--judges 3 --seconds 1 --idle 0 --slow 0 --paced 0", 2, "already holds an organisation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun r = runTool(c.arguments);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_EQ(emp.lib.fn<int()>("Get_userid")(), nextAccount) << "nobody was added";
}

} // namespace
