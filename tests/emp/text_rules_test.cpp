// Texts at the staff library's boundary: not valid UTF-8, or longer than a
// name (255 characters) or a long text (32,767) may be, is refused with the
// failure answer and nothing stored.
#include "emp_api.h"
#include "fresh_database.h"
#include "python_tools.h"
#include "sheet/workbook.h"

#include <gtest/gtest.h>

using namespace rwtest;

namespace {

// Builds a text of `times` copies of `piece`; the cases below count characters this way, not
// bytes.
std::string repeated(const std::string& piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// `what` labels the case; `fitsName` and `fitsLongText` give the answer expected from each limit.
struct TextCase {
    const char* what;
    std::string text;
    bool fitsName, fitsLongText;
};

// Lets gtest print a case by its label instead of dumping its text, which can be 32768 characters
// long.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.what; }

const std::vector<TextCase>& textCases()
{
    // The limits count characters, not bytes. 255 four-byte characters (1020 bytes) still fit a
    // name, while 256 three-byte ones do not. The last five cases are malformed UTF-8 and are
    // refused by both limits.
    static const std::vector<TextCase> cases = {
        {"plain", "财务部", true, true},
        {"255 characters", repeated("岗", 255), true, true},
        {"256 characters", repeated("岗", 256), false, true},
        {"255 four-byte characters", repeated("\xF0\x9F\x98\x80", 255), true, true},
        {"32767 characters", repeated("职", 32767), false, true},
        {"32768 characters", repeated("职", 32768), false, false},
        {"a stray byte", "财务\xFF", false, false},
        {"a cut sequence", "财务\xE9\x83", false, false},
        {"an overlong slash", "a\xC0\xAF", false, false},
        {"a surrogate", "a\xED\xA0\x80", false, false},
        {"past U+10FFFF", "a\xF4\x90\x80\x80", false, false},
    };
    return cases;
}

class BoundaryText : public FreshDatabaseTest, public ::testing::WithParamInterface<TextCase> {
protected:
    EmpApi emp;
    // Record counts, from the 7 strings per post and 9 per employee of the register's flat list.
    size_t posts() const { return emp.registerRows("0", "0", "1").size() / 7; }
    size_t staff() const { return emp.registerRows("0", "0", "2").size() / 9; }
};

TEST_P(BoundaryText, SavesOnlyWhatFits)
{
    const TextCase& c = GetParam();
    // The add calls answer -1 for refused text, while the password change and the login below
    // answer 0.
    const int asName = c.fitsName ? 1 : -1;
    const int asText = c.fitsLongText ? 1 : -1;

    // Each name of a post, then its duty.
    EXPECT_EQ(emp.addPost(c.text, "岗位一", "类别", "职责"), asName) << c.what;
    EXPECT_EQ(emp.addPost("部门", c.text, "类别", "职责"), asName) << c.what;
    EXPECT_EQ(emp.addPost("部门", "岗位二", c.text, "职责"), asName) << c.what;
    EXPECT_EQ(emp.addPost("部门", "岗位三", "类别", c.text), asText) << c.what;
    // Three name calls and one duty call. For "256 characters" that gives 0 * 3 + 1 = 1 post
    // stored.
    EXPECT_EQ(posts(), size_t(c.fitsName) * 3 + size_t(c.fitsLongText)) << c.what;

    // Each name of an employee, the password, then the remark.
    EXPECT_EQ(emp.addEmployee(c.text, "岗位", "员工一"), asName) << c.what;
    EXPECT_EQ(emp.addEmployee("部门", c.text, "员工二"), asName) << c.what;
    EXPECT_EQ(emp.addEmployee("部门", "岗位", c.text), asName) << c.what;
    // The fifth argument is the password, held to the name limit. The fourth, the remark, is held
    // to the long-text limit.
    EXPECT_EQ(emp.addEmployee("部门", "岗位", "员工三", "", c.text), asName) << c.what;
    EXPECT_EQ(emp.addEmployee("部门", "岗位", "员工四", c.text), asText) << c.what;
    // Four name calls and one remark call, counted the same way as the posts.
    EXPECT_EQ(staff(), size_t(c.fitsName) * 4 + size_t(c.fitsLongText)) << c.what;

    // A password change and a login take names only.
    ASSERT_EQ(emp.addEmployee("部门", "岗位", "员工五", "", "1"), 1);
    // The last record is 员工五. Its 9 strings end at end(), and the account sits at index 1 of the
    // record, which is 8 places from the end.
    const std::string account = emp.registerRows("0", "0", "2").end()[-8];
    EXPECT_EQ(emp.updatePass(c.text, account), c.fitsName ? 1 : 0) << c.what;
    EXPECT_EQ(emp.checkLogin(account, c.text), c.fitsName ? 1 : 0) << c.what;
    // A refused change leaves the old password "1" in force. An accepted one replaces it, so "1"
    // no longer logs in.
    EXPECT_EQ(emp.checkLogin(account, "1"), c.fitsName ? 0 : 1) << c.what;
}

// gtest needs test names made of letters, digits and underscores. Every other character becomes
// '_', so "255 characters" becomes "255_characters".
INSTANTIATE_TEST_SUITE_P(Texts, BoundaryText, ::testing::ValuesIn(textCases()),
                         [](const ::testing::TestParamInfo<TextCase>& param) {
                             std::string name = param.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

class ImportLimits : public FreshDatabaseTest {
protected:
    EmpApi emp;
    // Calls the import export without a progress sink; kind "1" reads posts and "2" reads staff.
    int import(const std::string& path, const std::string& kind)
    {
        return emp.lib.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_emp_gw_Excel")(
            nullptr, nullptr, path.c_str(), kind.c_str());
    }
    std::string file(const std::string& name) const { return (database.directory() / name).string(); }
};

TEST_F(ImportLimits, CraftedFilesAreRefusedWithNothingWritten)
{
    ASSERT_EQ(emp.addPost("部门", "岗位", "类别", "职责"), 1);
    const Strings before = emp.registerRows("0", "0", "1");
    // Each crafted file is tried as a post sheet and as a staff sheet. Both must answer 0, leaving
    // the one existing post unchanged and adding no staff.
    for (const char* name : {"ratio-bomb.xlsx", "many-cells.xlsx", "long-cell.xlsx", "many-cells.xls"}) {
        hostileFile(name, file(name));
        EXPECT_EQ(import(file(name), "1"), 0) << name;
        EXPECT_EQ(import(file(name), "2"), 0) << name;
    }
    EXPECT_EQ(emp.registerRows("0", "0", "1"), before);
    EXPECT_EQ(emp.registerRows("0", "0", "2"), Strings{});
}

TEST_F(ImportLimits, TheLargestRealSheetStillImports)
{
    // 40,000 staff with remarks, as a site's whole organisation.
    rw::sheet::Workbook book;
    // Row 0 holds the title and row 1 is left blank, where the headings would be. Data starts at
    // row 2.
    book.setText(0, 0, "人员设置");
    for (int i = 0; i < 40'000; ++i) {
        book.setText(i + 2, 0, "部门" + std::to_string(i % 40));
        book.setText(i + 2, 1, "岗位" + std::to_string(i % 400));
        book.setText(i + 2, 2, "员工" + std::to_string(i));
        // The remark is 40 characters long.
        book.setText(i + 2, 3, repeated("备注", 20));
    }
    const std::string path = file("staff.xlsx");
    ASSERT_TRUE(rw::sheet::saveXlsx(book, path));
    EXPECT_EQ(import(path, "2"), 1);
    EXPECT_EQ(emp.registerRows("0", "0", "2").size(), 40'000u * 9);
}

TEST_F(ImportLimits, ANameTooLongStopsTheImportAtItsRow)
{
    const std::string path = file("long-name.xls");
    // The 256-character name sits on the second data row, between two valid ones.
    writeXlsWithXlwt(path, {{"人员设置"}, {"部门", "岗位", "员工", "备注"}, {"部门", "岗位", "张三", ""},
                            {"部门", "岗位", repeated("长", 256), ""}, {"部门", "岗位", "李四", ""}});
    EXPECT_EQ(import(path, "2"), 0);
    const Strings staff = emp.registerRows("0", "0", "2");
    // The 9 strings are one record, 张三's, with the name at index 4.
    ASSERT_EQ(staff.size(), 9u) << "the row before stays merged, the rows after are not reached";
    EXPECT_EQ(staff[4], "张三");
}

} // namespace
