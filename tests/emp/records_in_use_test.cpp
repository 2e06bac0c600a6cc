// Posts and employees that a project evaluates or judges with stay, and so
// do the project's scores; what no project uses is deleted as before.
#include "db/driver.h"
#include "emp_api.h"
#include "fresh_database.h"
#include "prj_api.h"
#include "sco_api.h"
#include "tpl_api.h"

#include <gtest/gtest.h>

#include <map>

using namespace rwtest;

namespace {

// One deletion case: a label, the kind passed to deleteRecord and projectsUsing, the record's
// name, the expected answer (-2 while a project uses the record) and the project names expected.
struct Deletion {
    const char* what;
    const char* kind; // "1" a post, "2" an employee
    const char* name;
    int answer;
    Strings projects;
};

// gtest prints the label for a failing case instead of the struct's bytes.
void PrintTo(const Deletion& c, std::ostream* out) { *out << c.what; }

// Posts 出纳 (丙), 会计 (甲, 乙) and 车工 (丁); "岗位项目" evaluates 出纳 with
// 甲 as judge, who has scored it; "胜任力项目" evaluates 乙, judged by 甲.
class RecordsInUse : public FreshDatabaseTest, public ::testing::WithParamInterface<Deletion> {
protected:
    EmpApi emp;
    TplApi tpl;
    PrjApi prj;
    ScoApi sco;
    std::map<std::string, std::string> post, person;

    void SetUp() override
    {
        // Departments 财务部 and 生产部 are created by the first saves, under category 职能类.
        for (const auto& [department, name] : {std::pair{"财务部", "出纳"}, {"财务部", "会计"}, {"生产部", "车工"}})
            ASSERT_EQ(emp.addPost(department, name, "职能类", ""), 1);
        for (const auto& [name, of] : {std::pair{"甲", "会计"}, {"乙", "会计"}, {"丙", "出纳"}, {"丁", "车工"}})
            ASSERT_EQ(emp.addEmployee(std::string(of) == "车工" ? "生产部" : "财务部", of, name), 1);
        // Name-to-id maps for posts ("1") and employees ("2"), used to build project targets and
        // pick the ids to delete.
        post = emp.idsByName("1");
        person = emp.idsByName("2");
        ASSERT_EQ(tpl.save("岗位模板", "", "1", {{"维", "要素", "", "1000", "1", "低", "1", ""}}), 1);
        ASSERT_EQ(tpl.save("胜任力模板", "", "2", {{"维", "要素", "概述", "1000", "1", "低", "1", ""}}), 1);
        // The post project evaluates 出纳 and names 甲 as its judge, through 甲's employee id.
        ASSERT_EQ(prj.save("岗位项目", tpl.idOf("岗位模板", "1"), "", "1", {post["出纳"] + "=甲|" + person["甲"] + "|100"}),
                  1);
        // The competency project evaluates employee 乙, again judged by 甲.
        ASSERT_EQ(prj.save("胜任力项目", tpl.idOf("胜任力模板", "2"), "", "2", {person["乙"] + "=甲|" + person["甲"] + "|100"}),
                  1);
        const Strings levels = sco.levels(tpl.idOf("岗位模板", "1"), "1");
        ASSERT_EQ(levels.size(), 7u);
        // 甲 scores 出纳 in the post project with the last of the template's seven level texts.
        ASSERT_EQ(sco.save(prj.idOf("岗位项目", "1"), person["甲"], post["出纳"], "1", {levels[6]}), 1);
    }
    // The number of grid texts for a kind, with no filter.
    size_t rows(const std::string& kind) const { return emp.registerRows("0", "0", kind).size(); }
};

const Deletion kDeletions[] = {
    {"an evaluated post", "1", "出纳", -2, {"岗位项目"}},
    {"a post whose employees judge and are evaluated", "1", "会计", -2, {"岗位项目", "胜任力项目"}},
    {"a judge", "2", "甲", -2, {"岗位项目", "胜任力项目"}},
    {"an evaluated person", "2", "乙", -2, {"胜任力项目"}},
    {"an employee of an evaluated post", "2", "丙", 1, {}},
    {"a post no project uses", "1", "车工", 1, {}},
    {"an employee no project uses", "2", "丁", 1, {}},
};

TEST_P(RecordsInUse, GoOnlyWhenNoProjectUsesThem)
{
    const Deletion& c = GetParam();
    const std::string id = std::string(c.kind) == "1" ? post[c.name] : person[c.name];
    // The counts are taken before the deletion, to compare after it.
    const size_t posts = rows("1"), staff = rows("2");
    const Strings judges = prj.judges("1"), persons = prj.objects("2");
    EXPECT_EQ(emp.projectsUsing(c.kind, id), c.projects);
    EXPECT_EQ(emp.deleteRecord(c.kind, id), c.answer);
    // A refused deletion leaves both grids as they were. An accepted one shrinks the grid of the
    // deleted kind.
    if (c.answer != 1) {
        EXPECT_EQ(rows("1"), posts);
        EXPECT_EQ(rows("2"), staff);
    } else {
        EXPECT_LT(rows(c.kind), c.kind == std::string("1") ? posts : staff);
    }
    // The projects and the scores are whole either way.
    EXPECT_EQ(prj.judges("1"), judges);
    EXPECT_EQ(prj.objects("2"), persons);
    EXPECT_EQ(sco.choices(prj.idOf("岗位项目", "1"), person["甲"], "1").size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordsInUse, ::testing::ValuesIn(kDeletions),
                         [](const ::testing::TestParamInfo<Deletion>& param) {
                             // Cases are named by index, since labels with spaces and Chinese text
                             // are not valid test names.
                             return "case" + std::to_string(param.index);
                         });

TEST_P(RecordsInUse, GoOnceTheirProjectsHaveGone)
{
    const Deletion& c = GetParam();
    // Both projects go first, so none of the seven records is in use any more.
    ASSERT_EQ(prj.remove(prj.idOf("岗位项目", "1"), "1"), 1);
    ASSERT_EQ(prj.remove(prj.idOf("胜任力项目", "2"), "2"), 1);
    const std::string id = std::string(c.kind) == "1" ? post[c.name] : person[c.name];
    EXPECT_TRUE(emp.projectsUsing(c.kind, id).empty());
    EXPECT_EQ(emp.deleteRecord(c.kind, id), 1);
}

TEST(RecordsInUseArguments, AnswerNoProjects)
{
    FreshDatabase database;
    EmpApi emp;
    // An unknown kind, a non-numeric id, an empty id and an absent id all report no projects.
    for (const auto& [kind, id] : {std::pair{"3", "1"}, {"1", "x"}, {"2", ""}, {"1", "99999"}})
        EXPECT_TRUE(emp.projectsUsing(kind, id).empty()) << kind << "/" << id;
}

} // namespace
