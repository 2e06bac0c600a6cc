// Importing posts and staff from workbooks and exporting the list grids,
// through the staff library's exports.
#include "emp_api.h"
#include "fresh_database.h"
#include "python_tools.h"
#include "test_controls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace rwtest;

namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::vector<std::string> kPostTitle = {"岗位设置"};
const std::vector<std::string> kPostHeadings = {"部门", "岗位", "类别", "职责描述"};
const std::vector<std::string> kStaffTitle = {"人员设置"};
const std::vector<std::string> kStaffHeadings = {"部门", "岗位", "员工", "备注"};

// A grid as the list window hands it over: row 0 the headings.
using TestGrid = rwtest::TestGrid;
using Progress = rwtest::TestProgress;

// Each test starts on a fresh database from FreshDatabaseTest and reaches the staff library only
// through its exported functions, which are looked up by name in emp.lib.
class Spreadsheets : public FreshDatabaseTest {
protected:
    EmpApi emp;

    // Paths inside the fresh database's directory; the last export test expects that directory to
    // still be empty after every refused export.
    std::string file(const std::string& name) const { return (database.directory() / name).string(); }

    // The import export takes an optional progress sink, a grid (always null here), the path and
    // the kind: "1" reads posts and "2" reads staff. It answers 1 when the sheet is taken and 0
    // when it is refused; the tests below show that kind "3" answers 1 and writes nothing.
    int import(const std::string& path, const std::string& kind, Progress* progress = nullptr)
    {
        return emp.lib.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_emp_gw_Excel")(
            progress ? &progress->ref : nullptr, nullptr, path.c_str(), kind.c_str());
    }
    // Every call writes to the same import.xls, so each import overwrites the workbook of the one
    // before.
    int importRows(const Rows& rows, const std::string& kind, Progress* progress = nullptr)
    {
        const std::string path = file("import.xls");
        writeXlsWithXlwt(path, rows);
        return import(path, kind, progress);
    }
    // Answers 1 when the file is written and 0 when the export is refused; a name without an
    // extension gets ".xls" appended, so "posts" becomes posts.xls.
    int exportGrid(TestGrid& grid, const std::string& name, const std::string& kind)
    {
        return emp.lib.fn<int(const RwGrid*, const char*, const char*)>("dc_excel")(&grid.ref, name.c_str(),
                                                                                     kind.c_str());
    }
    // The register answers one flat list. A post record spans 7 strings and a staff record 9, so 3
    // staff give 27 strings, cut here into 3 records. Post fields used below: [1] department, [2]
    // post, [3] category, [4] duty. Staff fields used below: [1] account, [4] employee, [5]
    // remark, [6] password.
    std::vector<Strings> records(const std::string& kind) const
    {
        const size_t stride = kind == "1" ? 7 : 9;
        const Strings list = emp.registerRows("0", "0", kind);
        std::vector<Strings> out;
        for (size_t i = 0; i < list.size() / stride; ++i)
            out.push_back(record(list, stride, i));
        return out;
    }
    // The extension check ignores case, so posts.XLSX is still read by the xlsx inspector. The
    // tool's JSON carries merges, row heights, column widths and cells keyed by A1-style names.
    static QJsonObject inspect(const std::string& path)
    {
        const QString name = QString::fromStdString(path);
        const std::string command = name.endsWith(".xlsx", Qt::CaseInsensitive) ? "inspect-xlsx" : "inspect-xls";
        return QJsonDocument::fromJson(QByteArray::fromStdString(sheetTool(command, path))).object();
    }
};

