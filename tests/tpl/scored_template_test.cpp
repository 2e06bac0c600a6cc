// A template that scores were given on keeps what they were given on: its
// elements, weights, levels and points; its texts may still change.  An
// editor's save on an older revision is refused.
#include "emp_api.h"
#include "fresh_database.h"
#include "prj_api.h"
#include "sco_api.h"
#include "tpl_api.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rwtest;

namespace {

using Row = TplApi::Row;
using Strings = TplApi::Strings;

// Kind 1, two elements of 600 and 400, two levels each.
std::vector<Row> scoredRows()
{
    // The weights 600 and 400 add up to 1000, and the edits below that move weights keep that sum.
    return {
        {"知识技能", "专业知识", "", "600", "1", "了解", "10", ""},
        {"知识技能", "专业知识", "", "600", "2", "熟悉", "20", ""},
        {"责任", "管理幅度", "", "400", "1", "无下属", "5", ""},
        {"责任", "管理幅度", "", "400", "2", "有下属", "15", ""},
    };
}

struct Edit {
    const char* what;
    std::function<void(std::vector<Row>&, std::string& name)> change;
    int answer; // 1 saved, -2 refused once scores exist
};

// gtest finds this PrintTo by argument-dependent lookup and prints the case's description instead
// of its raw bytes.
void PrintTo(const Edit& c, std::ostream* out) { *out << c.what; }

const Edit kEdits[] = {
    {"every point times ten",
     [](std::vector<Row>& rows, std::string&) {
         for (Row& r : rows)
             r.points += "0";
     },
     -2},
    {"one point", [](std::vector<Row>& rows, std::string&) { rows[3].points = "16"; }, -2},
    {"an element more",
     [](std::vector<Row>& rows, std::string&) {
         for (Row& r : rows)
             if (r.element == "管理幅度")
                 r.weight = "300";
         // 管理幅度 drops to 300, so 600 + 300 + 100 still makes 1000.
         rows.push_back({"责任", "决策", "", "100", "1", "无", "1", ""});
     },
     -2},
    {"an element less",
     [](std::vector<Row>& rows, std::string&) {
         rows.resize(2);
         // Only 专业知识's two rows remain, and its weight rises to 1000 to keep the sum.
         rows[0].weight = rows[1].weight = "1000";
     },
     -2},
    {"weights moved",
     [](std::vector<Row>& rows, std::string&) {
         for (Row& r : rows)
             r.weight = r.weight == "600" ? "500" : "500";
     },
     -2},
    {"a level more", [](std::vector<Row>& rows, std::string&) { rows.push_back({"责任", "管理幅度", "", "400", "3", "多", "25", ""}); },
     -2},
    {"a level nobody chose less", [](std::vector<Row>& rows, std::string&) { rows.erase(rows.begin() + 3); }, -2},
    {"an element renamed", [](std::vector<Row>& rows, std::string&) { rows[0].element = rows[1].element = "知识"; }, -2},
    {"definitions", [](std::vector<Row>& rows, std::string&) { rows[0].definition = "基本了解\r\n第二行"; }, 1},
    {"the name", [](std::vector<Row>&, std::string& name) { name = "新名字"; }, 1},
    {"the order", [](std::vector<Row>& rows, std::string&) { std::swap(rows[0], rows[3]); }, 1},
};

// The template, a project on it, and 甲's scores of 出纳.
class ScoredTemplate : public FreshDatabaseTest, public ::testing::WithParamInterface<Edit> {
protected:
    EmpApi emp;
    TplApi tpl;
    PrjApi prj;
    ScoApi sco;
    std::string id, project, post, judge;

