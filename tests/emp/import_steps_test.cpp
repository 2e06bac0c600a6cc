// The staff import writes its rows in steps, looking names up in what it
// read once: rows that refer to what the file made earlier, a failing row in
// a later step, and two imports at once must store exactly what one row at a
// time stored.
#include "abi/list_arg.h"
#include "db/driver.h"
#include "emp_api.h"
#include "fresh_database.h"
#include "python_tools.h"
#include "test_controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <thread>

using namespace rwtest;
using rw::ListArg;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Fixture for the import tests, on a fresh database per test. Its helpers write an xls workbook,
// call the library's Load_emp_gw_Excel export on it, and read the tables back over a connection of
// their own.
class ImportSteps : public FreshDatabaseTest {
protected:
    EmpApi emp;

    // Kind "1" gets the post sheet's title and headers, with category and duty columns. Any other
    // kind gets the staff sheet's, with employee and remark columns. The body rows follow them,
    // and the library's answer is returned: the tests expect 1 for a full import and 0 for one
    // that stopped.
    int import(const Rows& body, const std::string& kind, TestProgress* progress = nullptr,
               const std::string& name = "import.xls")
    {
        // A title row and a header row come first, so the first body row is the sheet's third row.
        // Progress positions still count body rows only, starting at 1.
        Rows rows = {{kind == "1" ? "岗位设置" : "人员设置"},
                     {"部门", "岗位", kind == "1" ? "类别" : "员工", kind == "1" ? "职责描述" : "备注"}};
        rows.insert(rows.end(), body.begin(), body.end());
        // Tests that import twice pass another name, so the second workbook does not overwrite the
        // first.
        const std::string path = (database.directory() / name).string();
        writeXlsWithXlwt(path, rows);
        // A test without progress passes a null progress pointer, and the grid argument is always
        // null here.
        return emp.lib.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_emp_gw_Excel")(
            progress ? &progress->ref : nullptr, nullptr, path.c_str(), kind.c_str());
    }
    // Rows of a query, its first `columns` columns as text, read directly.
    std::vector<Strings> read(const std::string& sql, int columns)
    {
        // Each call opens a new connection on the database file, so the check does not depend on
        // any connection the library holds.
        auto db = rw::db::openDatabase(database.file());
        auto query = db->prepare(sql);
        std::vector<Strings> out;
        while (query->step()) {
            Strings row;
            // Every value is read as text, so numbers such as px come back as "1", "2" and so on.
            for (int c = 0; c < columns; ++c)
                row.push_back(query->text(c));
            out.push_back(row);
        }
        return out;
    }
    std::int64_t count(const std::string& table)
    {
        auto db = rw::db::openDatabase(database.file());
        auto query = db->prepare("SELECT COUNT(*) AS n FROM " + table);
        // -1 stands for no result row at all, which an empty table's 0 cannot be mistaken for.
        return query->step() ? query->integer("n") : -1;
    }
};

TEST_F(ImportSteps, RowsReferToDepartmentsPostsAndStaffMadeEarlierInTheSameFile)
{
    // Worked trace: 甲部 and 乙部 are met in that order and get px 1 and 2, and so do 类一 and 类二. The
    // fourth row repeats 甲部/岗一, so it updates the first post instead of adding a fourth.
    ASSERT_EQ(import({{"甲部", "岗一", "类一", "职责一"},
                      {"甲部", "岗二", "类一", "职责二"},
                      {"乙部", "岗一", "类二", "职责三"},
                      {"甲部", "岗一", "类二", "新职责"}},
                     "1"),
              1);
    EXPECT_EQ(read("SELECT bmname, px FROM bumen ORDER BY id", 2), (std::vector<Strings>{{"甲部", "1"}, {"乙部", "2"}}));
    EXPECT_EQ(read("SELECT lbname, px FROM leibie ORDER BY id", 2), (std::vector<Strings>{{"类一", "1"}, {"类二", "2"}}));
    // The post named again moves to its new category with its new duty.
    EXPECT_EQ(read("SELECT b.bmname, g.gwname, l.lbname, g.mx, g.px FROM gangwei g JOIN bumen b ON b.id = g.bmid"
                   " JOIN leibie l ON l.id = g.lbid ORDER BY g.id", 5),
              (std::vector<Strings>{{"甲部", "岗一", "类二", "新职责", "1"},
                                    {"甲部", "岗二", "类一", "职责二", "2"},
                                    {"乙部", "岗一", "类二", "职责三", "3"}}));

    // Kind "2": 丙部 and its post 新岗 do not exist yet and are made by the first row. 甲部/岗二 comes
    // from the first import. The fourth row repeats 张三 in 丙部/新岗.
    ASSERT_EQ(import({{"丙部", "新岗", "张三", "一"},
                      {"丙部", "新岗", "李四", "二"},
                      {"甲部", "岗二", "王五", "三"},
                      {"丙部", "新岗", "张三", "再次"}},
                     "2", nullptr, "staff.xls"),
              1);
    // 丙部 is the only new department: two from the first import plus this one.
    EXPECT_EQ(count("bumen"), 3);
    EXPECT_EQ(read("SELECT g.gwname, g.mx, g.px FROM gangwei g JOIN bumen b ON b.id = g.bmid WHERE b.bmname = '丙部'", 3),
              (std::vector<Strings>{{"新岗", "暂无", "1"}}))
        << "one post made for the first row, found by the next";
    // Accounts start at 8001 in order of first appearance, each password equals its account, and
    // the repeated 张三 keeps 8001 and px 1.
    EXPECT_EQ(read("SELECT empname, userid, userpwd, beizhu, px FROM yuangong ORDER BY id", 5),
              (std::vector<Strings>{{"张三", "8001", "8001", "再次", "1"},
                                    {"李四", "8002", "8002", "二", "2"},
                                    {"王五", "8003", "8003", "三", "3"}}))
        << "the employee named again keeps his account and takes the new remark";
}

