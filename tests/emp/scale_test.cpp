// What keeps large organisations fast must not change what is stored: the
// connection's statement cache, and imports that continue an organisation.
#include "db/driver.h"
#include "emp_api.h"
#include "fresh_database.h"
#include "python_tools.h"

#include <gtest/gtest.h>

using namespace rwtest;

namespace {

// Tests the driver's statement cache directly. open creates table t with the driver's own id and
// text column types, so the SQL fits whichever backend the driver opens.
class StatementCache : public FreshDatabaseTest {
protected:
    std::unique_ptr<rw::db::Connection> open(const std::string& file)
    {
        auto connection = rw::db::openDatabase(file);
        connection->execute("CREATE TABLE IF NOT EXISTS t (id " + connection->autoIdColumn() + ", v " +
                            connection->textColumn() + ")");
        return connection;
    }
    // Steps the statement to its end, collecting column v.
    static std::vector<std::string> all(rw::db::Statement& query)
    {
        std::vector<std::string> values;
        while (query.step())
            values.push_back(query.text("v"));
        return values;
    }
};

TEST_F(StatementCache, AStatementStillSteppingIsNotHandedOutAgain)
{
    auto db = open(database.file());
    db->execute("INSERT INTO t (v) VALUES ('a'), ('b'), ('c')");
    const char* sql = "SELECT v FROM t WHERE id >= ? ORDER BY id";
    // outer is left after its first row, still open, for the whole inner block.
    auto outer = db->prepare(sql);
    outer->bind(1, std::int64_t(1));
    ASSERT_TRUE(outer->step());
    EXPECT_EQ(outer->text("v"), "a");
    {
        // The same text while the first is between rows: a statement of its
        // own, with its own binding.
        auto inner = db->prepare(sql);
        inner->bind(1, std::int64_t(2));
        EXPECT_EQ(all(*inner), (std::vector<std::string>{"b", "c"}));
    }
    // outer continues from where it stopped: its next row is b, not c.
    ASSERT_TRUE(outer->step());
    EXPECT_EQ(outer->text("v"), "b");
}

TEST_F(StatementCache, AReturnedStatementComesBackResetWithoutItsBindings)
{
    auto db = open(database.file());
    db->execute("INSERT INTO t (v) VALUES ('a'), ('b')");
    const char* sql = "SELECT v FROM t WHERE v = ? OR ? IS NULL ORDER BY id";
    {
        auto first = db->prepare(sql);
        first->bindAll("b", "b");
        // The statement goes back to the cache with both parameters bound to "b" and rows still
        // unread.
        ASSERT_TRUE(first->step()); // left in the middle of its rows
    }
    auto again = db->prepare(sql);
    // Unbound, the second parameter is NULL, so "? IS NULL" matches every row, giving a and b. A
    // lingering "b" would give only b.
    EXPECT_EQ(all(*again), (std::vector<std::string>{"a", "b"})) << "no binding may linger";
    // A write sees no read left open by a cached statement.
    EXPECT_EQ(db->prepare("UPDATE t SET v = 'z' WHERE v = ?")->bindAll("a").execute(), 1);
}

TEST_F(StatementCache, NoStatementSurvivesAReconnectToAnotherFile)
{
    FreshDatabase second;
    const std::string other = second.file();
    const char* sql = "SELECT v FROM t ORDER BY id";
    {
        auto db = open(database.file());
        db->execute("INSERT INTO t (v) VALUES ('first file')");
        // The first connection and its statements are gone before the second file is opened.
        EXPECT_EQ(all(*db->prepare(sql)), std::vector<std::string>{"first file"});
    }
    auto db = open(other);
    db->execute("INSERT INTO t (v) VALUES ('second file')");
    // Reused on another file, a cached statement would return the first file's row.
    EXPECT_EQ(all(*db->prepare(sql)), std::vector<std::string>{"second file"});
}

TEST_F(StatementCache, AStatementOutlivingItsConnectionIsSafe)
{
    auto db = open(database.file());
    db->execute("INSERT INTO t (v) VALUES ('a')");
    auto query = db->prepare("SELECT v FROM t");
    ASSERT_TRUE(query->step());
    // The connection closes while the statement is still open after its first row.
    db.reset();
    EXPECT_EQ(query->text("v"), "a");
    // Only now is the statement released, after its connection has closed.
    query.reset(); // finalised, not cached into a closed connection
}

// The library follows RANKWISE_DB from call to call, each file with its own
// statements.
TEST(StatementCacheThroughTheLibrary, EachDatabaseFileAnswersItsOwnRows)
{
    FreshDatabase first;
    // FreshDatabase sets RANKWISE_DB, so these exports act on the first file.
    EmpApi emp;
    ASSERT_EQ(emp.addPost("第一部门", "岗位", "类", ""), 1);
    const std::string firstFile = first.file();
    FreshDatabase second; // now RANKWISE_DB names the second file
    // Same SQL, new file: the grid is empty instead of showing the first file's post.
    EXPECT_EQ(emp.registerRows("0", "0", "1"), Strings{});
    ASSERT_EQ(emp.addPost("第二部门", "岗位", "类", ""), 1);
    EXPECT_EQ(emp.registerRows("0", "0", "1")[1], "第二部门");
    // Pointing RANKWISE_DB back again must give the first file's single record of 7.
    setenv("RANKWISE_DB", firstFile.c_str(), 1);
    const Strings back = emp.registerRows("0", "0", "1");
    ASSERT_EQ(back.size(), 7u);
    EXPECT_EQ(back[1], "第一部门");
}

// Imports a staff sheet into one fixed department and post, then reads name, account and order
// directly from the file.
class ImportContinues : public FreshDatabaseTest {
protected:
    EmpApi emp;
    int importStaff(const std::vector<std::string>& names)
    {
        std::vector<std::vector<std::string>> rows = {{"人员设置"}, {"部门", "岗位", "员工", "备注"}};
        for (const std::string& name : names)
            rows.push_back({"部门", "岗位", name, ""});
        const std::string path = (database.directory() / "staff.xls").string();
        writeXlsWithXlwt(path, rows);
        return emp.lib.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_emp_gw_Excel")(
            nullptr, nullptr, path.c_str(), "2");
    }
    // name -> (account, order), read directly.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> stored()
    {
        std::map<std::string, std::pair<std::int64_t, std::int64_t>> out;
        auto db = rw::db::openDatabase(database.file());
        auto query = db->prepare("SELECT empname, userid, px FROM yuangong");
        while (query->step())
            out[query->text("empname")] = {query->integer("userid"), query->integer("px")};
        return out;
    }
};

