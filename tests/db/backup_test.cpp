// Copies of the embedded database: taken while another process writes, the
// checks a copy must pass before it may replace the database, and the
// rolling safety copies.
#include "db/backup.h"
#include "db/driver.h"
#include "fresh_database.h"
#include "python_tools.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

using namespace rwtest;

namespace {

std::int64_t departments(const std::string& file)
{
    auto db = rw::db::openDatabase(file);
    auto query = db->prepare("SELECT COUNT(*) FROM bumen");
    return query->step() ? query->integer(0) : -1;
}

TEST(Backup, ACopyTakenWhileAnotherProcessWritesIsWhole)
{
    RW_EMBEDDED_ONLY("a server keeps its own backups");
    FreshDatabase database;
    const std::string file = database.file();
    rw::db::openDatabase(file); // created with its tables before the writer starts
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(ready[0]);
        auto db = rw::db::openDatabase(file);
        for (int i = 0;; ++i) {
            db->begin();
            for (int k = 0; k < 20; ++k)
                db->prepare("INSERT INTO bumen (bmname, px) VALUES (?, ?)")->bindAll("部门" + std::to_string(i), i).execute();
            db->commit();
            if (i == 10 && write(ready[1], "x", 1) != 1)
                _exit(1);
        }
    }
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1) << "the writer has written";
    std::vector<std::string> copies;
    for (int n = 0; n < 3; ++n) {
        copies.push_back((database.directory() / ("copy" + std::to_string(n) + ".db")).string());
        rw::db::backupDatabase(file, copies.back());
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    std::int64_t previous = 0;
    for (const std::string& copy : copies) {
        EXPECT_EQ(rw::db::backupProblem(copy), "") << copy;
        const std::int64_t rows = departments(copy);
        EXPECT_EQ(rows % 20, 0) << "only whole transactions are in a copy";
        EXPECT_GE(rows, previous);
        previous = rows;
    }
    EXPECT_GE(previous, 11 * 20);
    EXPECT_THROW(rw::db::backupDatabase(file, copies.front()), rw::db::Error) << "an existing file is not overwritten";
}

TEST(Backup, OnlyAWholeRankwiseDatabaseMayReplaceTheDatabase)
{
    RW_EMBEDDED_ONLY("a server keeps its own backups");
    FreshDatabase database;
    rw::db::openDatabase(database.file())->execute("INSERT INTO bumen (bmname, px) VALUES ('部', 1)");
    const auto path = [&](const char* name) { return (database.directory() / name).string(); };
    rw::db::backupDatabase(database.file(), path("good.db"));
    EXPECT_EQ(rw::db::backupProblem(path("good.db")), "");

    ASSERT_EQ(python("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('create table t(x)'); c.commit()",
                     path("plain.db")),
              0);
    std::ofstream(path("garbage.db")) << std::string(8192, 'x');
    // A page in the middle overwritten, as a failing disk would.
    rw::db::backupDatabase(database.file(), path("damaged.db"));
    {
        std::fstream damaged(path("damaged.db"), std::ios::in | std::ios::out | std::ios::binary);
        damaged.seekp(4096 + 100);
        damaged << std::string(200, '\0');
    }
    // Written by a newer program.
    rw::db::backupDatabase(database.file(), path("newer.db"));
    rw::db::openDatabase(path("newer.db"))->execute("UPDATE rw_schema SET version = 999");
    for (const char* refused : {"plain.db", "garbage.db", "damaged.db", "newer.db", "missing.db"})
        EXPECT_NE(rw::db::backupProblem(path(refused)), "") << refused;
}

TEST(Backup, SafetyCopiesKeepTheLastTen)
{
    RW_EMBEDDED_ONLY("a server keeps its own backups");
    FreshDatabase database;
    rw::db::openDatabase(database.file());
    const std::string folder = (database.directory() / "safety").string();
    std::vector<std::string> made;
    for (int i = 0; i < 12; ++i) {
        rw::db::openDatabase(database.file())->execute("INSERT INTO bumen (bmname, px) VALUES ('部', " + std::to_string(i) + ")");
        made.push_back(rw::db::keepSafetyCopy(database.file(), folder, i % 2 ? "staff import" : "restore"));
    }
    const auto kept = rw::db::safetyCopies(folder);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front(), made[2]) << "the two oldest went";
    EXPECT_EQ(kept.back(), made[11]);
    EXPECT_EQ(departments(kept.back()), 12);
    EXPECT_NE(kept.back().find("staff-import"), std::string::npos);
}

} // namespace
