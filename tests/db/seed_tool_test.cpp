// The demo seeding tool: its options, and evaluations of the size asked for
// on the demo organisation.
#include "fresh_database.h"
#include "library.h"
#include "prj_api.h"
#include "python_tools.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace rwtest;

namespace {

// Builds a shell command: the tool's path is wrapped in single quotes so an app directory
// containing spaces stays one word, while the arguments follow unquoted so the shell splits them
// into separate options.
std::string seed(const std::string& arguments)
{
    return "'" + appDirectory() + "/rankwise-seed' " + arguments;
}

TEST(SeedTool, HelpPrintsTheUsageAndTouchesNothing)
{
    FreshDatabase database;
    // Each way of asking for help, including one placed after a valid option, must exit 0 and
    // start its output with the usage line. Standard error is discarded, so the usage has to reach
    // standard output.
    for (const char* help : {"--help", "-h", "-o 3 --help"}) {
        const CommandOutput out = runCommand(seed(help) + " 2>/dev/null");
        EXPECT_EQ(out.exitCode, 0) << help;
        EXPECT_EQ(out.text.rfind("usage: rankwise-seed", 0), 0u) << help << ": " << out.text;
    }
    // On a server there is no database file to look for, so the "touched nothing" check only
    // applies to an embedded file.
    if (!onServer()) {
        EXPECT_FALSE(std::filesystem::exists(database.file()));
    }
}

TEST(SeedTool, AnOptionItDoesNotKnowIsRefusedBeforeAnyDatabaseIsTouched)
{
    FreshDatabase database;
    // The cases cover an unknown long option, an unknown short option, a missing value, a
    // non-number, a negative number, trailing junk after digits, a stray word, and a missing value
    // after a valid option. Each must exit 2. Standard error is merged into the output so the
    // usage line is found on either stream.
    for (const char* wrong : {"--bogus", "-x 1", "-o", "-o x", "-o -1", "-o 12abc", "extra", "-j 3 -o"}) {
        const CommandOutput out = runCommand(seed(wrong) + " 2>&1");
        EXPECT_EQ(out.exitCode, 2) << wrong;
        EXPECT_EQ(out.text.rfind("usage: rankwise-seed", 0), 0u) << wrong << ": " << out.text;
    }
    if (!onServer()) {
        EXPECT_FALSE(std::filesystem::exists(database.file())) << "no database was made";
    }
}

TEST(SeedTool, TheOrganisationGrowsToHoldTheObjectsAskedFor)
{
    FreshDatabase database;
    // The demo organisation has 12 posts and 24 employees.
    const CommandOutput out = runCommand(seed("-o 30 -j 3") + " 2>&1");
    ASSERT_EQ(out.exitCode, 0) << out.text;
    PrjApi prj;
    // With -o 30 -j 3, each of the two project kinds must hold 3 projects, 30 × 3 = 90 objects and
    // 30 × 3 × 5 = 450 judge rows.
    for (const char* kind : {"1", "2"}) {
        const PrjApi::Strings projects = prj.projects("", kind);
        ASSERT_EQ(projects.size(), 3u) << kind;
        EXPECT_EQ(prj.objects(kind).size(), 30u * 3) << kind << ": 30 objects";
        EXPECT_EQ(prj.judges(kind).size(), 30u * 3 * 5) << kind << ": 3 judges each";
    }
}

} // namespace