TEST_F(Spreadsheets, ImportingThePostSheetTwiceUpdatesInsteadOfDuplicating)
{
    Progress progress;
    ASSERT_EQ(importRows({kPostTitle, kPostHeadings,
                          {"生产部", "主任", "管理类", "管车间"},
                          {" 生产部 ", "操作工", "技能类", "第一行\n第二行"},
                          {"质检部", "质检员", "技能类", ""}},
                         "1", &progress),
              1);
    // One total for the three data rows, then one position after each row; the title and heading
    // rows are not counted.
    EXPECT_EQ(progress.total, 3);
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3}));
    auto posts = records("1");
    ASSERT_EQ(posts.size(), 3u);
    // posts[1] is the row written with spaces around its department, stored here without them.
    EXPECT_EQ(posts[1][1], "生产部") << "cells are trimmed";
    EXPECT_EQ(posts[1][4], "第一行\n第二行");
    EXPECT_EQ(emp.departments().size(), 4u);

    // The second sheet names two posts that already exist. The importer matches them by department
    // and post, so the count stays at 3 while the duty and category are overwritten.
    ASSERT_EQ(importRows({kPostTitle, kPostHeadings,
                          {"生产部", "主任", "技能类", "新职责"},
                          {"质检部", "质检员", "技能类", "检验"}},
                         "1"),
              1);
    posts = records("1");
    ASSERT_EQ(posts.size(), 3u) << "no duplicates";
    // The post is found by its name, not by its index in the register.
    const auto director = std::find_if(posts.begin(), posts.end(), [](const Strings& p) { return p[2] == "主任"; });
    EXPECT_EQ((*director)[4], "新职责");
    EXPECT_EQ((*director)[3], "技能类") << "moved to the sheet's category";
}

TEST_F(Spreadsheets, TitleAndHeadingsOnlyWriteNothing)
{
    Progress progress;
    // With no data rows the import still succeeds, but the progress sink learns of no rows at all.
    EXPECT_EQ(importRows({kStaffTitle, kStaffHeadings}, "2", &progress), 1);
    EXPECT_EQ(progress.total, 0);
    EXPECT_TRUE(progress.positions.empty());
    EXPECT_EQ(emp.departments(), Strings{});
    // A sheet holding only the title row, with no heading row, is accepted too.
    EXPECT_EQ(importRows({kStaffTitle}, "2"), 1);
}

// Neither post exists beforehand, so the importer creates both with a placeholder category and
// duty. Accounts are then handed out in row order from 8001.
TEST_F(Spreadsheets, StaffOfMissingPostsGetTemporaryPostsAndConsecutiveAccounts)
{
    ASSERT_EQ(importRows({kStaffTitle, kStaffHeadings,
                          {"销售部", "销售代表", "赵一", "r1"},
                          {"销售部", "销售代表", "钱二", ""},
                          {"销售部", "区域经理", "孙三", ""}},
                         "2"),
              1);
    const auto staff = records("2");
    ASSERT_EQ(staff.size(), 3u);
    for (size_t i = 0; i < staff.size(); ++i) {
        // The accounts are 8001, 8002 and 8003 for rows 0, 1 and 2.
        EXPECT_EQ(staff[i][1], std::to_string(8001 + i));
        EXPECT_EQ(staff[i][6], staff[i][1]) << "the first password is the account";
    }
    const auto posts = records("1");
    ASSERT_EQ(posts.size(), 2u);
    for (const auto& post : posts) {
        EXPECT_EQ(post[3], "临时类别");
        EXPECT_EQ(post[4], "暂无");
    }
    // The generated account and password really log in.
    EXPECT_EQ(emp.checkLogin("8002", "8002"), 1);
}

TEST_F(Spreadsheets, AKnownEmployeeOnlyTakesTheNewRemark)
{
    // The employee already exists with its own remark and the password "secret" before the import.
    ASSERT_EQ(emp.addEmployee("销售部", "销售代表", "赵一", "旧备注", "secret"), 1);
    // The same department, post and name in the sheet count as the same employee. Only the remark
    // is replaced; the account and password are kept and no second record appears.
    ASSERT_EQ(importRows({kStaffTitle, kStaffHeadings, {"销售部", "销售代表", "赵一", "新备注"}}, "2"), 1);
    const auto staff = records("2");
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(staff[0][5], "新备注");
    EXPECT_EQ(staff[0][1], "8001");
    EXPECT_EQ(staff[0][6], "secret");
}

