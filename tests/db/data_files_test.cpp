// The rights of the program's files: private to the user, or shared with a
// site's group in its shared folder, whatever the umask; a database others
// could read is made private at start; a database the user cannot use is
// named, with its path, by the check every program makes first.
#include "db/backup.h"
#include "db/data_check.h"
#include "db/driver.h"
#include "fresh_database.h"
#include "library.h"
#include "permissions.h"
#include "python_tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace rwtest;

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct Layout {
    const char* what;
    mode_t umask;
    bool site; // a site's shared folder (2775), else the user's home (0755)
};

void PrintTo(const Layout& c, std::ostream* out) { *out << c.what; }

class CreatedModes : public ::testing::TestWithParam<Layout> {};

TEST_P(CreatedModes, FollowTheFolderNotTheUmask)
{
    RW_EMBEDDED_ONLY("files of the embedded database");
    const Layout& c = GetParam();
    FreshDatabase scratch;
    const std::string base = (scratch.directory() / "place").string();
    fs::create_directory(base);
    chmod(base.c_str(), c.site ? 02775 : 0755);
    const mode_t previous = umask(c.umask);
    // Installed: the user's data directory, or the site's.
    const std::string data = c.site ? base : base + "/.local/share/rankwise";
    const std::string file = data + "/database/Gw_db.db";
    const std::string chosen = (scratch.directory() / "chosen").string(); // a folder of the user's choice
    fs::create_directory(chosen);
    chmod(chosen.c_str(), 0755);
    std::string copy, backup, staged;
    const mode_t file_ = c.site ? 0660 : 0600, folder = c.site ? 02770 : 0700;
    {
        auto db = rw::db::openDatabase(file);
        db->execute("INSERT INTO bumen (bmname, px) VALUES ('部', 1)");
        // The journals live while the database is open.
        for (const char* journal : {"-wal", "-shm"})
            EXPECT_EQ(modeOf(file + journal), file_) << journal;
        copy = rw::db::keepSafetyCopy(file, data + "/database/safety", "staff-import");
        backup = chosen + "/Rankwise.db";
        rw::db::backupDatabase(file, backup);
        // A restore works on such a copy beside the database.
        staged = data + "/database/restoring.db";
        rw::db::backupDatabase(backup, staged);
    }
    umask(previous);

    std::vector<std::pair<std::string, mode_t>> expected = {{data + "/database", folder}, {file, file_},
                                                             {data + "/database/safety", folder}, {copy, file_},
                                                             {staged, file_}, {backup, 0600}};
    if (!c.site)
        for (const char* made : {"/.local", "/.local/share", "/.local/share/rankwise"})
            expected.push_back({base + made, 0700});
    for (const auto& [path, mode] : expected)
        EXPECT_EQ(modeOf(path), mode) << path;

    // Into the site's folder, a backup stays with the site's group.
    if (c.site) {
        rw::db::backupDatabase(file, base + "/backup.db");
        EXPECT_EQ(modeOf(base + "/backup.db"), 0660u);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CreatedModes,
                         ::testing::Values(Layout{"user, umask 077", 077, false}, Layout{"user, umask 000", 0, false},
                                           Layout{"site, umask 077", 077, true}, Layout{"site, umask 000", 0, true}),
                         [](const ::testing::TestParamInfo<Layout>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST(DataCheck, MakesPrivateWhatOthersCouldRead)
{
    RW_EMBEDDED_ONLY("files of the embedded database");
    FreshDatabase scratch;
    for (const bool site : {false, true}) {
        SCOPED_TRACE(site ? "site" : "user");
        const std::string base = (scratch.directory() / (site ? "site" : "user")).string();
        fs::create_directory(base);
        chmod(base.c_str(), site ? 02775 : 0755);
        const std::string folder = base + "/database", file = folder + "/Gw_db.db";
        rw::db::openDatabase(file)->execute("INSERT INTO bumen (bmname, px) VALUES ('部', 1)");
        const std::string copy = rw::db::keepSafetyCopy(file, folder + "/safety", "restore");
        // As an earlier version, or a careless hand, left them.
        for (const std::string& path : {file, copy})
            chmod(path.c_str(), site ? 0664 : 0644);
        chmod(folder.c_str(), site ? 0775 : 0755);

        const rw::db::DataCheck check = rw::db::checkDataFiles(file);
        EXPECT_TRUE(check.problem.empty()) << check.problem;
        EXPECT_EQ(check.tightened, (std::vector<std::string>{folder, file, copy}));
        EXPECT_NE(check.notice().find(file), std::string::npos);
        EXPECT_EQ(modeOf(file), site ? 0660u : 0600u);
        EXPECT_EQ(modeOf(copy), site ? 0660u : 0600u);
        EXPECT_EQ(modeOf(folder), site ? 0770u : 0700u) << "rights are only taken away";
        EXPECT_TRUE(rw::db::checkDataFiles(file).tightened.empty()) << "said once";
    }
}

TEST(DataCheck, LeavesAloneWhatIsNotTheUsers)
{
    RW_EMBEDDED_ONLY("files of the embedded database");
    FreshDatabase scratch;
    const std::string folder = (scratch.directory() / "database").string(), file = folder + "/Gw_db.db";
    rw::db::openDatabase(file);
    chmod(file.c_str(), 0644);
    // Another user's file (only root can make one here).
    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 1, getegid()), 0);
        EXPECT_TRUE(rw::db::checkDataFiles(file).tightened.empty());
        EXPECT_EQ(modeOf(file), 0644u);
    }
    // A folder the user named for a file of his own is his business too.
    const std::string own = (scratch.directory() / "mine.db").string();
    chmod(scratch.directory().c_str(), 0755);
    rw::db::openDatabase(own);
    EXPECT_TRUE(rw::db::checkDataFiles(own).tightened.empty());
    EXPECT_EQ(modeOf(scratch.directory().string()), 0755u);
}

