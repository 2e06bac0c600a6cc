// The scoring library through its real exports: choices stored per
// project, judge, object and element; task states; result files.
#include "db/backup.h"
#include "db/driver.h"
#include "emp_api.h"
#include "fresh_database.h"
#include "prj_api.h"
#include "python_tools.h"
#include "sco_api.h"
#include "test_controls.h"
#include "tpl_api.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

using namespace rwtest;

namespace {

using Strings = ScoApi::Strings;

class Scores : public FreshDatabaseTest {
public:
    EmpApi emp;
    TplApi tpl;
    PrjApi prj;
    ScoApi sco;
    std::map<std::string, std::string> post, person, level; // level: "E1/2" -> id
    std::string templateId, project, other;

protected:
    void SetUp() override { build(); }

    void build()
    {
        post.clear();
        person.clear();
        level.clear();
        for (const char* name : {"出纳", "会计"})
            ASSERT_EQ(emp.addPost("财务部", name, "职能类", std::string(name) + "的职责"), 1);
        for (const char* name : {"甲", "乙", "丙"})
            ASSERT_EQ(emp.addEmployee("财务部", "会计", name), 1);
        const Strings posts = emp.registerRows("0", "0", "1");
        for (size_t i = 0; i + 6 < posts.size(); i += 7)
            post[posts[i + 2]] = posts[i];
        const Strings staff = emp.registerRows("0", "0", "2");
        for (size_t i = 0; i + 8 < staff.size(); i += 9)
            person[staff[i + 4]] = staff[i];
        ASSERT_EQ(tpl.save("模板", "", "1",
                           {{"维一", "E1", "", "600", "1", "无", "0", ""},
                            {"维一", "E1", "", "600", "2", "有", "10", ""},
                            {"维二", "E2", "", "400", "1", "低", "5", ""},
                            {"维二", "E2", "", "400", "2", "高", "20", ""}}),
                  1);
        templateId = tpl.idOf("模板", "1");
        const Strings elements = sco.elements(templateId);
        const Strings levels = sco.levels(templateId, "1");
        std::map<std::string, std::string> elementName;
        for (size_t i = 0; i + 3 < elements.size(); i += 4)
            elementName[elements[i + 1]] = elements[i + 3];
        for (size_t i = 0; i + 6 < levels.size(); i += 7)
            level[elementName[levels[i + 1]] + "/" + levels[i + 3]] = levels[i + 6];
        ASSERT_EQ(prj.save("项目", templateId, "", "1",
                           {post["出纳"] + "=甲|" + person["甲"] + "|60,乙|" + person["乙"] + "|40",
                            post["会计"] + "=甲|" + person["甲"] + "|100"}),
                  1);
        ASSERT_EQ(prj.save("另一项目", templateId, "", "1", {post["出纳"] + "=丙|" + person["丙"] + "|100"}), 1);
        project = prj.idOf("项目", "1");
        other = prj.idOf("另一项目", "1");
    }
    // Stored choices of a judge as "object:level" texts.
    Strings stored(const std::string& judge, const std::string& in = "")
    {
        const Strings list = sco.choices(in.empty() ? project : in, person[judge], "1");
        Strings out;
        for (size_t i = 0; i + 4 < list.size(); i += 5)
            out.push_back(list[i] + ":" + list[i + 3]);
        return out;
    }
    std::string state(const std::string& judge, const std::string& in)
    {
        const Strings tasks = sco.tasks("1", judge.empty() ? "" : person[judge]);
        for (size_t i = 0; i + 3 < tasks.size(); i += 4)
            if (tasks[i] == in)
                return tasks[i + 3];
        return "(none)";
    }
};

TEST_F(Scores, TheTemplateAndTheTasksAsTheSheetReadsThem)
{
    const Strings elements = sco.elements(templateId);
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_EQ(elements[2], "维一");
    EXPECT_EQ(elements[3], "E1");
    EXPECT_EQ(elements[7], "E2");
    const Strings levels = sco.levels(templateId, "1");
    ASSERT_EQ(levels.size(), 28u);
    EXPECT_EQ(levels[0], elements[0]) << "dimension ids agree";
    EXPECT_EQ(levels[1], elements[1]);
    EXPECT_EQ(levels[3], "1");
    EXPECT_EQ(levels[4], "无");
    EXPECT_EQ(levels[5], "0");
    EXPECT_EQ(sco.levels(templateId, "2").size(), 32u) << "kind 2 adds the summary";

    EXPECT_EQ(sco.tasks("1", person["甲"]), (Strings{project, "项目", templateId, "未评估"}));
    EXPECT_EQ(sco.tasks("1", person["丙"]), (Strings{other, "另一项目", templateId, "未评估"}));
    EXPECT_TRUE(sco.tasks("1", "99999").empty()) << "an unknown user sees nothing";
    EXPECT_TRUE(sco.tasks("2", person["甲"]).empty());
    const Strings objects = sco.objects(person["乙"], "1");
    EXPECT_EQ(objects, (Strings{project, "出纳", post["出纳"], "出纳的职责", "财务部"}));
    EXPECT_EQ(sco.objects(person["甲"], "1").size(), 10u);
    EXPECT_EQ(sco.objects("", "1").size(), 15u) << "the administrator sees every object";
    EXPECT_EQ(state("", project), "0/2人已完成");
}

TEST_F(Scores, ASaveReplacesTheObjectsChoicesAsAWhole)
{
    const std::string object = post["出纳"];
    ASSERT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/2"], level["E2/1"]}), 1);
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E1/2"], object + ":" + level["E2/1"]}));
    // The choice records carry the level's point text.
    const Strings records = sco.choices(project, person["甲"], "1");
    EXPECT_EQ(records[4], "10");
    EXPECT_EQ(records[9], "5");
    ASSERT_EQ(sco.save(project, person["甲"], object, "1", {level["E2/2"]}), 1);
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E2/2"]}));

    // Refused, and nothing changes: no judge of the object, a level of no
    // element of the template, two levels of one element, no or an unknown user.
    EXPECT_EQ(sco.save(project, person["乙"], post["会计"], "1", {level["E1/1"]}), 0);
    EXPECT_EQ(sco.save(project, person["甲"], object, "1", {"99999"}), 0);
    EXPECT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/1"], level["E1/2"]}), 0);
    EXPECT_EQ(sco.save(project, "", object, "1", {level["E1/1"]}), 0);
    EXPECT_EQ(sco.save(project, "99999", object, "1", {level["E1/1"]}), 0);
    EXPECT_EQ(sco.save(project, person["甲"], object, "2", {level["E1/1"]}), 0);
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E2/2"]}));
    EXPECT_TRUE(sco.choices(project, "", "1").empty()) << "no user is not everybody";
}

TEST_F(Scores, TheDeleteThenInsertSequenceStoresExactlyItsLevels)
{
    const std::string object = post["会计"];
    ASSERT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/1"], level["E2/1"]}), 1);
    EXPECT_EQ(sco.remove(project, person["甲"], object, "1"), 1);
    EXPECT_EQ(sco.insert(project, person["甲"], level["E1/2"], object, "1"), 1);
    EXPECT_EQ(sco.insert(project, person["甲"], level["E2/2"], object, "1"), 1);
    EXPECT_EQ(sco.insert(project, person["甲"], level["E2/1"], object, "1"), 1) << "replaces its element's level";
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E1/2"], object + ":" + level["E2/1"]}));
    EXPECT_EQ(sco.remove(project, "", object, "1"), 0);
    EXPECT_EQ(sco.insert(project, "", level["E1/1"], object, "1"), 0);
    EXPECT_EQ(sco.insert(project, person["乙"], level["E1/1"], object, "1"), 0) << "乙 does not judge 会计";
    EXPECT_EQ(stored("甲").size(), 2u);
}

TEST_F(Scores, AFailingWriteLeavesTheStoredChoicesAsTheyWere)
{
    const std::string object = post["出纳"];
    ASSERT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/1"], level["E2/1"]}), 1);
    refuseInserts(database.file(), "sco", "NEW.itemid = " + level["E2/2"]);
    EXPECT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/2"], level["E2/2"]}), 0);
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E1/1"], object + ":" + level["E2/1"]}));
}

TEST_F(Scores, AProjectIsFinishedWhenEveryObjectHasEveryElement)
{
    EXPECT_EQ(state("甲", project), "未评估");
    ASSERT_EQ(sco.save(project, person["甲"], post["出纳"], "1", {level["E1/1"], level["E2/1"]}), 1);
    EXPECT_EQ(state("甲", project), "评估中");
    ASSERT_EQ(sco.save(project, person["甲"], post["会计"], "1", {level["E1/1"]}), 1);
    EXPECT_EQ(state("甲", project), "评估中") << "one element is still open";
    // Complete although worth nothing: 0 + 0.
    executeDirectly(database.file(), "UPDATE tpl_item SET dz = 0");
    ASSERT_EQ(sco.save(project, person["甲"], post["会计"], "1", {level["E1/1"], level["E2/1"]}), 1);
    EXPECT_EQ(state("甲", project), "已完成");
    EXPECT_EQ(state("", project), "1/2人已完成");
    ASSERT_EQ(sco.save(project, person["乙"], post["出纳"], "1", {level["E1/2"], level["E2/2"]}), 1);
    EXPECT_EQ(state("", project), "2/2人已完成");
    EXPECT_EQ(state("乙", project), "已完成");
}

// The sheet's lists for one judge, as the client hands them to the export.
struct SheetLists {
    Strings elements, levels, choices, objects;
    TestGrid grid;
};

SheetLists sheetOf(Scores& t, const std::string& judge)
{
    SheetLists s;
    s.elements = t.sco.elements(t.templateId);
    s.levels = t.sco.levels(t.templateId, "1");
    const Strings stored = t.sco.choices(t.project, t.person[judge], "1");
    for (size_t i = 0; i + 4 < stored.size(); i += 5)
        s.choices.push_back(stored[i] + "," + stored[i + 1] + "," + stored[i + 2] + "," + stored[i + 3] + "," +
                            stored[i + 4]);
    s.objects = t.sco.objects(t.person[judge], "1");
    s.grid.rows.push_back({"", "", "", "", ""});
    int number = 0;
    for (size_t i = 0; i + 4 < s.objects.size(); i += 5)
        if (s.objects[i] == t.project)
            s.grid.rows.push_back({std::to_string(++number), s.objects[i + 4] + "—" + s.objects[i + 1], "(x)",
                                   s.objects[i + 2], "1"});
    return s;
}

int exportSheet(Scores& t, SheetLists& s, const std::string& judgeName, const std::string& file)
{
    ListArg elements(s.elements), levels(s.levels), choices(s.choices), objects(s.objects);
    return t.sco.lib.fn<int(const RwGrid*, const RwList*, const RwList*, const RwList*, const RwList*, const char*,
                            const char*, const char*, const char*, const char*)>("pg_dc_excel")(
        &s.grid.ref, elements.get(), levels.get(), choices.get(), objects.get(), file.c_str(), "项目",
        judgeName.c_str(), t.project.c_str(), "1");
}

TEST_F(Scores, ResultsScoredOnACopyImportIntoTheMasterAsTheyWere)
{
    // The master, closed so that its file holds everything, is copied.  A
    // server's judges score on the master itself; their choices are taken
    // out again before the import.
    const std::string master = database.file();
    std::string copy = master;
    if (!onServer()) {
        copy = (database.directory() / "copy.db").string();
        setenv("RANKWISE_DB", (database.directory() / "elsewhere.db").string().c_str(), 1);
        sco.tasks("1", "");
        prj.projects("", "1");
        tpl.names("", "1");
        emp.departments();
        std::filesystem::copy_file(master, copy);
    }

    setenv("RANKWISE_DB", copy.c_str(), 1);
    ASSERT_EQ(sco.save(project, person["甲"], post["出纳"], "1", {level["E1/2"], level["E2/1"]}), 1);
    ASSERT_EQ(sco.save(project, person["甲"], post["会计"], "1", {level["E1/1"], level["E2/2"]}), 1);
    const Strings scoredOnCopy = stored("甲");
    SheetLists sheet = sheetOf(*this, "甲");
    const std::string xls = (database.directory() / "甲.xls").string();
    const std::string xlsx = (database.directory() / "甲.xlsx").string();
    ASSERT_EQ(exportSheet(*this, sheet, "甲", xls), 1);
    ASSERT_EQ(exportSheet(*this, sheet, "甲", xlsx), 1);
    // Incomplete results do not leave the sheet.
    SheetLists partial = sheetOf(*this, "甲");
    partial.choices.pop_back();
    EXPECT_EQ(exportSheet(*this, partial, "甲", (database.directory() / "partial.xls").string()), 0);
    EXPECT_EQ(exportSheet(*this, sheet, "无此人", (database.directory() / "nobody.xls").string()), 0);
    // A person can read it.
    const std::string rows = sheetTool("rows", xls);
    EXPECT_NE(rows.find("岗位评估结果"), std::string::npos);
    EXPECT_NE(rows.find("有"), std::string::npos);

    setenv("RANKWISE_DB", master.c_str(), 1);
    if (onServer())
        executeDirectly(master, "DELETE FROM sco");
    EXPECT_TRUE(stored("甲").empty());
    EXPECT_EQ(sco.import({xls}, project, "1"), Strings{""});
    EXPECT_EQ(stored("甲"), scoredOnCopy);
    const auto safety = rw::db::safetyCopies((database.directory() / "safety").string());
    ASSERT_EQ(safety.size(), onServer() ? 0u : 1u) << "an import keeps a copy of the database first";
    if (!onServer()) {
        EXPECT_NE(safety[0].find("result-import"), std::string::npos);
        auto before = rw::db::openDatabase(safety[0]);
        auto choices = before->prepare("SELECT COUNT(*) FROM sco");
        ASSERT_TRUE(choices->step());
        EXPECT_EQ(choices->integer(0), 0) << "the copy holds the data before the import";
    }
    EXPECT_EQ(state("甲", project), "已完成");
    EXPECT_EQ(sco.import({xlsx, xls}, project, "1"), Strings{""}) << "twice changes nothing";
    EXPECT_EQ(stored("甲"), scoredOnCopy);
}

// A result file in the export's layout, written by an independent tool.
std::vector<Strings> resultRows(const std::vector<Strings>& lines)
{
    std::vector<Strings> rows = {{"岗位评估结果"}, {"评估项目", "项目", "评估人", "某人"},
                                 {"序号", "被评估对象", "评估纬度", "评估要素", "级别", "分级定义说明", "点值", "合计", "类别",
                                  "项目编号", "评估人编号", "对象编号", "要素编号", "级别编号"}};
    for (const Strings& ids : lines) { // kind, project, judge, object, element, level
        Strings row = {"1", "对象", "维", "要素", "1", "定义", "0", ""};
        row.insert(row.end(), ids.begin(), ids.end());
        rows.push_back(row);
    }
    return rows;
}

struct ImportCase {
    const char* what;
    std::vector<Strings> (*lines)(Scores&); // kind, project, judge, object, element, level
    const char* reason;
};

void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.what; }

