// The administrator's backups through the staff library's exports: a copy
// written while the program runs, a backup put back (after the checks, with
// the replaced data kept), the safety copy before an import, and what a
// server database answers instead.
#include "db/backup.h"
#include "db/driver.h"
#include "db/schema.h"
#include "emp_api.h"
#include "kpi_api.h"
#include "fresh_database.h"
#include "python_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace rwtest;

namespace {

namespace fs = std::filesystem;

// path joins a name onto the test's own database directory, where the backups, the safety folder
// and the damaged files are placed.
class DatabaseCopies : public FreshDatabaseTest {
protected:
    EmpApi emp;

    std::string path(const std::string& name) const { return (database.directory() / name).string(); }
    Strings departmentNames() const { return emp.departmentNames(); }
};

TEST_F(DatabaseCopies, ABackupGoesToTheChosenFolderNamedWithTheDateAndTime)
{
    RW_EMBEDDED_ONLY("a server keeps its own backups");
    ASSERT_EQ(emp.addPost("生产部", "主任", "管理类", ""), 1);
    // For a file, databasePlace answers "1", the database file and the safety folder next to it.
    const Strings place = emp.databasePlace();
    ASSERT_EQ(place.size(), 3u);
    EXPECT_EQ(place[0], "1");
    EXPECT_EQ(place[1], database.file());
    EXPECT_EQ(place[2], path("safety"));

    fs::create_directories(path("备份"));
    // backupInto answers one string, the written file's path, or an empty list when the folder
    // does not exist.
    const Strings first = emp.backupInto(path("备份"));
    const Strings second = emp.backupInto(path("备份"));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Two backups in the same second must get distinct names.
    EXPECT_NE(first[0], second[0]) << "a second backup in the same second does not overwrite the first";
    const std::string name = fs::path(first[0]).filename().string();
    // The name must match the length of "Rankwise-YYYYMMDD-HHMMSS.db" and start with
    // "Rankwise-20".
    EXPECT_TRUE(name.size() == std::string("Rankwise-20261212-183005.db").size() && name.rfind("Rankwise-20", 0) == 0)
        << name;
    // backupProblem answers a single empty string for a file it accepts.
    EXPECT_EQ(emp.backupProblem(first[0]), Strings{""});
    EXPECT_EQ(emp.backupInto(path("no such folder")), Strings{});
}

TEST_F(DatabaseCopies, ARestorePutsTheBackupBackAndKeepsTheReplacedData)
{
    RW_EMBEDDED_ONLY("a server keeps its own backups");
    ASSERT_EQ(emp.addPost("生产部", "主任", "管理类", ""), 1);
    // at(0) throws if no backup was written, which ends the test there.
    const std::string backup = emp.backupInto(database.directory().string()).at(0);
    ASSERT_EQ(emp.addPost("质检部", "质检员", "技能类", ""), 1);
    ASSERT_EQ(departmentNames(), (Strings{"生产部", "质检部"}));
    // Another library's connection, open across the restore.
    KpiApi kpi;
    KpiApi::Level level;
    level.dimension = "知识";
    level.element = "专业";
    level.level = "1";
    ASSERT_EQ(kpi.add(level), 1);
    ASSERT_FALSE(kpi.list("1").empty());

    // A successful restore answers "1" and the path of the safety copy that keeps the replaced
    // data.
    const Strings restored = emp.restoreFrom(backup);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0], "1");
    EXPECT_EQ(departmentNames(), Strings{"生产部"}) << "the library's open connection reads the restored data";
    EXPECT_TRUE(kpi.list("1").empty()) << "so does every other library's";
    EXPECT_EQ(emp.addPost("销售部", "经理", "管理类", ""), 1) << "and writes on it";

    // The safety copy lies in the safety folder, passes the same checks as a backup, and still
    // holds both departments from before the restore.
    EXPECT_EQ(fs::path(restored[1]).parent_path(), fs::path(path("safety")));
    EXPECT_EQ(rw::db::backupProblem(restored[1]), "");
    auto kept = rw::db::openDatabase(restored[1]);
    auto count = kept->prepare("SELECT COUNT(*) FROM bumen");
    ASSERT_TRUE(count->step());
    EXPECT_EQ(count->integer(0), 2) << "the replaced data is kept";
    EXPECT_EQ(rw::db::safetyCopies(path("safety")), Strings{restored[1]});
    // The test takes the absence of a -wal file beside the backup as proof that it was only read.
    EXPECT_FALSE(fs::exists(backup + "-wal")) << "the chosen backup was only read";
}