// The first three rows each lack one of department, post or name. The next six have a name holding
// '=', '|', ',', a quote, a double quote or a line break. Every one of them is skipped, not
// failed, so the import still answers 1.
TEST_F(Spreadsheets, IncompleteRowsAndUnfitNamesArePassedOver)
{
    ASSERT_EQ(importRows({kStaffTitle, kStaffHeadings,
                          {"", "岗位", "无部门", ""},
                          {"部门", "", "无岗位", ""},
                          {"部门", "岗位", "", "无姓名"},
                          {"部门", "岗位", "张=三", ""},
                          {"部门", "岗位", "李|四", ""},
                          {"部门", "岗位", "王,五", ""},
                          {"部门", "岗位", "赵'六", ""},
                          {"部门", "岗位", "钱\"七", ""},
                          {"部门", "岗位", "孙\n八", ""},
                          {"部门", "岗位", "周九", "唯一合格"}},
                         "2"),
              1);
    const auto staff = records("2");
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(staff[0][4], "周九");
}

TEST_F(Spreadsheets, AFailingRowStopsTheImportKeepingTheRowsBeforeIt)
{
    // The post "一部/岗一" exists beforehand, so the first and third rows need no new post. The second
    // row's department and post are both new.
    ASSERT_EQ(emp.addPost("一部", "岗一", "类一", ""), 1);
    // The database refuses one employee, as a full disk or a lock would.
    refuseInserts(database.file(), "yuangong", "NEW.empname = '坏'");
    Progress progress;
    // The second data row fails, so the import answers 0. The row before it stays written and the
    // row after it is never read.
    EXPECT_EQ(importRows({kStaffTitle, kStaffHeadings,
                          {"一部", "岗一", "好", ""},
                          {"二部", "新岗", "坏", ""},
                          {"一部", "岗一", "后", ""}},
                         "2", &progress),
              0);
    const auto staff = records("2");
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(staff[0][4], "好");
    // The department and post created for the refused row are gone with it, so the failure undoes
    // that whole row.
    EXPECT_EQ(emp.departments().size(), 2u) << "the failed row's new department is undone";
    EXPECT_EQ(records("1").size(), 1u) << "and so is its new post";
    // Position 2 is reported for the row that failed; the third row gets no position because it is
    // never reached.
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2}));
}

TEST_F(Spreadsheets, UnreadableFilesWriteNothing)
{
    // A plain-text file with a .xls name cannot be read as a workbook, just like a file that does
    // not exist.
    std::ofstream(file("text.xls")) << "部门,岗位,员工\n";
    for (const std::string& path : {file("missing.xls"), file("text.xls")}) {
        EXPECT_EQ(import(path, "2"), 0) << path;
        EXPECT_EQ(emp.departments(), Strings{});
    }
    // Kind "3" is neither posts nor staff: the import answers 1 yet stores nothing.
    EXPECT_EQ(importRows({kStaffTitle, kStaffHeadings, {"部门", "岗位", "人"}}, "3"), 1) << "another kind writes nothing";
    EXPECT_EQ(emp.departments(), Strings{});
}

// The sheet tool builds the xlsx itself. Of its four data rows, two are passed over (see the
// comment below), so 2 records remain.
TEST_F(Spreadsheets, ReadsXlsxToo)
{
    const std::string path = file("staff.xlsx");
    // Title, headings and four rows: one lacks its department, one names an
    // employee with a line break.
    sheetTool("make-xlsx", path);
    ASSERT_EQ(import(path, "2"), 1);
    EXPECT_EQ(records("2").size(), 2u);
}

