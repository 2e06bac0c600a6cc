// The scoring library through its real exports: choices stored per
// project, judge, object and element; task states; result files.
#include "db/backup.h"
#include "db/driver.h"
#include "kpi_api.h"
#include "python_tools.h"
#include "score_fixture.h"
#include "test_controls.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace rwtest;

namespace {

TEST_F(Scores, TheTemplateAndTheTasksAsTheSheetReadsThem)
{
    // elements() returns four strings per element, so the template's two elements give eight. The
    // dimension name sits at offset 2 and the element code at offset 3 of each group, which is why
    // indices 2, 3 and 7 are checked.
    const Strings elements = sco.elements(templateId);
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_EQ(elements[2], "维一");
    EXPECT_EQ(elements[3], "E1");
    EXPECT_EQ(elements[7], "E2");
    // levels() returns seven strings per level, so four levels give 28. Fields 0 and 1 must match
    // the element record's first two fields, and fields 3 to 5 are the level number, definition
    // and points.
    const Strings levels = sco.levels(templateId, "1");
    ASSERT_EQ(levels.size(), 28u);
    EXPECT_EQ(levels[0], elements[0]) << "dimension ids agree";
    EXPECT_EQ(levels[1], elements[1]);
    EXPECT_EQ(levels[3], "1");
    EXPECT_EQ(levels[4], "无");
    EXPECT_EQ(levels[5], "0");
    EXPECT_EQ(sco.levels(templateId, "2").size(), 32u) << "kind 2 adds the summary";

    // tasks() returns four strings per project: id, name, template id and state. 甲 judges only in
    // 项目, and 丙 only in 另一项目.
    EXPECT_EQ(sco.tasks("1", person["甲"]), (Strings{project, "项目", templateId, "未评估"}));
    EXPECT_EQ(sco.tasks("1", person["丙"]), (Strings{other, "另一项目", templateId, "未评估"}));
    EXPECT_TRUE(sco.tasks("1", "99999").empty()) << "an unknown user sees nothing";
    EXPECT_TRUE(sco.tasks("2", person["甲"]).empty());
    // objects() returns five strings per object: project, post name, post id, duties and
    // department. 乙 judges only 出纳 in 项目, so he gets exactly one group.
    const Strings objects = sco.objects(person["乙"], "1");
    EXPECT_EQ(objects, (Strings{project, "出纳", post["出纳"], "出纳的职责", "财务部"}));
    // 甲 has two objects in 项目, giving 10 strings. An empty user gets all three objects (two in 项目,
    // one in 另一项目), giving 15.
    EXPECT_EQ(sco.objects(person["甲"], "1").size(), 10u);
    EXPECT_EQ(sco.objects("", "1").size(), 15u) << "the administrator sees every object";
    // 项目 has two judges, 甲 and 乙, so the administrator's count has 2 as its total.
    EXPECT_EQ(state("", project), "0/2人已完成");
}

TEST_F(Scores, ASaveReplacesTheObjectsChoicesAsAWhole)
{
    const std::string object = post["出纳"];
    // E1/2 is worth 10 points and E2/1 is worth 5, so these are the point texts expected at offset
    // 4 of the first and second five-field choice records.
    ASSERT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/2"], level["E2/1"]}), 1);
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E1/2"], object + ":" + level["E2/1"]}));
    // The choice records carry the level's point text.
    const Strings records = sco.choices(project, person["甲"], "1");
    EXPECT_EQ(records[4], "10");
    EXPECT_EQ(records[9], "5");
    // The levels are given E2 first, yet stored() lists E1 first. The stored order follows the
    // elements and not the list, and the earlier E1/2 and E2/1 are gone entirely.
    ASSERT_EQ(sco.save(project, person["甲"], object, "1", {level["E2/2"], level["E1/1"]}), 1);
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E1/1"], object + ":" + level["E2/2"]}));
    EXPECT_TRUE(sco.choices(project, "", "1").empty()) << "no user is not everybody";
}

// A save that is no complete scoring of the object: answered 0 with the
// stored choices as they were.
struct RefusedSave {
    // Shown as the case name through PrintTo, while the generated test names use only the case
    // index.
    const char* what;
    const char* judge;
    const char* object;
    const char* kind;
    // A string that is not a key of Scores::level is passed through unchanged, which lets a case
    // send an id such as "99999" or a non-number.
    std::vector<const char*> levels; // keys of Scores::level, or ids as they are
    // When set, the raw export is called with a null list, because the save wrapper can only pass
    // a vector.
    bool nullList = false;
};

void PrintTo(const RefusedSave& c, std::ostream* out) { *out << c.what; }

const RefusedSave kRefusedSaves[] = {
    {"no list at all", "甲", "出纳", "1", {}, true},
    {"an empty list", "甲", "出纳", "1", {}},
    {"one element of two", "甲", "出纳", "1", {"E2/1"}},
    {"two levels of one element", "甲", "出纳", "1", {"E1/1", "E1/2"}},
    {"two levels of one element and the other", "甲", "出纳", "1", {"E1/1", "E1/2", "E2/1"}},
    {"a level of another template", "甲", "出纳", "1", {"E1/1", "99999"}},
    {"a level that is no number", "甲", "出纳", "1", {"E1/1", "x"}},
    {"a judge who does not score the object", "乙", "会计", "1", {"E1/1", "E2/1"}},
    {"no user", "", "出纳", "1", {"E1/1", "E2/1"}},
    {"an unknown user", "nobody", "出纳", "1", {"E1/1", "E2/1"}},
    {"the other kind", "甲", "出纳", "2", {"E1/1", "E2/1"}},
};

class RefusedSaves : public Scores, public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(RefusedSaves, ChangeNothing)
{
    const RefusedSave& c = GetParam();
    // A valid baseline is stored first, so that a refused save that deleted before failing would
    // show up as a changed 甲.
    ASSERT_EQ(sco.save(project, person["甲"], post["出纳"], "1", {level["E1/2"], level["E2/1"]}), 1);
    const Strings before = stored("甲");
    Strings levels;
    for (const char* key : c.levels)
        levels.push_back(level.count(key) ? level[key] : key);
    // "nobody" becomes the id 99999, which no employee has. An empty judge stays empty instead of
    // being looked up, because person[""] would insert an empty entry into the map.
    const std::string user = std::string(c.judge) == "nobody" ? "99999" : std::string(c.judge).empty() ? "" : person[c.judge];
    if (c.nullList) {
        EXPECT_EQ((sco.lib.fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_sco")(
                      project.c_str(), user.c_str(), post[c.object].c_str(), c.kind, nullptr)),
                  0);
    } else {
        EXPECT_EQ(sco.save(project, user, post[c.object], c.kind, levels), 0);
    }
    // Both judges are checked: the cases for 乙 and for the empty user must not store anything
    // under anyone.
    EXPECT_EQ(stored("甲"), before);
    EXPECT_TRUE(stored("乙").empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, RefusedSaves, ::testing::ValuesIn(kRefusedSaves),
                         [](const ::testing::TestParamInfo<RefusedSave>& param) {
                             return "case" + std::to_string(param.index);
                         });

// The older sheet sequence deletes an object's choices and then inserts them one level at a time.
// Each insert is answered on its own.
TEST_F(Scores, TheDeleteThenInsertSequenceStoresExactlyItsLevels)
{
    const std::string object = post["会计"];
    ASSERT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/1"], level["E2/1"]}), 1);
    EXPECT_EQ(sco.remove(project, person["甲"], object, "1"), 1);
    EXPECT_EQ(sco.insert(project, person["甲"], level["E1/2"], object, "1"), 1);
    EXPECT_EQ(sco.insert(project, person["甲"], level["E2/2"], object, "1"), 1);
    // E2/1 belongs to the element of the E2/2 just inserted, so it replaces it instead of adding a
    // third choice. That is why two choices remain.
    EXPECT_EQ(sco.insert(project, person["甲"], level["E2/1"], object, "1"), 1) << "replaces its element's level";
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E1/2"], object + ":" + level["E2/1"]}));
    // An empty user is refused for both remove and insert, as is a judge who has no part in that
    // object.
    EXPECT_EQ(sco.remove(project, "", object, "1"), 0);
    EXPECT_EQ(sco.insert(project, "", level["E1/1"], object, "1"), 0);
    EXPECT_EQ(sco.insert(project, person["乙"], level["E1/1"], object, "1"), 0) << "乙 does not judge 会计";
    EXPECT_EQ(stored("甲").size(), 2u);
}

TEST_F(Scores, AFailingWriteLeavesTheStoredChoicesAsTheyWere)
{
    const std::string object = post["出纳"];
    ASSERT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/1"], level["E2/1"]}), 1);
    // Only rows whose itemid is E2/2 are refused. The new save's E1/2 row could still be written
    // before the failure, so the unchanged result shows that the whole replacement is undone.
    refuseInserts(database.file(), "sco", "NEW.itemid = " + level["E2/2"]);
    EXPECT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/2"], level["E2/2"]}), 0);
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E1/1"], object + ":" + level["E2/1"]}));
}

// The state reads 未评估 before any choice, 评估中 while some object lacks an element, and 已完成 once each
// of the judge's objects has every element.
TEST_F(Scores, AProjectIsFinishedWhenEveryObjectHasEveryElement)
{
    EXPECT_EQ(state("甲", project), "未评估");
    ASSERT_EQ(sco.save(project, person["甲"], post["出纳"], "1", {level["E1/1"], level["E2/1"]}), 1);
    EXPECT_EQ(state("甲", project), "评估中");
    // Through the sheet's older sequence, one element at a time.
    ASSERT_EQ(sco.insert(project, person["甲"], level["E1/1"], post["会计"], "1"), 1);
    EXPECT_EQ(state("甲", project), "评估中") << "one element is still open";
    // Complete although worth nothing: 0 + 0.
    executeDirectly(database.file(), "UPDATE tpl_item SET dz = 0");
    ASSERT_EQ(sco.save(project, person["甲"], post["会计"], "1", {level["E1/1"], level["E2/1"]}), 1);
    EXPECT_EQ(state("甲", project), "已完成");
    // 甲 is done but 乙 is not, so one of the project's two judges has finished.
    EXPECT_EQ(state("", project), "1/2人已完成");
    ASSERT_EQ(sco.save(project, person["乙"], post["出纳"], "1", {level["E1/2"], level["E2/2"]}), 1);
    EXPECT_EQ(state("", project), "2/2人已完成");
    EXPECT_EQ(state("乙", project), "已完成");
}

// The sheet's lists for one judge, as the client hands them to the export.
struct SheetLists {
    // These are the lists the export takes, in the layouts the library's own readers return.
    Strings elements, levels, choices, objects;
    // Its first row is blank. Then there is one row per object of the project: a running number,
    // "department—post", a fixed "(x)", the post id and the kind.
    TestGrid grid;
};

SheetLists sheetOf(Scores& t, const std::string& judge)
{
    SheetLists s;
    s.elements = t.sco.elements(t.templateId);
    s.levels = t.sco.levels(t.templateId, "1");
    // Each five-field choice record becomes one comma-joined entry, which is the form the export
    // takes choices in.
    const Strings stored = t.sco.choices(t.project, t.person[judge], "1");
    for (size_t i = 0; i + 4 < stored.size(); i += 5)
        s.choices.push_back(stored[i] + "," + stored[i + 1] + "," + stored[i + 2] + "," + stored[i + 3] + "," +
                            stored[i + 4]);
    s.objects = t.sco.objects(t.person[judge], "1");
    s.grid.rows.push_back({"", "", "", "", ""});
    int number = 0;
    // Only objects of 项目 are put in the grid. On this fixture 甲 has two, so rows 1 and 2 follow
    // the blank row.
    for (size_t i = 0; i + 4 < s.objects.size(); i += 5)
        if (s.objects[i] == t.project)
            s.grid.rows.push_back({std::to_string(++number), s.objects[i + 4] + "—" + s.objects[i + 1], "(x)",
                                   s.objects[i + 2], "1"});
    return s;
}

int exportSheet(Scores& t, SheetLists& s, const std::string& judgeName, const std::string& file)
{
    // ListArg turns each vector into the RwList the C interface needs. The four must stay alive
    // until the call returns, which is why they are locals here.
    ListArg elements(s.elements), levels(s.levels), choices(s.choices), objects(s.objects);
    // pg_dc_excel is looked up by name. It takes the project name, the judge's name, the project
    // id and the kind. The test expects 1 when it writes the file and 0 when it refuses.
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
    // Without a server, RANKWISE_DB is pointed at another file and each of the four libraries is
    // called once. This is done so that none of them still works on the master while it is copied.
    if (!onServer()) {
        copy = (database.directory() / "copy.db").string();
        setenv("RANKWISE_DB", (database.directory() / "elsewhere.db").string().c_str(), 1);
        sco.tasks("1", "");
        prj.projects("", "1");
        tpl.names("", "1");
        emp.departments();
        std::filesystem::copy_file(master, copy);
    }

    // From here on, the scoring and the export work on the copy, or on the master itself when on a
    // server.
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
    // Dropping the last comma-joined choice leaves one object short of an element, and the export
    // refuses to write such a sheet.
    partial.choices.pop_back();
    EXPECT_EQ(exportSheet(*this, partial, "甲", (database.directory() / "partial.xls").string()), 0);
    // The sheet's lists are complete, but a judge name that matches no employee is refused.
    EXPECT_EQ(exportSheet(*this, sheet, "无此人", (database.directory() / "nobody.xls").string()), 0);
    // A person can read it.
    const std::string rows = sheetTool("rows", xls);
    EXPECT_NE(rows.find("岗位评估结果"), std::string::npos);
    EXPECT_NE(rows.find("有"), std::string::npos);

    // On a server the copy is the master, so the choices just made must be deleted. Otherwise the
    // import would find them already stored.
    setenv("RANKWISE_DB", master.c_str(), 1);
    if (onServer())
        executeDirectly(master, "DELETE FROM sco");
    EXPECT_TRUE(stored("甲").empty());
    // The answer is the error text, the number of files and the number of objects: here "" for no
    // error, one file and two objects.
    EXPECT_EQ(sco.import({xls}, project, "1"), (Strings{"", "1", "2"})) << "one file, two objects' results";
    EXPECT_EQ(stored("甲"), scoredOnCopy);
    // Safety copies are listed from the "safety" directory. A server keeps none here, while the
    // desktop database keeps one per import.
    const auto safety = rw::db::safetyCopies((database.directory() / "safety").string());
    ASSERT_EQ(safety.size(), onServer() ? 0u : 1u) << "an import keeps a copy of the database first";
    if (!onServer()) {
        EXPECT_NE(safety[0].find("result-import"), std::string::npos);
        auto before = rw::db::openDatabase(safety[0]);
        auto choices = before->prepare("SELECT COUNT(*) FROM sco");
        ASSERT_TRUE(choices->step());
        // The master's sco table was empty before the import, and this copy was taken first, so it
        // must count zero rows.
        EXPECT_EQ(choices->integer(0), 0) << "the copy holds the data before the import";
    }
    EXPECT_EQ(state("甲", project), "已完成");
    // Both files hold the same two objects' results, so the answer is two files, still two
    // objects, with the stored choices unchanged.
    EXPECT_EQ(sco.import({xlsx, xls}, project, "1"), (Strings{"", "2", "2"})) << "twice changes nothing";
    EXPECT_EQ(stored("甲"), scoredOnCopy);
}

struct ImportCase {
    const char* what;
    // Six strings per line, in the order the export writes its id columns.
    std::vector<Strings> (*lines)(Scores&); // kind, project, judge, object, element, level
    const char* reason;
};

void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.what; }