// What the user may not do, and where: the check names that path.
struct Refusal {
    const char* what;
    const char* lock;     // the path, under the scratch folder, whose rights are taken
    mode_t mode;          // its rights then
    const char* location; // the database, under the scratch folder
    const char* named;    // the path the problem names
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.what; }

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, IsNamedWithItsPath)
{
    RW_EMBEDDED_ONLY("files of the embedded database");
    const Refusal& c = GetParam();
    FreshDatabase scratch;
    const fs::path root = scratch.directory();
    {
        rw::db::openDatabase((root / "site/database/Gw_db.db").string());
        rw::db::keepSafetyCopy((root / "site/database/Gw_db.db").string(), (root / "site/database/safety").string(),
                               "restore");
    }
    const std::string locked = (root / c.lock).string();
    const mode_t before = modeOf(locked);
    chmod(locked.c_str(), c.mode);
    std::string problem;
    {
        const WithoutPermissionOverride asAUser;
        problem = rw::db::checkDataFiles((root / c.location).string()).problem;
    }
    chmod(locked.c_str(), before);
    EXPECT_EQ(problem, "无法使用数据库文件：" + (root / c.named).string() + "（没有读写权限）");
}

const Refusal kRefusals[] = {
    {"the database folder cannot be written", "site/database", 0500, "site/database/Gw_db.db", "site/database"},
    {"the database folder cannot be read", "site/database", 0300, "site/database/Gw_db.db", "site/database"},
    {"the file cannot be written", "site/database/Gw_db.db", 0400, "site/database/Gw_db.db", "site/database/Gw_db.db"},
    {"the file cannot be read", "site/database/Gw_db.db", 0200, "site/database/Gw_db.db", "site/database/Gw_db.db"},
    {"the safety copies cannot be written", "site/database/safety", 0500, "site/database/Gw_db.db",
     "site/database/safety"},
    {"a new database's folder cannot be made", "site", 0500, "site/other/database/Gw_db.db", "site"},
};

INSTANTIATE_TEST_SUITE_P(Places, Refused, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST(DataCheck, AServerHasNoFilesToCheck)
{
    const rw::db::DataCheck check = rw::db::checkDataFiles("postgresql://hr@nowhere/rankwise");
    EXPECT_TRUE(check.problem.empty());
    EXPECT_TRUE(check.tightened.empty());
}

// The seed tool and the copy tool name the place and end with a failure.
TEST(DataCheck, TheToolsNameTheProblemAndFail)
{
    RW_EMBEDDED_ONLY("files of the embedded database");
    FreshDatabase scratch;
    const std::string locked = (scratch.directory() / "locked").string();
    fs::create_directory(locked);
    chmod(locked.c_str(), 0500);
    const std::string named = "无法使用数据库文件：" + locked + "（没有读写权限）";
    const std::string app = appDirectory();
    struct Tool {
        std::string command, prefix;
    } tools[] = {
        {"env RANKWISE_DB=" + locked + "/database/Gw_db.db " + app + "/rankwise-seed -d 1 -p 1 -s 1 -o 0",
         "rankwise-seed: "},
        {app + "/rankwise-dbcopy postgresql://nobody@127.0.0.1:1/none " + locked + "/copy.db",
         "rankwise-dbcopy: nothing was copied: "},
        {app + "/rankwise-dbcopy " + locked + "/database/Gw_db.db postgresql://nobody@127.0.0.1:1/none",
         "rankwise-dbcopy: nothing was copied: "},
    };
    for (const Tool& tool : tools) {
        const CommandOutput out = runCommand(withoutPermissionOverride(tool.command) + " 2>&1");
        EXPECT_EQ(out.exitCode, 1) << tool.command << "\n" << out.text;
        EXPECT_EQ(out.text, tool.prefix + named + "\n") << tool.command;
    }
    chmod(locked.c_str(), 0700);
}

} // namespace