TEST_F(ImportSteps, AFailingRowInALaterStepKeepsEveryRowBeforeIt)
{
    // With the post already there, every row finds its department and post, and only the employees
    // are new.
    ASSERT_EQ(emp.addPost("部门", "岗位", "类", ""), 1);
    Rows rows;
    for (int i = 1; i <= 1200; ++i)
        rows.push_back({"部门", "岗位", i == 777 ? "坏" : "员工" + std::to_string(i), ""});
    refuseInserts(database.file(), "yuangong", "NEW.empname = '坏'");
    TestProgress progress;
    // The import answers 0. The total is still all 1200 rows, while progress stops at the refused
    // row.
    EXPECT_EQ(import(rows, "2", &progress), 0);
    EXPECT_EQ(progress.total, 1200);
    std::vector<int> expected;
    for (int i = 1; i <= 777; ++i)
        expected.push_back(i);
    EXPECT_EQ(progress.positions, expected) << "each row reported once, up to the failing one";
    const auto stored = read("SELECT empname, userid, px FROM yuangong ORDER BY userid", 3);
    // Rows 1 to 776 remain. Row i has account 8000+i and order i, so the stored rows show no gap
    // and nothing after the refused row.
    ASSERT_EQ(stored.size(), 776u);
    for (size_t i = 0; i < stored.size(); ++i)
        ASSERT_EQ(stored[i], (Strings{"员工" + std::to_string(i + 1), std::to_string(8001 + i), std::to_string(i + 1)}));
}

// New posts go out together: one the database refuses still ends the
// import at its row with every post before it stored, each found by the
// rows after it.
TEST_F(ImportSteps, AFailingPostInALaterStepKeepsEveryPostBeforeIt)
{
    Rows rows;
    for (int i = 1; i <= 1200; ++i)
        rows.push_back({"部门" + std::to_string(i % 3), i == 901 ? "坏" : "岗位" + std::to_string(i), "类", ""});
    // Row 1 has i = 1, so 1 % 3 = 1 gives 部门1/岗位1; this copy repeats it. The refused post, first
    // at row 901, is now body row 902, which is why 902 positions are reported.
    rows.insert(rows.begin() + 600, {"部门1", "岗位1", "新类", "新职责"}); // row 601: named again
    refuseInserts(database.file(), "gangwei", "NEW.gwname = '坏'");
    TestProgress progress;
    EXPECT_EQ(import(rows, "1", &progress), 0);
    EXPECT_EQ(progress.positions.size(), 902u);
    const auto stored = read("SELECT g.gwname, g.px, l.lbname, g.mx FROM gangwei g JOIN leibie l ON l.id = g.lbid"
                             " ORDER BY g.id", 4);
    // Posts 岗位1 to 岗位900 were stored. Row 601 updated the first of them instead of adding one, and
    // the refused row added nothing.
    ASSERT_EQ(stored.size(), 900u);
    // The repeated post keeps its id and its order 1 but takes the new category and duty.
    EXPECT_EQ(stored[0], (Strings{"岗位1", "1", "新类", "新职责"})) << "the post named again, moved";
    for (size_t i = 1; i < stored.size(); ++i)
        ASSERT_EQ(stored[i], (Strings{"岗位" + std::to_string(i + 1), std::to_string(i + 1), "类", ""}));
}

