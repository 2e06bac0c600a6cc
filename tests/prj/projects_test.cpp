// The project library through its real exports, with the scores that a
// project's changes keep or remove.
#include "db/driver.h"
#include "emp_api.h"
#include "fresh_database.h"
#include "prj_api.h"
#include "tpl_api.h"

#include <gtest/gtest.h>

#include <map>

using namespace rwtest;

namespace {

using Strings = PrjApi::Strings;

// An organisation with posts and employees, a template of each kind.
class Projects : public FreshDatabaseTest {
public:
    EmpApi emp;
    TplApi tpl;
    PrjApi prj;
    std::map<std::string, std::string> post, person; // name -> id
    std::string postTemplate, competencyTemplate;

protected:
    // Both posts sit in 财务部 and all three employees hold 会计. The post template, kind "1", has two
    // levels (1 低, 2 高); the competency template, kind "2", has one.
    void SetUp() override
    {
        for (const char* name : {"会计", "出纳"})
            EXPECT_EQ(emp.addPost("财务部", name, "职能类", ""), 1);
        for (const char* name : {"甲", "乙", "丙"})
            EXPECT_EQ(emp.addEmployee("财务部", "会计", name), 1);
        post = emp.idsByName("1");
        person = emp.idsByName("2");
        EXPECT_EQ(tpl.save("岗位模板", "", "1",
                           {{"维", "要素", "", "1000", "1", "低", "1", ""}, {"维", "要素", "", "1000", "2", "高", "2", ""}}),
                  1);
        EXPECT_EQ(tpl.save("胜任力模板", "", "2", {{"维", "要素", "概述", "1000", "1", "低", "1", ""}}), 1);
        postTemplate = tpl.idOf("岗位模板", "1");
        competencyTemplate = tpl.idOf("胜任力模板", "2");
    }
    // A judge entry has the form name|employee id|weight.
    std::string judge(const char* name, int weight) const
    {
        return std::string(name) + "|" + person.at(name) + "|" + std::to_string(weight);
    }
    // A valid kind "1" assignment: 出纳 judged by 乙 and 甲, 会计 by 丙.
    Strings standard() const
    {
        // Entries have the form object id=judge,judge. The weights for each object add up to 100:
        // 60+40 for 出纳 and 100 for 会计.
        return {post.at("出纳") + "=" + judge("乙", 60) + "," + judge("甲", 40), post.at("会计") + "=" + judge("丙", 100)};
    }
    // Stores a choice directly, as the scoring sheet will.
    void choose(const std::string& project, const char* judgeName, const std::string& object)
    {
        // Writes the row straight into sco, using the post template's first item by id and its
        // dimension id, so that no scoring export is needed.
        auto db = rw::db::openDatabase(database.file());
        auto level = db->prepare("SELECT id, ysid FROM tpl_item WHERE tplid = ? ORDER BY id LIMIT 1");
        level->bind(1, std::int64_t(std::stoll(postTemplate)));
        ASSERT_TRUE(level->step());
        db->prepare("INSERT INTO sco (prjid, empid, objid, ysid, itemid) VALUES (?, ?, ?, ?, ?)")
            ->bindAll(std::int64_t(std::stoll(project)), std::int64_t(std::stoll(person.at(judgeName))),
                      std::int64_t(std::stoll(object)), level->integer(1), level->integer(0))
            .execute();
    }
    // Counts choices over every project, so each test reads it as the total left in its fresh
    // database.
    size_t choices()
    {
        auto db = rw::db::openDatabase(database.file());
        auto count = db->prepare("SELECT COUNT(*) AS n FROM sco");
        count->step();
        return static_cast<size_t>(count->integer(0));
    }
};

TEST_F(Projects, TheAssignmentListComesBackInItsOrder)
{
    ASSERT_EQ(prj.save("2026年岗位评估", postTemplate, "", "1", standard()), 1);
    const std::string id = prj.idOf("2026年岗位评估", "1");
    // Projects come back as triples of id, name and template id.
    EXPECT_EQ(prj.projects("", "1"), (Strings{id, "2026年岗位评估", postTemplate}));
    EXPECT_EQ(prj.assignments(id, "1"), standard());
    // Objects and scorers come back as id/name/member-id triples in assignment order, so 乙 comes
    // before 甲 as listed in standard(). members() with 0 gives the objects and with 1 the judges,
    // as id/name pairs.
    EXPECT_EQ(prj.objects("1"), (Strings{id, "出纳", post.at("出纳"), id, "会计", post.at("会计")}));
    EXPECT_EQ(prj.scorers("1"), (Strings{id, "乙", person.at("乙"), id, "甲", person.at("甲"), id, "丙", person.at("丙")}));
    EXPECT_EQ(prj.members(id, 0, "1"), (Strings{post.at("出纳"), "出纳", post.at("会计"), "会计"}));
    EXPECT_EQ(prj.members(id, 1, "1"), (Strings{person.at("乙"), "乙", person.at("甲"), "甲", person.at("丙"), "丙"}));
    EXPECT_TRUE(prj.members(id, 1, "2").empty()) << "the kind must match";
    EXPECT_TRUE(prj.projects("", "2").empty());

    // Employees are the objects of kind 2.
    ASSERT_EQ(prj.save("胜任力", competencyTemplate, "", "2", {person.at("丙") + "=" + judge("甲", 100)}), 1);
    // Index 1 is the name in the first triple; in kind "2" the object is an employee, not a post.
    EXPECT_EQ(prj.objects("2")[1], "丙");
}

TEST_F(Projects, NamesAreUniqueWithinAKind)
{
    ASSERT_EQ(prj.save("项目", postTemplate, "", "1", standard()), 1);
    // The name is trimmed before the check, so " 项目 " collides with 项目 and the answer is 0, not
    // -1.
    EXPECT_EQ(prj.save(" 项目 ", postTemplate, "", "1", standard()), 0);
    ASSERT_EQ(prj.save("另一个", postTemplate, "", "1", standard()), 1);
    EXPECT_EQ(prj.save("项目", postTemplate, prj.idOf("另一个", "1"), "1", standard()), 0);
    // Saving under the project's own id keeps its name, so this counts as no collision.
    EXPECT_EQ(prj.save("项目", postTemplate, prj.idOf("项目", "1"), "1", standard()), 1) << "its own name";
    EXPECT_EQ(prj.save("项目", competencyTemplate, "", "2", {person.at("甲") + "=" + judge("乙", 100)}), 1);
    // Only 项目 contains 项 in kind "1"; one triple gives 3 strings, and the kind "2" 项目 is not
    // counted.
    EXPECT_EQ(prj.projects("项", "1").size(), 3u);
}

// One refused save: a builder for the assignment list, which template to use, and which project id
// to save into.
struct BadSave {
    const char* what;
    Strings (*assignments)(const Projects&);
    const char* templateOf; // "post", "competency"
    const char* projectId;  // "", "unknown", "other kind"
};

void PrintTo(const BadSave& c, std::ostream* out) { *out << c.what; }

// The helpers are static and take the fixture because kRefused holds captureless lambdas stored as
// plain function pointers. j takes the weight as text so that entries like "abc" or "-20" can be
// built.
class RefusedSaves : public Projects, public ::testing::WithParamInterface<BadSave> {
public:
    static std::string p(const Projects& t, const char* name) { return t.post.at(name); }
    static std::string j(const Projects& t, const char* name, const char* weight)
    {
        return std::string(name) + "|" + t.person.at(name) + "|" + weight;
    }
};

const BadSave kRefused[] = {
    {"no objects", [](const Projects&) { return Strings{}; }, "post", ""},
    {"no equals sign", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + RefusedSaves::j(t, "甲", "100")}; }, "post", ""},
    {"an object that is no number", [](const Projects& t) { return Strings{"会计=" + RefusedSaves::j(t, "甲", "100")}; }, "post", ""},
    {"a judge entry of two parts", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=甲|100"}; }, "post", ""},
    {"a weight that is no number", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=" + RefusedSaves::j(t, "甲", "abc")}; }, "post", ""},
    {"-20 and 120", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=" + RefusedSaves::j(t, "甲", "-20") + "," + RefusedSaves::j(t, "乙", "120")}; }, "post", ""},
    {"60 and 50", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=" + RefusedSaves::j(t, "甲", "60") + "," + RefusedSaves::j(t, "乙", "50")}; }, "post", ""},
    {"an object without judges", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=0"}; }, "post", ""},
    {"an object twice", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=" + RefusedSaves::j(t, "甲", "100"), RefusedSaves::p(t, "会计") + "=" + RefusedSaves::j(t, "乙", "100")}; }, "post", ""},
    {"a judge twice", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=" + RefusedSaves::j(t, "甲", "50") + "," + RefusedSaves::j(t, "甲", "50")}; }, "post", ""},
    {"an object that is no post", [](const Projects& t) { return Strings{"99999=" + RefusedSaves::j(t, "甲", "100")}; }, "post", ""},
    {"a judge who is no employee", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=某人|99999|100"}; }, "post", ""},
    {"a quote in a name", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=甲'|" + t.person.at("甲") + "|100"}; }, "post", ""},
    {"a template of the other kind", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=" + RefusedSaves::j(t, "甲", "100")}; }, "competency", ""},
    {"an unknown project", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=" + RefusedSaves::j(t, "甲", "100")}; }, "post", "unknown"},
    {"a project of the other kind", [](const Projects& t) { return Strings{RefusedSaves::p(t, "会计") + "=" + RefusedSaves::j(t, "甲", "100")}; }, "post", "other kind"},
};

TEST_P(RefusedSaves, LeaveEverythingAsItWas)
{
    // Sets up one project of each kind, so the checks below can see that a refused save leaves
    // both untouched.
    ASSERT_EQ(prj.save("已有", postTemplate, "", "1", standard()), 1);
    ASSERT_EQ(prj.save("胜任力", competencyTemplate, "", "2", {person.at("甲") + "=" + judge("乙", 100)}), 1);
    const BadSave& c = GetParam();
    const std::string templateId = std::string(c.templateOf) == "post" ? postTemplate : competencyTemplate;
    std::string id = c.projectId;
    if (id == "unknown")
        id = "99999";
    else if (id == "other kind")
        id = prj.idOf("胜任力", "2");
    const Strings before = prj.judges("1");
    EXPECT_EQ(prj.save("新项目", templateId, id, "1", c.assignments(*this)), -1);
    // Tries the same bad list as an update of 已有, or against the case's chosen id when one is
    // given.
    EXPECT_EQ(prj.save("已有", templateId, id.empty() ? prj.idOf("已有", "1") : id, "1", c.assignments(*this)), -1);
    // Still one triple (3 strings) per kind: no 新项目 appeared and nothing was renamed.
    EXPECT_EQ(prj.projects("", "1").size(), 3u);
    EXPECT_EQ(prj.judges("1"), before);
    EXPECT_EQ(prj.projects("", "2").size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Lists, RefusedSaves, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<BadSave>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST_F(Projects, ScoresStayWithRenamesAndWeightsAndGoWithTheirJudge)
{
    ASSERT_EQ(prj.save("项目", postTemplate, "", "1", standard()), 1);
    const std::string id = prj.idOf("项目", "1");
    // Three choices: 乙 and 甲 on 出纳, 丙 on 会计.
    choose(id, "乙", post.at("出纳"));
    choose(id, "甲", post.at("出纳"));
    choose(id, "丙", post.at("会计"));
    ASSERT_EQ(choices(), 3u);

    // Renamed, weights changed: every choice stays.
    Strings changed = {post.at("出纳") + "=" + judge("乙", 30) + "," + judge("甲", 70), post.at("会计") + "=" + judge("丙", 100)};
    ASSERT_EQ(prj.save("新名字", postTemplate, id, "1", changed), 1);
    EXPECT_EQ(choices(), 3u);

    // 甲 leaves 出纳, 会计 leaves the project: their choices go once the
    // save says so.
    const Strings smaller = {post.at("出纳") + "=" + judge("乙", 100)};
    // 甲 leaves 出纳 and 会计 leaves with 丙, so two choices would go. The plain save answers -4 and
    // keeps all 3 choices.
    EXPECT_EQ(prj.save("新名字", postTemplate, id, "1", smaller), -4);
    EXPECT_EQ(choices(), 3u);
    // The last argument lists the object|judge pairs whose choices may be dropped. With both lost
    // pairs named and the current revision, the save goes through and only 乙's choice remains.
    ASSERT_EQ(prj.saveAt("新名字", postTemplate, id, "1", smaller, prj.revision(id, "1"),
                         {post.at("出纳") + "|" + person.at("甲"), post.at("会计") + "|" + person.at("丙")}),
              1);
    EXPECT_EQ(choices(), 1u);

    // Another template while choices exist: refused, nothing changed.
    ASSERT_EQ(tpl.save("另一模板", "", "1", {{"维", "要素", "", "1000", "1", "低", "1", ""}}), 1);
    // Changing the template while any choice exists answers -2, and the stored template id (index
    // 2 of the triple) stays the same.
    EXPECT_EQ(prj.save("新名字", tpl.idOf("另一模板", "1"), id, "1", {post.at("出纳") + "=" + judge("乙", 100)}), -2);
    EXPECT_EQ(prj.projects("", "1")[2], postTemplate);

    // The template in use cannot go, nor can a level that holds a choice.
    EXPECT_EQ(tpl.remove(postTemplate), 0);
    // Dropping level 1, which holds 乙's choice, answers -2.
    EXPECT_EQ(tpl.save("岗位模板", postTemplate, "1", {{"维", "要素", "", "1000", "2", "高", "2", ""}}), -2);
    // 30 is three kind "1" items of 10 strings each: the two levels of 岗位模板 and the one of 另一模板.
    EXPECT_EQ(tpl.items("1").size(), 30u) << "the template keeps both levels";
    EXPECT_EQ(tpl.save("岗位模板", postTemplate, "1",
                       {{"维", "要素", "", "1000", "1", "很低", "1", ""}, {"维", "要素", "", "1000", "2", "高", "2", ""}}),
              1)
        << "a definition may change";

    // Deleting the project takes its choices along; then the template may go.
    EXPECT_EQ(prj.remove(id, "2"), -1) << "the kind must match";
    // Removal needs the matching kind. It takes the project's choices, objects and judges along,
    // and a second removal answers -1.
    EXPECT_EQ(prj.remove(id, "1"), 1);
    EXPECT_EQ(choices(), 0u);
    EXPECT_TRUE(prj.projects("", "1").empty());
    EXPECT_TRUE(prj.objects("1").empty());
    EXPECT_TRUE(prj.judges("1").empty());
    EXPECT_EQ(prj.remove(id, "1"), -1);
    EXPECT_EQ(tpl.remove(postTemplate), 1);
}

TEST_F(Projects, ASaveOnAnOlderRevisionIsRefusedWithNothingChanged)
{
    ASSERT_EQ(prj.save("项目", postTemplate, "", "1", standard()), 1);
    const std::string id = prj.idOf("项目", "1");
    // Each successful saveAt raises the revision by one; a new project starts at 0.
    const int loaded = prj.revision(id, "1");
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(prj.revision(id, "2"), -1) << "the kind must match";
    EXPECT_EQ(prj.revision("99999", "1"), -1);

    // Administrator B adds 丙 to 出纳, and 丙 scores it.
    const Strings withBing = {post.at("出纳") + "=" + judge("乙", 40) + "," + judge("甲", 40) + "," + judge("丙", 20),
                              post.at("会计") + "=" + judge("丙", 100)};
    // Stands for a second administrator saving on top of the loaded revision.
    ASSERT_EQ(prj.saveAt("项目", postTemplate, id, "1", withBing, loaded), 1);
    EXPECT_EQ(prj.revision(id, "1"), loaded + 1);
    choose(id, "丙", post.at("出纳"));

    // Administrator A, still on what he loaded, renames it: refused.
    EXPECT_EQ(prj.saveAt("改名", postTemplate, id, "1", standard(), loaded), -3);
    EXPECT_EQ(prj.projects("", "1"), (Strings{id, "项目", postTemplate}));
    EXPECT_EQ(prj.assignments(id, "1"), withBing);
    EXPECT_EQ(choices(), 1u);
    EXPECT_EQ(prj.revision(id, "1"), loaded + 1);

    // A project deleted meanwhile is no place to save to either.
    EXPECT_EQ(prj.saveAt("项目", postTemplate, "99999", "1", standard(), 0), -3);
    EXPECT_EQ(prj.saveAt("项目", postTemplate, id, "1", withBing, -1), -1);
    // A new project has no revision to check.
    EXPECT_EQ(prj.saveAt("新项目", postTemplate, "", "1", standard(), 0), 1);
    EXPECT_EQ(prj.revision(prj.idOf("新项目", "1"), "1"), 0);
}

TEST_F(Projects, AJudgeWithChoicesLeavesOnlyWhenTheSaveSaysSo)
{
    ASSERT_EQ(prj.save("项目", postTemplate, "", "1", standard()), 1);
    const std::string id = prj.idOf("项目", "1");
    choose(id, "乙", post.at("出纳"));
    choose(id, "丙", post.at("会计"));
    const Strings before = prj.assignments(id, "1");
    // 乙 leaves 出纳; 甲 (no choices) takes his weight.
    const Strings without = {post.at("出纳") + "=" + judge("甲", 100), post.at("会计") + "=" + judge("丙", 100)};
    const std::string yi = post.at("出纳") + "|" + person.at("乙");

    // Each lost pair comes back as four strings: object id, judge id, object name, judge name.
    EXPECT_EQ(prj.scoresLost(id, "1", without), (Strings{post.at("出纳"), person.at("乙"), "出纳", "乙"}));
    EXPECT_TRUE(prj.scoresLost(id, "1", standard()).empty());
    // Dropping 会计 loses 丙's choice on it, even though 丙 never appears in the new list.
    EXPECT_EQ(prj.scoresLost(id, "1", {post.at("出纳") + "=" + judge("乙", 100)}),
              (Strings{post.at("会计"), person.at("丙"), "会计", "丙"}))
        << "an object leaving takes its judges along";
    // A wrong kind or an id that is no number gives an empty list, not an error.
    EXPECT_TRUE(prj.scoresLost(id, "2", without).empty());
    EXPECT_TRUE(prj.scoresLost("x", "1", without).empty());

    const int revision = prj.revision(id, "1");
    // Neither an empty list nor a pair that holds no lost choice permits the loss: both answer -4
    // and leave the assignments and both choices as they were.
    for (const Strings& allowed : {Strings{}, Strings{post.at("会计") + "|" + person.at("乙")}}) {
        EXPECT_EQ(prj.saveAt("项目", postTemplate, id, "1", without, revision, allowed), -4);
        EXPECT_EQ(prj.assignments(id, "1"), before);
        EXPECT_EQ(choices(), 2u);
    }
    EXPECT_EQ(prj.save("项目", postTemplate, id, "1", without), -4) << "the plain save drops nothing either";
    // An allowed pair that is no id pair makes the call itself invalid (-1), not a refused loss.
    EXPECT_EQ(prj.saveAt("项目", postTemplate, id, "1", without, revision, {"x|1"}), -1);
    EXPECT_EQ(prj.revision(id, "1"), revision) << "a refused save is no save";

    ASSERT_EQ(prj.saveAt("项目", postTemplate, id, "1", without, revision, {yi}), 1);
    EXPECT_EQ(prj.assignments(id, "1"), without);
    EXPECT_EQ(choices(), 1u) << "丙's choice stays";
}

TEST_F(Projects, TheScoreLibraryRemovesAProjectsChoices)
{
    ASSERT_EQ(prj.save("项目", postTemplate, "", "1", standard()), 1);
    const std::string id = prj.idOf("项目", "1");
    choose(id, "乙", post.at("出纳"));
    // Loads the score library and calls its exports directly. They take the project id and kind as
    // C strings.
    Library sco("sco");
    auto* byProject = sco.fn<int(const char*, const char*)>("del_sco_prjid");
    auto* totals = sco.fn<int(const char*, const char*)>("del_sco_hz");
    // The wrong kind answers 0 and removes nothing; the right kind removes the choice and answers
    // 1.
    EXPECT_EQ(byProject(id.c_str(), "2"), 0);
    EXPECT_EQ(choices(), 1u);
    EXPECT_EQ(byProject(id.c_str(), "1"), 1);
    EXPECT_EQ(choices(), 0u);
    // Removing totals answers 1 for a real project id and 0 for an id that is no number.
    EXPECT_EQ(totals(id.c_str(), "1"), 1);
    EXPECT_EQ(totals("x", "1"), 0);
    EXPECT_EQ(prj.projects("", "1").size(), 3u) << "the project itself stays";
}

} // namespace