TEST_F(Spreadsheets, TenThousandStaffImportInSeconds)
{
    // Names repeat over 20 departments and 50 posts, so the import must reuse them rather than
    // create one per row.
    Rows rows = {kStaffTitle, kStaffHeadings};
    for (int i = 0; i < 10000; ++i)
        rows.push_back({"部门" + std::to_string(i % 20), "岗位" + std::to_string(i % 50), "员工" + std::to_string(i), ""});
    const std::string path = file("big.xls");
    writeXlsWithXlwt(path, rows);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(import(path, "2"), 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 20.0);
    // 10000 records of 9 strings each.
    EXPECT_EQ(emp.registerRows("0", "0", "2").size(), 10000u * 9);
    // Accounts ran from 8001 to 18000, so the next free one is 8001 + 10000 = 18001.
    EXPECT_EQ(emp.nextAccount(), 18001);
}

TEST_F(Spreadsheets, PostGridExportHasTheListLayout)
{
    // Row 0 holds the list's headings, each prefixed with "\r". The last column has no heading,
    // and its values (1, 2, 3) never reach the sheet, which stops at column D.
    TestGrid grid{{{"\r部门", "\r岗位", "\r类别", "\r职责描述", ""},
                   {"生产部", "主任", "管理类", "管车间", "1"},
                   {"生产部", "操作工", "技能类", "第一行\n第二行", "2"},
                   {"质检部", "质检员", "技能类", "", "3"}}};
    ASSERT_EQ(exportGrid(grid, file("posts"), "1"), 1);
    ASSERT_TRUE(std::filesystem::exists(file("posts.xls")));
    const QJsonObject sheet = inspect(file("posts.xls"));
    // The title is merged across the four data columns, A1 to D1. Grid row r lands on sheet row r
    // + 2, so grid rows 1 to 3 fill sheet rows 3 to 5.
    EXPECT_EQ(sheet["merges"].toArray().first().toString(), "A1:D1");
    EXPECT_DOUBLE_EQ(sheet["heights"].toObject()["1"].toDouble(), 25);
    const QJsonObject widths = sheet["widths"].toObject();
    EXPECT_NEAR(widths["A"].toDouble(), 20, 1);
    EXPECT_NEAR(widths["C"].toDouble(), 15, 1);
    EXPECT_NEAR(widths["D"].toDouble(), 55, 1);
    const QJsonObject cells = sheet["cells"].toObject();
    const QJsonObject title = cells["A1"].toObject();
    EXPECT_EQ(title["value"].toString(), "岗位设置");
    EXPECT_EQ(title["fill"].toString(), "A6CAF0");
    EXPECT_EQ(title["font"].toString(), "宋体");
    EXPECT_TRUE(title["bold"].toBool());
    EXPECT_DOUBLE_EQ(title["size"].toDouble(), 16);
    // These are the alignment codes the inspector reports for centred title text.
    EXPECT_EQ(title["halign"].toInt(), 2);
    EXPECT_EQ(title["valign"].toInt(), 1);
    EXPECT_EQ(cells["D2"].toObject()["value"].toString(), "职责描述");
    EXPECT_EQ(cells["B2"].toObject()["fill"].toString(), "C0C0C0");
    EXPECT_EQ(cells["A3"].toObject()["value"].toString(), "生产部");
    EXPECT_EQ(cells["D4"].toObject()["value"].toString(), "第一行\n第二行");
    EXPECT_TRUE(cells["D4"].toObject()["wrap"].toBool());
    // A5 holds grid row 3, whose styling is checked as a data cell: white fill, size 9 and a
    // border.
    EXPECT_EQ(cells["A5"].toObject()["fill"].toString(), "FFFFFF");
    EXPECT_DOUBLE_EQ(cells["A5"].toObject()["size"].toDouble(), 9);
    EXPECT_EQ(cells["A5"].toObject()["borders"].toArray()[0].toInt(), 1);
    // Nothing is written past the last grid row.
    EXPECT_FALSE(cells.contains("A6")) << "data in rows 3 to 5 only";
}