const ImportCase kRefusedImports[] = {
    {"another project", [](Scores& t) { return complete(t, "丙", t.post["出纳"], "1", t.other); }, "不是所选项目"},
    {"another kind", [](Scores& t) { return complete(t, "甲", t.post["出纳"], "2"); }, "类别"},
    {"a judge not in the project", [](Scores& t) { return complete(t, "丙", t.post["出纳"]); }, "不是本项目的评委"},
    {"an object not the judge's", [](Scores& t) { return complete(t, "乙", t.post["会计"]); }, "不是该评委的评估对象"},
    {"a foreign level",
     [](Scores& t) {
         auto lines = complete(t, "甲", t.post["出纳"]);
         // Offset 5 is the level id. 99999 belongs to no level of the project's template.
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
         // Without its E2 line, the object lacks one element.
         lines.pop_back();
         return lines;
     },
     "不完整"},
    {"other results of the good file's judge and object",
     [](Scores& t) {
         // The lines keep 乙 and 出纳, as in good.xls, but give E1 the level E1/2 instead of E1/1.
         // The batch then carries two different results for one judge and object.
         auto lines = complete(t, "乙", t.post["出纳"]);
         lines[0][4] = elementOf(t, "E1/2");
         lines[0][5] = t.level["E1/2"];
         return lines;
     },
     "与另一个文件不同"},
};

