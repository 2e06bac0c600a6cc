// Where the program keeps its database: beside a program in a build tree or
// a writable directory, in the user's or the site's data directory when
// installed; a server's URL where the data would be, or beside the program.
#include "db/location.h"
#include "fresh_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

void write(const std::string& file, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << text;
}

TEST(DatabaseLocation, FollowsTheInstallationTheSiteTheServerFileAndTheVariable)
{
    struct Case {
        const char* what;
        bool installed;
        const char* site; // the site configuration's line, "" for none
        const char* serverFileIn; // "", "program", "user", "site"
        const char* expected;     // relative to the scratch directory, or a URL
    } cases[] = {
        {"build tree", false, "", "", "program/database/Gw_db.db"},
        {"build tree, site ignored", false, "ROOT/site", "", "program/database/Gw_db.db"},
        {"build tree with a server", false, "", "program", "postgresql://hr@program/db"},
        {"installed", true, "", "", "home/rankwise/database/Gw_db.db"},
        {"installed with a site directory", true, "ROOT/site", "", "site/database/Gw_db.db"},
        {"installed, a relative site directory is no site", true, "site", "", "home/rankwise/database/Gw_db.db"},
        {"installed, server in the user's data", true, "", "user", "postgresql://hr@user/db"},
        {"installed, server in the site's data", true, "ROOT/site", "site", "postgresql://hr@site/db"},
        {"installed, server beside the program", true, "", "program", "postgresql://hr@program/db"},
        {"installed, the site's data is the user's", true, "ROOT/site", "user", "site/database/Gw_db.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rwtest::FreshDatabase scratch;
        unsetenv("RANKWISE_DB");
        const std::string root = scratch.directory().string() + "/";
        std::filesystem::create_directories(root + "program");
        if (c.installed)
            write(root + "program/installed", "");
        rw::db::DataPlaces places{root + "program", root + "etc/data-dir", root + "home"};
        if (*c.site) {
            std::string line = c.site;
            if (line.rfind("ROOT/", 0) == 0)
                line = root + line.substr(5);
            write(places.siteConfig, "\n  " + line + "  \n");
        }
        const std::string in = c.serverFileIn;
        const std::string dir = in == "user" ? "home/rankwise" : in;
        if (!in.empty())
            write(root + dir + "/database/server.url", "\n postgresql://hr@" + in + "/db \r\n");
        const std::string expected = c.expected;
        const std::string location = rw::db::databaseLocationFor(places);
        EXPECT_EQ(location, expected.rfind("postgresql:", 0) == 0 ? expected : root + expected);
    }
}

TEST(DatabaseLocation, TheVariableComesFirst)
{
    rwtest::FreshDatabase scratch;
    const std::string program = scratch.directory().string() + "/";
    write(program + "database/server.url", "postgresql://hr@db/site");
    setenv("RANKWISE_DB", "/elsewhere/Gw_db.db", 1);
    EXPECT_EQ(rw::db::databaseLocationFor(program), "/elsewhere/Gw_db.db");
    unsetenv("RANKWISE_DB");
    EXPECT_EQ(rw::db::databaseLocationFor(program), "postgresql://hr@db/site");
}

TEST(DatabaseLocation, SafetyCopiesLiveBesideTheDatabase)
{
    EXPECT_EQ(rw::db::safetyFolderFor("/home/hr/.local/share/rankwise/database/Gw_db.db"),
              "/home/hr/.local/share/rankwise/database/safety");
}

} // namespace
