// A database of the version before revisions, brought up to date: every
// sound record stays, projects and templates start at revision 0, and what
// earlier versions let go astray (projects' rows of deleted posts and
// staff, choices with no judge behind them or on another template's level)
// is gone.
#include "db/driver.h"
#include "db/postgres_driver.h"
#include "db/schema.h"
#include "db/sqlcipher_driver.h"
#include "fresh_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rwtest;

namespace {

std::unique_ptr<rw::db::Connection> openWithoutUpgrade(const std::string& location)
{
    return onServer() ? rw::db::openPostgres(location) : rw::db::openSqlcipher(location, rw::db::kDatabaseKey);
}

// The rows of a query of two columns, each as "first,second".
std::vector<std::string> rows(rw::db::Connection& db, const std::string& sql)
{
    std::vector<std::string> out;
    auto query = db.prepare(sql);
    while (query->step())
        out.push_back(query->text(0) + "," + query->text(1));
    return out;
}

TEST(SchemaUpgrade, KeepsTheSoundRecordsAndDropsWhatWentAstray)
{
    FreshDatabase database;
    {
        auto db = openWithoutUpgrade(database.file());
        rw::db::ensureSchema(*db, 5);
        ASSERT_EQ(rw::db::schemaVersion(*db), 5);
        for (const char* sql : {
                 // Posts 1 and 2 (2 deleted since); employees 1 and 2 (2
                 // deleted since), 3.
                 "INSERT INTO gangwei (id, bmid, lbid, gwname, px) VALUES (1, 1, 1, '出纳', 1)",
                 "INSERT INTO yuangong (id, bmid, gwid, empname, userid, px) VALUES (1, 1, 1, '甲', 8001, 1)",
                 "INSERT INTO yuangong (id, bmid, gwid, empname, userid, px) VALUES (3, 1, 1, '丙', 8003, 3)",
                 // Template 1 (element 1, levels 1 and 2), template 2 (element
                 // 2, level 3).
                 "INSERT INTO tpl (id, bs, tplname) VALUES (1, 1, '模板'), (2, 1, '另一模板')",
                 "INSERT INTO tpl_ys (id, tplid, px, wdname, ysname, qz) VALUES (1, 1, 1, '维', '要素', 1000),"
                 " (2, 2, 1, '维', '要素', 1000)",
                 "INSERT INTO tpl_item (id, tplid, ysid, px, jb, dy, dz) VALUES (1, 1, 1, 1, 1, '低', 1),"
                 " (2, 1, 1, 2, 2, '高', 2), (3, 2, 2, 1, 1, '低', 1)",
                 // Project 1 on template 1 evaluates posts 1 and 2; judges of
                 // post 1: employees 1, 2 (deleted) and 3; of post 2: 1.
                 "INSERT INTO prj (id, bs, prjname, tplid) VALUES (1, 1, '项目', 1)",
                 "INSERT INTO prj_obj (id, prjid, objid, px) VALUES (1, 1, 1, 1), (2, 1, 2, 2)",
                 "INSERT INTO prj_judge (id, prjid, objid, empid, qz, px) VALUES (1, 1, 1, 1, 50, 1),"
                 " (2, 1, 1, 2, 30, 2), (3, 1, 1, 3, 20, 3), (4, 1, 2, 1, 100, 1)",
                 // Choices: sound ones of 1 and 3 on post 1; of the deleted
                 // employee 2; on deleted post 2; of employee 3 on a level of
                 // template 2; and of a judge who left post 1 long ago (4),
                 // and of a project deleted long ago (9).
                 "INSERT INTO sco (id, prjid, empid, objid, ysid, itemid) VALUES (1, 1, 1, 1, 1, 2),"
                 " (2, 1, 3, 1, 1, 1), (3, 1, 2, 1, 1, 1), (4, 1, 1, 2, 1, 1), (5, 1, 3, 1, 2, 3),"
                 " (6, 1, 4, 1, 1, 1), (7, 9, 1, 1, 1, 1)",
             })
            db->execute(sql);
    }

    auto db = rw::db::openDatabase(database.file());
    EXPECT_EQ(rw::db::schemaVersion(*db), rw::db::currentSchemaVersion());
    EXPECT_EQ(rows(*db, "SELECT id, rev FROM prj"), std::vector<std::string>{"1,0"});
    EXPECT_EQ(rows(*db, "SELECT id, rev FROM tpl ORDER BY id"), (std::vector<std::string>{"1,0", "2,0"}));
    EXPECT_EQ(rows(*db, "SELECT id, objid FROM prj_obj"), std::vector<std::string>{"1,1"});
    EXPECT_EQ(rows(*db, "SELECT id, empid FROM prj_judge ORDER BY id"), (std::vector<std::string>{"1,1", "3,3"}));
    EXPECT_EQ(rows(*db, "SELECT id, itemid FROM sco ORDER BY id"), (std::vector<std::string>{"1,2", "2,1"}));
    EXPECT_EQ(rows(*db, "SELECT COUNT(*), MAX(id) FROM tpl_item"), std::vector<std::string>{"3,3"});
}

} // namespace