    void SetUp() override
    {
        ASSERT_EQ(emp.addPost("财务部", "出纳", "职能类", ""), 1);
        ASSERT_EQ(emp.addEmployee("财务部", "出纳", "甲"), 1);
        post = emp.registerRows("0", "0", "1").at(0);
        judge = emp.registerRows("0", "0", "2").at(0);
        ASSERT_EQ(tpl.save("模板", "", "1", scoredRows()), 1);
        id = tpl.idOf("模板", "1");
        // One assignment in the object=a|b|c form that PrjApi::assignments rebuilds.
        ASSERT_EQ(prj.save("项目", id, "", "1", {post + "=甲|" + judge + "|100"}), 1);
        project = prj.idOf("项目", "1");
    }
    void score()
    {
        const Strings levels = sco.levels(id, "1");
        // Four level rows of seven entries each for kind "1", as in levelList.
        ASSERT_EQ(levels.size(), 28u);
        // Offset 6 of rows 0 and 2 is the level id: 0*7+6 = 6 and 2*7+6 = 20.
        ASSERT_EQ(sco.save(project, judge, post, "1", {levels[6], levels[20]}), 1); // 专业知识/1, 管理幅度/1
    }
    std::string total()
    {
        const Strings choices = sco.choices(project, judge, "1");
        int sum = 0;
        // Choices come in five-entry rows with points at offset 4: 10 for 专业知识/1 plus 5 for 管理幅度/1
        // gives 15.
        for (size_t i = 0; i + 4 < choices.size(); i += 5)
            sum += std::stoi(choices[i + 4]);
        return std::to_string(sum);
    }
};

TEST_P(ScoredTemplate, KeepsWhatScoresWereGivenOn)
{
    score();
    ASSERT_EQ(total(), "15");
    std::vector<Row> rows = scoredRows();
    std::string name = "模板";
    // The edit works on a fresh copy of the rows, not on what is stored.
    GetParam().change(rows, name);
    const Strings before = tpl.items("1");
    const int revision = tpl.revision(id);
    EXPECT_EQ(tpl.save(name, id, "1", rows), GetParam().answer);
    // A refused save must leave the items and the revision untouched; a saved one moves the
    // revision up by exactly one.
    if (GetParam().answer != 1) {
        EXPECT_EQ(tpl.items("1"), before);
        EXPECT_EQ(tpl.revision(id), revision);
    } else {
        EXPECT_EQ(tpl.revision(id), revision + 1);
    }
    EXPECT_EQ(total(), "15") << "a stored total never changes after the fact";
    // The judge's task stays marked as done, whatever happened to the template.
    EXPECT_EQ(sco.tasks("1", judge).at(3), "已完成");
}

// Without score() no scores exist, so every edit saves, including the ones refused above.
TEST_P(ScoredTemplate, IsFreeToChangeUntilScored)
{
    std::vector<Row> rows = scoredRows();
    std::string name = "模板";
    GetParam().change(rows, name);
    EXPECT_EQ(tpl.save(name, id, "1", rows), 1);
}

INSTANTIATE_TEST_SUITE_P(Edits, ScoredTemplate, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<Edit>& param) {
                             // Cases are named by index because their descriptions contain
                             // characters that gtest test names do not allow.
                             return "case" + std::to_string(param.index);
                         });

TEST_F(ScoredTemplate, ACopyUnderANewNameMayChangeEverything)
{
    score();
    std::vector<Row> rows = scoredRows();
    for (Row& r : rows)
        r.points += "0";
    EXPECT_EQ(tpl.save("模板", id, "1", rows), -2);
    // An empty id makes a new template; reusing the existing name answers 0 and saves nothing.
    EXPECT_EQ(tpl.save("模板", "", "1", rows), 0) << "a copy needs a name of its own";
    ASSERT_EQ(tpl.save("模板二", "", "1", rows), 1);
    // The items now cover both templates' four rows each.
    EXPECT_EQ(tpl.items("1").size(), 80u);
    EXPECT_EQ(total(), "15");
}

TEST_F(ScoredTemplate, ASaveOnAnOlderRevisionIsRefused)
{
    const int loaded = tpl.revision(id);
    ASSERT_GE(loaded, 0);
    // An unknown id and a non-numeric id both answer -1.
    EXPECT_EQ(tpl.revision("99999"), -1);
    EXPECT_EQ(tpl.revision("x"), -1);
    std::vector<Row> rows = scoredRows();
    rows[0].definition = "另一位管理员改的";
    ASSERT_EQ(tpl.saveAt("模板", id, "1", rows, loaded), 1);
    EXPECT_EQ(tpl.revision(id), loaded + 1);

    const Strings before = tpl.items("1");
    // loaded is now one revision behind, so this save is stale: it answers -3 and changes nothing,
    // not even the name.
    EXPECT_EQ(tpl.saveAt("改名", id, "1", scoredRows(), loaded), -3);
    EXPECT_EQ(tpl.items("1"), before);
    EXPECT_EQ(tpl.saveAt("模板", id, "1", scoredRows(), -1), -1);
    EXPECT_EQ(tpl.saveAt("模板", "99999", "1", scoredRows(), 0), -3) << "deleted meanwhile";
    // An empty id skips the revision check, so even revision 0 saves.
    EXPECT_EQ(tpl.saveAt("新模板", "", "1", scoredRows(), 0), 1) << "a new template has no revision to check";
}

} // namespace