TEST_F(DatabaseCopies, ARestoreRefusesWhatIsNoWholeRankwiseDatabaseAndChangesNothing)
{
    RW_EMBEDDED_ONLY("a server keeps its own backups");
    ASSERT_EQ(emp.addPost("生产部", "主任", "管理类", ""), 1);
    ASSERT_EQ(python("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('create table t(x)'); c.commit()",
                     path("plain.db")),
              0);
    // An 8192-byte file of 'x' characters serves as a non-database case, next to a plain SQLite
    // file with an unrelated table.
    std::ofstream(path("garbage.db")) << std::string(8192, 'x');
    const std::string damaged = emp.backupInto(database.directory().string()).at(0);
    {
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        // Writes 200 zero bytes starting at offset 4196 of a fresh backup, past its first 4096
        // bytes, so the file is expected to be reported as damaged.
        file.seekp(4096 + 100);
        file << std::string(200, '\0');
    }
    // The reasons expected are, in order: not this program's database, file damaged, not a file,
    // and this is the database in use.
    struct Case {
        std::string file;
        std::string reason;
    } cases[] = {
        {path("plain.db"), "不是本程序的数据库"},
        {path("garbage.db"), "不是本程序的数据库"},
        {damaged, "文件已损坏"},
        {path("missing.db"), "不是文件"},
        {database.directory().string(), "不是文件"},
        {database.file(), "这就是正在使用的数据库"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // For the live database file only restoreFrom is checked. Every refusal answers "0" with
        // the same reason that backupProblem gives.
        if (c.file != database.file()) {
            EXPECT_EQ(emp.backupProblem(c.file), Strings{c.reason});
        }
        EXPECT_EQ(emp.restoreFrom(c.file), (Strings{"0", c.reason}));
    }
    EXPECT_EQ(departmentNames(), Strings{"生产部"});
    // Since nothing was replaced, no safety copy was made.
    EXPECT_TRUE(rw::db::safetyCopies(path("safety")).empty()) << "nothing was replaced, nothing kept";
}

TEST_F(DatabaseCopies, ARestoreThatFailsOnTheWayLeavesTheDatabaseAndNoScratchFiles)
{
    RW_EMBEDDED_ONLY("a server keeps its own backups");
    ASSERT_EQ(emp.addPost("生产部", "主任", "管理类", ""), 1);
    const std::string backup = emp.backupInto(database.directory().string()).at(0);
    ASSERT_EQ(emp.addPost("质检部", "质检员", "技能类", ""), 1);
    // No safety copy can be made: a file stands where its folder would be.
    std::ofstream(path("safety")) << "in the way";
    EXPECT_EQ(emp.restoreFrom(backup), (Strings{"0", "无法写入数据库"}));
    EXPECT_EQ(departmentNames(), (Strings{"生产部", "质检部"}));
    for (const auto& entry : fs::directory_iterator(database.directory()))
        EXPECT_EQ(entry.path().filename().string().rfind("restoring-", 0), std::string::npos) << entry.path();
}

TEST_F(DatabaseCopies, ABackupOfAnEarlierVersionGainsTheTablesAddedSince)
{
    RW_EMBEDDED_ONLY("a server keeps its own backups");
    ASSERT_EQ(emp.addPost("生产部", "主任", "管理类", ""), 1);
    const std::string backup = emp.backupInto(database.directory().string()).at(0);
    {
        // Makes the backup look like an older file: the newer tables are dropped and rw_schema is
        // set to version 3.
        auto older = rw::db::openDatabase(backup);
        // As the program kept it before templates and projects came.
        for (const char* table : {"tpl", "tpl_ys", "tpl_item", "prj", "prj_obj", "prj_judge", "sco", "rw_admin",
                                  "rw_login_guard"})
            older->execute(std::string("DROP TABLE ") + table);
        older->prepare("UPDATE rw_schema SET version = ?")->bind(1, std::int64_t(3)).execute();
    }
    // Such a file is still accepted. The restore upgrades it to the current version, recreating
    // the project and template tables with the columns the joins below use, and restoring the
    // initial administrator.
    ASSERT_EQ(emp.backupProblem(backup), Strings{""});
    ASSERT_EQ(emp.restoreFrom(backup).at(0), "1");
    auto db = rw::db::openDatabase(database.file());
    EXPECT_EQ(rw::db::schemaVersion(*db), rw::db::currentSchemaVersion());
    EXPECT_NO_THROW(db->execute("SELECT COUNT(*) FROM sco JOIN prj ON prj.id = sco.prjid"));
    EXPECT_NO_THROW(db->execute("SELECT COUNT(*) FROM tpl JOIN prj ON prj.tplid = tpl.id WHERE tpl.rev = prj.rev"));
    EXPECT_EQ(emp.checkLogin("qm470", "qm470"), 1) << "an earlier version's file gains the initial administrator";
    EXPECT_EQ(departmentNames(), Strings{"生产部"});
}

TEST_F(DatabaseCopies, ImportingStaffKeepsASafetyCopyFirst)
{
    ASSERT_EQ(emp.addPost("生产部", "主任", "管理类", ""), 1);
    writeXlsWithXlwt(path("posts.xls"), {{"岗位设置"}, {"部门", "岗位", "类别", "职责描述"}, {"质检部", "质检员", "技能类", ""}});
    // Calls the import export directly with no progress and no grid, and answers 1 when the posts
    // sheet is loaded.
    ASSERT_EQ(emp.lib.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_emp_gw_Excel")(
                  nullptr, nullptr, path("posts.xls").c_str(), "1"),
              1);
    const auto copies = rw::db::safetyCopies(path("safety"));
    // A server makes no safety copy. A file gets exactly one, named with "staff-import", that
    // holds the single department from before the import.
    if (onServer()) {
        EXPECT_TRUE(copies.empty());
        return;
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0].find("staff-import"), std::string::npos);
    auto copy = rw::db::openDatabase(copies[0]);
    auto count = copy->prepare("SELECT COUNT(*) FROM bumen");
    ASSERT_TRUE(count->step());
    EXPECT_EQ(count->integer(0), 1) << "the copy holds the data before the import";
}

TEST_F(DatabaseCopies, AServerDatabaseHasNoBackupsOfTheProgram)
{
    if (!onServer())
        GTEST_SKIP() << "runs against a server";
    const Strings place = emp.databasePlace();
    ASSERT_EQ(place.size(), 3u);
    // On a server the place kind is "2", and the location shown must not include the ":pw@"
    // password part.
    EXPECT_EQ(place[0], "2");
    EXPECT_EQ(place[1].find(":pw@"), std::string::npos);
    EXPECT_EQ(emp.backupInto(database.directory().string()), Strings{});
    // A restore on a server is refused with the reason that the data is kept on the database
    // server.
    EXPECT_EQ(emp.restoreFrom(path("any.db")), (Strings{"0", "数据保存在数据库服务器上"}));
}

} // namespace