std::string elementOf(Scores& t, const std::string& key)
{
    const Strings levels = t.sco.levels(t.templateId, "1");
    for (size_t i = 0; i + 6 < levels.size(); i += 7)
        if (levels[i + 6] == t.level[key])
            return levels[i + 1];
    return "";
}

std::vector<Strings> complete(Scores& t, const std::string& judge, const std::string& object, const char* kind = "1",
                              const std::string& project = "")
{
    return {{kind, project.empty() ? t.project : project, t.person[judge], object, elementOf(t, "E1/1"), t.level["E1/1"]},
            {kind, project.empty() ? t.project : project, t.person[judge], object, elementOf(t, "E2/2"), t.level["E2/2"]}};
}

const ImportCase kRefusedImports[] = {
    {"another project", [](Scores& t) { return complete(t, "丙", t.post["出纳"], "1", t.other); }, "不是所选项目"},
    {"another kind", [](Scores& t) { return complete(t, "甲", t.post["出纳"], "2"); }, "类别"},
    {"a judge not in the project", [](Scores& t) { return complete(t, "丙", t.post["出纳"]); }, "不是本项目的评委"},
    {"an object not the judge's", [](Scores& t) { return complete(t, "乙", t.post["会计"]); }, "不是该评委的评估对象"},
    {"a foreign level",
     [](Scores& t) {
         auto lines = complete(t, "甲", t.post["出纳"]);
         lines[1][5] = "99999";
         return lines;
     },
     "不属于本项目的模板"},
    {"two levels for one element",
     [](Scores& t) {
         auto lines = complete(t, "甲", t.post["出纳"]);
         lines.push_back(lines[0]);
         lines.back()[5] = t.level["E1/2"];
         return lines;
     },
     "同一要素有两个级别"},
    {"an incomplete object",
     [](Scores& t) {
         auto lines = complete(t, "甲", t.post["出纳"]);
         lines.pop_back();
         return lines;
     },
     "不完整"},
};