TEST_F(ImportContinues, TheAccountsAndOrdersOfStaffAlreadyThere)
{
    ASSERT_EQ(emp.addEmployee("部门", "岗位", "甲"), 1);
    ASSERT_EQ(emp.addEmployee("部门", "岗位", "乙"), 1);
    // 乙 is moved to account 9000 and order 40, both above anything else stored.
    executeDirectly(database.file(), "UPDATE yuangong SET userid = 9000, px = 40 WHERE empname = '乙'");
    ASSERT_EQ(importStaff({"丙", "丁"}), 1);
    auto staff = stored();
    // The import follows the largest values: 丙 gets 9001 and 41, 丁 9002 and 42.
    EXPECT_EQ(staff["丙"], (std::pair<std::int64_t, std::int64_t>{9001, 41}));
    EXPECT_EQ(staff["丁"], (std::pair<std::int64_t, std::int64_t>{9002, 42}));
    EXPECT_EQ(emp.checkLogin("9002", "9002"), 1) << "the first password is the account";
    // And a later save continues after the import.
    ASSERT_EQ(emp.addEmployee("部门", "岗位", "戊"), 1);
    // The library's own save then continues after the import, at 9003 and 43.
    EXPECT_EQ(stored()["戊"], (std::pair<std::int64_t, std::int64_t>{9003, 43}));
}

TEST_F(ImportContinues, AFailingRowConsumesNoAccount)
{
    ASSERT_EQ(emp.addEmployee("部门", "岗位", "甲"), 1); // 8001
    refuseInserts(database.file(), "yuangong", "NEW.empname = '坏'");
    // 乙 is stored with 8002, 坏 is refused, and 丙 is never reached.
    EXPECT_EQ(importStaff({"乙", "坏", "丙"}), 0);
    auto staff = stored();
    EXPECT_EQ(staff.size(), 2u) << "the row before the failure stays, the rows after it are not reached";
    EXPECT_EQ(staff["乙"].first, 8002);
    allowInserts(database.file(), "yuangong");
    // With inserts allowed again, 坏 takes 8003: the refused row used up no account.
    ASSERT_EQ(importStaff({"坏", "丙"}), 1);
    staff = stored();
    EXPECT_EQ(staff["坏"].first, 8003);
    EXPECT_EQ(staff["丙"].first, 8004);
}

} // namespace