TEST_F(Spreadsheets, StaffGridExportPutsAccountAndPasswordFirstAsText)
{
    // The grid holds no heading for its last two columns, yet the export still reorders them. The
    // password ("pw1") moves to column B, beside the account in A. The other four columns shift
    // right to C–F, and the final column ("11") is dropped.
    TestGrid grid{{{"\r登陆账号", "\r部门", "\r岗位", "\r员工", "\r备注", "", ""},
                   {"8001", "财务部", "会计", "李四", "备注", "pw1", "11"}}};
    ASSERT_EQ(exportGrid(grid, file("staff.xls"), "2"), 1);
    EXPECT_TRUE(std::filesystem::exists(file("staff.xls")));
    // A name that already ends in .xls is kept as it is.
    EXPECT_FALSE(std::filesystem::exists(file("staff.xls.xls"))) << "the extension is not doubled";
    const QJsonObject cells = inspect(file("staff.xls"))["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), "人员设置");
    const QStringList expected{"8001", "pw1", "财务部", "会计", "李四", "备注"};
    const QStringList columns{"A", "B", "C", "D", "E", "F"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(cells[columns[c] + "3"].toObject()["value"].toString(), expected[c]) << c;
    // The account and password columns use the "@" text format, so "8001" stays a string rather
    // than becoming a number.
    EXPECT_EQ(cells["A3"].toObject()["format"].toString(), "@");
    EXPECT_EQ(cells["A3"].toObject()["type"].toInt(), 1) << "the account is text, not a number";
    EXPECT_EQ(cells["B3"].toObject()["format"].toString(), "@");
    // Headings follow the same reordering, so the remark heading lands in F2.
    EXPECT_EQ(cells["F2"].toObject()["value"].toString(), "备注");
}

TEST_F(Spreadsheets, ExportAsXlsxWhenTheNameSaysSo)
{
    TestGrid grid{{{"\r部门", "\r岗位", "\r类别", "\r职责描述", ""}, {"生产部", "主任", "管理类", "管车间", "1"}}};
    // The extension check ignores case, so an upper-case .XLSX name still produces an xlsx file.
    ASSERT_EQ(exportGrid(grid, file("posts.XLSX"), "1"), 1);
    const QJsonObject sheet = inspect(file("posts.XLSX") + "");
    EXPECT_EQ(sheet["merges"].toArray().first().toString(), "A1:D1");
    EXPECT_EQ(sheet["cells"].toObject()["A3"].toObject()["value"].toString(), "生产部");
}

TEST_F(Spreadsheets, ExportRefusesEmptyGridsBadKindsAndBadPlaces)
{
    // A data row holding only a space counts as empty, just like having no data row at all.
    TestGrid empty{{{"\r部门", "\r岗位", "\r类别", "\r职责描述", ""}, {" ", "", "", "", ""}}};
    EXPECT_EQ(exportGrid(empty, file("empty"), "1"), 0);
    TestGrid headerOnly{{{"\r部门", "\r岗位", "\r类别", "\r职责描述", ""}}};
    EXPECT_EQ(exportGrid(headerOnly, file("empty"), "1"), 0);
    TestGrid full{{{"\r部门", "\r岗位", "\r类别", "\r职责描述", ""}, {"生产部", "主任", "管理类", "", "1"}}};
    // Kind "3" is refused on export, although the import above accepted it.
    EXPECT_EQ(exportGrid(full, file("other"), "3"), 0);
    // A path into a directory that does not exist is refused rather than creating the directory.
    EXPECT_EQ(exportGrid(full, file("no-such-dir/posts"), "1"), 0);
    // A null grid is answered with 0.
    EXPECT_EQ(emp.lib.fn<int(const RwGrid*, const char*, const char*)>("dc_excel")(nullptr, "x", "1"), 0);
    // None of the refused exports left a file behind.
    EXPECT_TRUE(std::filesystem::is_empty(database.directory()));
}

} // namespace