class RefusedImport : public Scores, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(RefusedImport, StoresNothingAndNamesTheFile)
{
    const std::string good = (database.directory() / "good.xls").string();
    writeXlsWithXlwt(good, resultRows(complete(*this, "乙", post["出纳"])));
    const std::string bad = (database.directory() / "bad.xls").string();
    writeXlsWithXlwt(bad, resultRows(GetParam().lines(*this)));
    const Strings answer = sco.import({good, bad}, project, "1");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0].find("bad.xls"), std::string::npos) << answer[0];
    EXPECT_NE(answer[0].find(GetParam().reason), std::string::npos) << answer[0];
    EXPECT_TRUE(stored("乙").empty()) << "the good file of the batch is not stored either";
    EXPECT_TRUE(stored("甲").empty());
    EXPECT_TRUE(stored("丙", other).empty());
    // Alone, the good file goes in.
    EXPECT_EQ(sco.import({good}, project, "1"), Strings{""});
    EXPECT_EQ(stored("乙").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedImport, ::testing::ValuesIn(kRefusedImports),
                         [](const ::testing::TestParamInfo<ImportCase>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST_F(Scores, FilesThatAreNoResultsAreRefused)
{
    const std::string staff = (database.directory() / "staff.xls").string();
    writeXlsWithXlwt(staff, {{"人员设置"}, {"部门", "岗位", "员工", "备注"}, {"部", "岗", "人", ""}});
    const std::string text = (database.directory() / "text.xls").string();
    std::ofstream(text) << "not a workbook";
    for (const std::string& file : {staff, text}) {
        const Strings answer = sco.import({file}, project, "1");
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_FALSE(answer[0].empty());
    }
    EXPECT_FALSE(sco.import({}, project, "1")[0].empty());
    EXPECT_FALSE(sco.import({staff}, "x", "1")[0].empty());
    EXPECT_TRUE(rw::db::safetyCopies((database.directory() / "safety").string()).empty())
        << "a refused import stored nothing and keeps no copy, so it pushes out none";
}

} // namespace

namespace {

// Every library opens the file on its first call; several at once on a new
// file must all get through (one turns on the journal and makes the tables
// while the others wait).
TEST(FirstUse, SeveralLibrariesOpenANewFileAtOnce)
{
    for (int round = 0; round < 5; ++round) {
        FreshDatabase database;
        EmpApi emp;
        TplApi tpl;
        PrjApi prj;
        ScoApi sco;
        std::vector<int> answers(4, -9);
        std::vector<std::thread> threads;
        threads.emplace_back([&] { answers[0] = emp.addPost("部", "岗", "类", ""); });
        threads.emplace_back([&] { answers[1] = tpl.names("", "1").empty() ? 1 : 0; });
        threads.emplace_back([&] { answers[2] = prj.projects("", "1").empty() ? 1 : 0; });
        threads.emplace_back([&] { answers[3] = sco.tasks("1", "").empty() ? 1 : 0; });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 1}));
        EXPECT_EQ(emp.registerRows("0", "0", "1").size(), 7u);
    }
}

} // namespace