class RefusedImport : public Scores, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(RefusedImport, StoresNothingAndNamesTheFile)
{
    const std::string good = (database.directory() / "good.xls").string();
    writeXlsWithXlwt(good, resultRows(complete(*this, "乙", post["出纳"])));
    const std::string bad = (database.directory() / "bad.xls").string();
    writeXlsWithXlwt(bad, resultRows(GetParam().lines(*this)));
    // good.xls comes first, so the refusal must come from checking the whole batch before anything
    // is stored. The answer is a single message naming bad.xls.
    const Strings answer = sco.import({good, bad}, project, "1");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0].find("bad.xls"), std::string::npos) << answer[0];
    EXPECT_NE(answer[0].find(GetParam().reason), std::string::npos) << answer[0];
    EXPECT_TRUE(stored("乙").empty()) << "the good file of the batch is not stored either";
    EXPECT_TRUE(stored("甲").empty());
    EXPECT_TRUE(stored("丙", other).empty());
    // Alone, the good file goes in.
    EXPECT_EQ(sco.import({good}, project, "1"), (Strings{"", "1", "1"}));
    EXPECT_EQ(stored("乙").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedImport, ::testing::ValuesIn(kRefusedImports),
                         [](const ::testing::TestParamInfo<ImportCase>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST_F(Scores, FilesThatAreNoResultsAreRefused)
{
    const std::string staff = (database.directory() / "staff.xls").string();
    // This is a real workbook in the staff layout, which is not a result sheet.
    writeXlsWithXlwt(staff, {{"人员设置"}, {"部门", "岗位", "员工", "备注"}, {"部", "岗", "人", ""}});
    const std::string text = (database.directory() / "text.xls").string();
    // A plain text file carries a workbook's extension.
    std::ofstream(text) << "not a workbook";
    for (const std::string& file : {staff, text}) {
        const Strings answer = sco.import({file}, project, "1");
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_FALSE(answer[0].empty());
    }
    // An empty file list and a project id that is not a number are each refused with a non-empty
    // message.
    EXPECT_FALSE(sco.import({}, project, "1")[0].empty());
    EXPECT_FALSE(sco.import({staff}, "x", "1")[0].empty());
    EXPECT_TRUE(rw::db::safetyCopies((database.directory() / "safety").string()).empty())
        << "a refused import stored nothing and keeps no copy, so it pushes out none";
}

} // namespace

namespace {

// Every library opens the file on its first call; several at once on a new
// file must all get through (one turns on the journal and makes the tables
// while the others wait).  Each call's answer tells success from failure:
// two writes answer 1, and asking the revision of a template or project
// that is not there answers -1 (a failure would be -2).
TEST(FirstUse, SeveralLibrariesOpenANewFileAtOnce)
{
    // Each round uses a new database file, so the race on first opening happens five times.
    for (int round = 0; round < 5; ++round) {
        FreshDatabase database;
        EmpApi emp;
        KpiApi kpi;
        TplApi tpl;
        PrjApi prj;
        KpiApi::Level level;
        level.dimension = "维度";
        level.element = "要素";
        level.level = "1";
        // Every answer starts at -9, so a thread that never stored its answer cannot pass for a
        // success, a -1 or a -2.
        std::vector<int> answers(4, -9);
        std::vector<std::thread> threads;
        threads.emplace_back([&] { answers[0] = emp.addPost("部", "岗", "类", ""); });
        threads.emplace_back([&] { answers[1] = kpi.add(level); });
        threads.emplace_back([&] { answers[2] = tpl.revision("1"); });
        threads.emplace_back([&] { answers[3] = prj.revision("1", "1"); });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(answers, (std::vector<int>{1, 1, -1, -1})) << "round " << round;
        // These reads check that the post and the indicator level written in the race really
        // landed.
        EXPECT_EQ(emp.registerRows("0", "0", "1").size(), 7u);
        EXPECT_EQ(kpi.list("1", "", "").size(), 8u);
    }
}

} // namespace

// The scoring server's save: the sheet's revision is checked in the storing
// transaction, the rules are those of the desktop sheet.
TEST_F(Scores, ASaveAtARevisionStoresOnlyOnTheProjectAsItWasLoaded)
{
    // The revision of the project as a sheet loaded it. saveAt stores only if it still matches
    // inside the storing transaction.
    const int loaded = prj.revision(project, "1");
    ASSERT_GE(loaded, 0);
    const Strings whole{level["E1/2"], level["E2/1"]};
    const struct {
        const char* what;
        std::string project, judge, object;
        Strings levels;
        int revision;
        // The rule failures are answered 0, while a stale revision or a missing project is
        // answered -3.
        int answer;
    } cases[] = {
        {"another judge's object", project, person["丙"], post["出纳"], whole, loaded, 0},
        {"an object the judge does not score", other, person["甲"], post["出纳"], whole, prj.revision(other, "1"), 0},
        {"one element missing", project, person["甲"], post["出纳"], {level["E1/2"]}, loaded, 0},
        {"two levels of one element", project, person["甲"], post["出纳"], {level["E1/1"], level["E1/2"]}, loaded, 0},
        {"an older revision", project, person["甲"], post["出纳"], whole, loaded - 1, -3},
        {"a project that does not exist", "999999", person["甲"], post["出纳"], whole, loaded, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sco.saveAt(c.project, c.judge, c.object, "1", c.levels, c.revision), c.answer);
        // No refused case may store anything for the judges it named or for 甲's real objects.
        EXPECT_TRUE(stored("甲").empty());
        EXPECT_TRUE(stored("丙", other).empty());
    }
    ASSERT_EQ(sco.saveAt(project, person["甲"], post["出纳"], "1", whole, loaded), 1);
    EXPECT_EQ(stored("甲"), (Strings{post["出纳"] + ":" + level["E1/2"], post["出纳"] + ":" + level["E2/1"]}));
    // A judge's save does not bump the project's revision, so other judges' sheets loaded at the
    // same revision stay valid.
    EXPECT_EQ(prj.revision(project, "1"), loaded) << "a judge's save leaves the project's revision";

    // The administrator changes the project: a sheet loaded before it stores nothing.
    ASSERT_EQ(prj.saveAt("项目改名", templateId, project, "1",
                         {post["出纳"] + "=甲|" + person["甲"] + "|60,乙|" + person["乙"] + "|40",
                          post["会计"] + "=甲|" + person["甲"] + "|100"},
                         loaded),
              1);
    // The administrator's saveAt changed the project, so the revision 乙's sheet was loaded at is
    // now stale.
    EXPECT_EQ(sco.saveAt(project, person["乙"], post["出纳"], "1", whole, loaded), -3);
    EXPECT_TRUE(stored("乙").empty());
    // Reloading the revision lets the same save through.
    EXPECT_EQ(sco.saveAt(project, person["乙"], post["出纳"], "1", whole, prj.revision(project, "1")), 1);
}

TEST_F(Scores, SavesThatArriveTogetherAreStoredInOneCommitEachOnItsOwnChecks)
{
    const std::string rev = std::to_string(prj.revision(project, "1"));
    // A revision one ahead of the current one does not match, so this sheet counts as being of
    // another revision.
    const std::string stale = std::to_string(prj.revision(project, "1") + 1);
    const auto order = [](const std::string& in, const std::string& judge, const std::string& object,
                          const std::string& revision, const Strings& levels) {
        // Each save is packed as project, judge, object, revision and level count, followed by the
        // levels. saveMany takes all of them back to back in one list.
        Strings out{in, judge, object, revision, std::to_string(levels.size())};
        out.insert(out.end(), levels.begin(), levels.end());
        return out;
    };
    Strings saves;
    for (const Strings& one : {order(project, person["甲"], post["出纳"], rev, {level["E1/2"], level["E2/1"]}),
                               order(project, person["丙"], post["出纳"], rev, {level["E1/2"], level["E2/1"]}),
                               order(project, person["乙"], post["出纳"], stale, {level["E1/2"], level["E2/1"]}),
                               order(project, person["乙"], post["出纳"], rev, {level["E1/1"], "x"}),
                               order(project, person["乙"], post["出纳"], rev, {level["E1/1"], level["E1/2"]}),
                               order(project, person["甲"], post["会计"], rev, {level["E1/1"], level["E2/2"]}),
                               order(project, person["甲"], post["出纳"], rev, {level["E1/1"], level["E2/1"]})})
        saves.insert(saves.end(), one.begin(), one.end());
    const std::filesystem::path trace = database.directory() / "exchanges.txt";
    setenv("RANKWISE_DB_TRACE", trace.c_str(), 1);
    const Strings answers = sco.saveMany(saves);
    unsetenv("RANKWISE_DB_TRACE");
    // Each save gets three answers: its code, the object's points and the judge's state. The
    // points come from the levels: E1/2 (10) + E2/1 (5) = 15, E1/1 (0) + E2/2 (20) = 20, and E1/1
    // (0) + E2/1 (5) = 5.
    EXPECT_EQ(answers, (Strings{"1", "15", "评估中",   // his first object of two
                                "0", "", "",           // not 丙's object
                                "-3", "", "",          // a sheet of another revision
                                "0", "", "",           // a level that is no id
                                "0", "", "",           // two levels of one element
                                "1", "20", "已完成",   // his last, after the first in the same commit
                                "1", "5", "已完成"}))  // his first again: the later choices stay
        << ::testing::PrintToString(answers);
    // The last save replaced the first save's choices for 出纳, and that happened inside the same
    // batch.
    EXPECT_EQ(stored("甲"), (Strings{post["出纳"] + ":" + level["E1/1"], post["出纳"] + ":" + level["E2/1"],
                                   post["会计"] + ":" + level["E1/1"], post["会计"] + ":" + level["E2/2"]}));
    EXPECT_TRUE(stored("乙").empty());
    EXPECT_EQ(state("甲", project), "已完成");
    // The exchange trace is checked only on a server, where a single COMMIT shows that the batch
    // was stored in one transaction.
    if (onServer()) {
        std::ifstream lines(trace);
        std::string all((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all.find("COMMIT"), all.rfind("COMMIT")) << "one commit for all: " << all;
    }

    // A list it cannot read stores nothing at all.
    Strings cut = order(project, person["乙"], post["出纳"], rev, {level["E1/2"], level["E2/1"]});
    // The count still says two levels but only one follows. A list that cannot be read is answered
    // empty, with nothing stored for any save in it.
    cut.pop_back();
    EXPECT_TRUE(sco.saveMany(cut).empty());
    // A negative level count is also a list that cannot be read.
    EXPECT_TRUE(sco.saveMany({project, person["乙"], post["出纳"], rev, "-1"}).empty());
    EXPECT_TRUE(stored("乙").empty());
    EXPECT_TRUE(sco.saveMany({}).empty());
}

TEST_F(Scores, TheBoardCountsSavedObjectsPerJudgeWithoutScores)
{
    ASSERT_EQ(sco.save(project, person["甲"], post["出纳"], "1", {level["E1/1"], level["E2/1"]}), 1);
    // Half an object is not saved.
    ASSERT_EQ(sco.insert(project, person["甲"], level["E1/1"], post["会计"], "1"), 1);
    // The board has six strings per judge and project: project id, project name, judge id, judge
    // name, number of objects and number saved.
    EXPECT_EQ(sco.board("1"), (Strings{project, "项目", person["甲"], "甲", "2", "1",   //
                                       project, "项目", person["乙"], "乙", "1", "0",   //
                                       other, "另一项目", person["丙"], "丙", "1", "0"}));
    // Kind 2 has no projects here, and a kind that is not a number is answered empty, not with an
    // error.
    EXPECT_TRUE(sco.board("2").empty());
    EXPECT_TRUE(sco.board("x").empty());
}

TEST_F(Scores, TheElementsComeWithTheirWeightsInTheTemplatesOrder)
{
    // Five strings per element, so two elements give 10. Offsets 1 to 4 are dimension, code, an
    // empty field and weight, and offset 9 is the second element's weight.
    const Strings elements = sco.elementsWithWeights(templateId);
    ASSERT_EQ(elements.size(), 10u);
    EXPECT_EQ((Strings{elements[1], elements[2], elements[3], elements[4]}), (Strings{"维一", "E1", "", "600"}));
    EXPECT_EQ((Strings{elements[6], elements[7], elements[9]}), (Strings{"维二", "E2", "400"}));
    EXPECT_TRUE(sco.elementsWithWeights("999999").empty());
    EXPECT_TRUE(sco.elementsWithWeights("x").empty());
}

TEST_F(Scores, EveryLevelOfATemplateComesWithItsPoints)
{
    // The same points and elements as the full level records carry.
    const Strings records = sco.levels(templateId, "1");
    std::map<std::string, std::pair<std::string, std::string>> expected, got;
    // Each seven-field level record maps its level id at offset 6 to its points at offset 5 and
    // its element id at offset 1.
    for (size_t at = 0; at + 7 <= records.size(); at += 7)
        expected[records[at + 6]] = {records[at + 5], records[at + 1]};
    const Strings points = sco.levelPoints(templateId);
    ASSERT_EQ(points.size() % 3, 0u);
    // levelPoints() is read as triples of level id, points and element id. Comparing maps makes
    // the check independent of the order of both lists.
    for (size_t at = 0; at + 3 <= points.size(); at += 3)
        got[points[at]] = {points[at + 1], points[at + 2]};
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(sco.levelPoints("999999").empty());
    EXPECT_TRUE(sco.levelPoints("x").empty());
}

TEST_F(Scores, AJudgesTasksCountTheirObjectsAndSavesWithTheState)
{
    const std::string revision = std::to_string(prj.revision(project, "1"));
    const std::string otherRevision = std::to_string(prj.revision(other, "1"));
    // judgeTasks() gives eight strings per project: id, name, kind, template, revision, number of
    // objects, number saved and state.
    EXPECT_EQ(sco.judgeTasks(person["甲"]), (Strings{project, "项目", "1", templateId, revision, "2", "0", "未评估"}));
    ASSERT_EQ(sco.save(project, person["甲"], post["出纳"], "1", {level["E1/1"], level["E2/1"]}), 1);
    ASSERT_EQ(sco.insert(project, person["甲"], level["E1/1"], post["会计"], "1"), 1);
    // Half of 会计 counts as unsaved, so one of two objects is saved and the state is 评估中.
    EXPECT_EQ(sco.judgeTasks(person["甲"]), (Strings{project, "项目", "1", templateId, revision, "2", "1", "评估中"}));
    ASSERT_EQ(sco.save(project, person["甲"], post["会计"], "1", {level["E1/1"], level["E2/2"]}), 1);
    EXPECT_EQ(sco.judgeTasks(person["甲"]), (Strings{project, "项目", "1", templateId, revision, "2", "2", "已完成"}));
    EXPECT_EQ(sco.judgeTasks(person["丙"]),
              (Strings{other, "另一项目", "1", templateId, otherRevision, "1", "0", "未评估"}));
    EXPECT_TRUE(sco.judgeTasks("99999").empty());
    EXPECT_TRUE(sco.judgeTasks("").empty());
    // One project of them.
    EXPECT_EQ(sco.judgeTask(project, person["甲"]), sco.judgeTasks(person["甲"]));
    EXPECT_TRUE(sco.judgeTask(other, person["甲"]).empty()) << "a project the judge has no part in";
    EXPECT_TRUE(sco.judgeTask("999999", person["甲"]).empty());
}

namespace {

// A judge of more objects than one statement removes at once: every object
// ends with exactly the levels of the file, whatever it held before.
TEST_F(Scores, AResultImportOfManyObjectsReplacesEachObjectsChoicesExactly)
{
    std::vector<std::string> objects;
    // 300 posts under one department, each an object 甲 judges alone with weight 100. This gives
    // the import more objects than one statement removes at once.
    for (int i = 0; i < 300; ++i) {
        const std::string name = "岗" + std::to_string(i);
        ASSERT_EQ(emp.addPost("大部门", name, "职能类", ""), 1);
    }
    // idsByName("1") maps post names to ids. The map lets each new post be found by the name just
    // given.
    const auto posts = emp.idsByName("1");
    Strings entries;
    for (int i = 0; i < 300; ++i) {
        objects.push_back(posts.at("岗" + std::to_string(i)));
        entries.push_back(objects.back() + "=甲|" + person["甲"] + "|100");
    }
    ASSERT_EQ(prj.save("大项目", templateId, "", "1", entries), 1);
    const std::string big = prj.idOf("大项目", "1");
    // Every object scored E1/2 and E2/1 first; the file says E1/1 and E2/2.
    for (const std::string& object : objects)
        ASSERT_EQ(sco.save(big, person["甲"], object, "1", {level["E1/2"], level["E2/1"]}), 1);
    std::vector<Strings> lines;
    for (const std::string& object : objects) {
        auto both = complete(*this, "甲", object, "1", big);
        lines.insert(lines.end(), both.begin(), both.end());
    }
    const std::string file = (database.directory() / "many.xls").string();
    writeXlsWithXlwt(file, resultRows(lines));
    // One file with 300 objects, answered with no error, one file and 300 objects.
    EXPECT_EQ(sco.import({file}, big, "1"), (Strings{"", "1", "300"}));
    const Strings stored = this->stored("甲", big);
    ASSERT_EQ(stored.size(), 600u);
    // Choices are grouped per object as multisets, so a leftover or duplicated level would show up
    // as a third entry or a repeated one.
    std::map<std::string, std::multiset<std::string>> byObject;
    for (const std::string& choice : stored)
        byObject[choice.substr(0, choice.find(':'))].insert(choice.substr(choice.find(':') + 1));
    ASSERT_EQ(byObject.size(), 300u);
    for (const auto& [object, chosen] : byObject)
        EXPECT_EQ(chosen, (std::multiset<std::string>{level["E1/1"], level["E2/2"]})) << object;
}

} // namespace

// On a server a judge's save of one object is two exchanges (its checks,
// then its changes with the commit), once the connection has prepared its
// statements: what a room of judges saving at once costs the server.
TEST_F(Scores, AJudgesSaveIsTwoExchangesWithTheServerAndOneCommit)
{
    if (!onServer())
        GTEST_SKIP() << "counts exchanges with a server";
    const std::string object = post["出纳"];
    // A first save lets the connection prepare its statements, so the traced save below measures a
    // save once those are ready.
    ASSERT_EQ(sco.save(project, person["甲"], object, "1", {level["E1/2"], level["E2/1"]}), 1);
    const std::filesystem::path trace = database.directory() / "exchanges.txt";
    setenv("RANKWISE_DB_TRACE", trace.c_str(), 1);
    const int answer = sco.save(project, person["甲"], object, "1", {level["E1/1"], level["E2/2"]});
    unsetenv("RANKWISE_DB_TRACE");
    ASSERT_EQ(answer, 1);
    std::ifstream lines(trace);
    std::vector<std::string> exchanges;
    for (std::string line; std::getline(lines, line);)
        exchanges.push_back(line);
    // Each line of the trace is one exchange. The first carries the checks without a commit, and
    // the second ends with the single COMMIT.
    ASSERT_EQ(exchanges.size(), 2u) << ::testing::PrintToString(exchanges);
    EXPECT_EQ(exchanges[0].find("COMMIT"), std::string::npos);
    EXPECT_TRUE(exchanges[1].ends_with("COMMIT")) << exchanges[1];
    EXPECT_EQ(exchanges[1].find("COMMIT"), exchanges[1].rfind("COMMIT")) << "one commit";
    EXPECT_EQ(stored("甲"), (Strings{object + ":" + level["E1/1"], object + ":" + level["E2/2"]}));
}