TEST_F(ImportSteps, TwoImportsAtOnceStoreEveryRowWithAccountsOfTheirOwn)
{
    // On a server the two run side by side on connections of their own.
    setenv("RANKWISE_DB_CONNECTIONS", "2", 1);
    // The shared post exists first, so neither import has to create a department, category or post
    // concurrently.
    ASSERT_EQ(emp.addPost("部门", "岗位", "类", ""), 1);
    Rows first, second;
    for (int i = 0; i < 300; ++i) {
        // The prefixes 甲 and 乙 keep the names of the two imports apart, 600 distinct names in all.
        first.push_back({"部门", "岗位", "甲" + std::to_string(i), ""});
        second.push_back({"部门", "岗位", "乙" + std::to_string(i), ""});
    }
    // The workbooks first: the imports then start together.
    const std::string a = (database.directory() / "a.xls").string(), b = (database.directory() / "b.xls").string();
    Rows head = {{"人员设置"}, {"部门", "岗位", "员工", "备注"}};
    Rows fileA = head, fileB = head;
    fileA.insert(fileA.end(), first.begin(), first.end());
    fileB.insert(fileB.end(), second.begin(), second.end());
    writeXlsWithXlwt(a, fileA);
    writeXlsWithXlwt(b, fileB);
    auto load = emp.lib.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_emp_gw_Excel");
    // -9 is neither 0 nor 1, so a thread that never assigned its answer fails the checks.
    int answerA = -9, answerB = -9;
    // The lambdas capture by reference. a, b and load outlive both threads because both are joined
    // before this scope ends.
    std::thread one([&] { answerA = load(nullptr, nullptr, a.c_str(), "2"); });
    std::thread two([&] { answerB = load(nullptr, nullptr, b.c_str(), "2"); });
    one.join();
    two.join();
    // The variable is cleared after the joins so that later tests in the process do not run with
    // two connections.
    unsetenv("RANKWISE_DB_CONNECTIONS");
    EXPECT_EQ(answerA, 1);
    EXPECT_EQ(answerB, 1);
    // Ordered by account, whatever the interleaving, the 600 rows must run 8001..8600 with orders
    // 1..600. Any account handed out twice or skipped breaks the sequence.
    const auto stored = read("SELECT empname, userid, px FROM yuangong ORDER BY userid", 3);
    ASSERT_EQ(stored.size(), 600u);
    std::set<std::string> names;
    for (size_t i = 0; i < stored.size(); ++i) {
        names.insert(stored[i][0]);
        EXPECT_EQ(stored[i][1], std::to_string(8001 + i)) << "accounts follow on, none twice";
        EXPECT_EQ(stored[i][2], std::to_string(1 + i)) << "and so do the orders";
    }
    // 600 distinct names across 600 rows means no row was stored twice and none was lost.
    EXPECT_EQ(names.size(), 600u);
}

} // namespace

namespace {

// Tools hand the same rows as a list: merged as the import merges them, new
// employees with the first password asked for.
TEST_F(ImportSteps, RowsGivenAsAListMergeAsTheImportDoesWithTheFirstPasswordAsked)
{
    // Load_emp_rows takes a flat list of texts, four per row in the sheet's column order, then the
    // kind and a password.
    auto merge = emp.lib.fn<int(const RwProgress*, const RwList*, const char*, const char*)>("Load_emp_rows");
    // Eight texts make two post rows in 甲部 under category 类一.
    const ListArg posts({"甲部", "岗一", "类一", "职责", "甲部", "岗二", "类一", "职责"});
    ASSERT_EQ(merge(nullptr, posts.get(), "1", ""), 1);
    // The employee already there gets the first account, 8001, and a password of its own.
    ASSERT_EQ(emp.addEmployee("甲部", "岗一", "老员工", "", "old-pass"), 1); // 8001
    TestProgress progress;
    // Twelve texts make three rows. The third repeats 老员工 in 甲部/岗一, so it updates that employee's
    // remark instead of adding one.
    const ListArg staff({"甲部", "岗一", "张三", "", "甲部", "岗二", "李四", "备注", "甲部", "岗一", "老员工", "新备注"});
    // The password "1" goes only to employees the list creates, and progress reports each of the
    // three rows once.
    ASSERT_EQ(merge(&progress.ref, staff.get(), "2", "1"), 1);
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(read("SELECT empname, userid, beizhu FROM yuangong ORDER BY userid", 3),
              (std::vector<Strings>{{"老员工", "8001", "新备注"}, {"张三", "8002", ""}, {"李四", "8003", "备注"}}));
    EXPECT_EQ(emp.checkLogin("8002", "1"), 1) << "the first password asked for";
    EXPECT_EQ(emp.checkLogin("8001", "old-pass"), 1) << "an employee there keeps his";
    // Refused whole, nothing changed: a row short of its four texts, or no kind.
    const ListArg ragged({"甲部", "岗一", "王五"});
    EXPECT_EQ(merge(nullptr, ragged.get(), "2", "1"), 0);
    // Kind "3" is neither posts nor staff, so the same valid list is refused and nothing is
    // changed.
    EXPECT_EQ(merge(nullptr, staff.get(), "3", "1"), 0);
    EXPECT_EQ(count("yuangong"), 3);
}

} // namespace
