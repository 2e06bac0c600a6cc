// The indicator library through its real exports: saving levels, the list
// it answers, deleting and tidying, both kinds apart.
#include "emp_api.h"
#include "fresh_database.h"
#include "kpi_api.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

using namespace rwtest;

namespace {

using Level = KpiApi::Level;
using Strings = KpiApi::Strings;

// records splits kpi.list's flat answer into records of 8 fields for kind "1" and 9 for kind "2".
// As the tests read them, the fields are: 0 id, 1 dimension, 2 element, 3 weight, 4 level, 5
// definition, 6 points, 7 element id, and 8 the summary.
class Indicators : public FreshDatabaseTest {
protected:
    KpiApi kpi;
    // Records of a kind as rows of fields.
    std::vector<Strings> records(const std::string& kind, const std::string& dimension = "",
                                 const std::string& element = "")
    {
        const Strings list = kpi.list(kind, dimension, element);
        const size_t stride = kind == "2" ? 9 : 8;
        // A length that is not a multiple of the stride fails here. Any trailing partial record is
        // then skipped by the loop bound.
        EXPECT_EQ(list.size() % stride, 0u);
        std::vector<Strings> out;
        for (size_t i = 0; i + stride <= list.size(); i += stride)
            out.emplace_back(list.begin() + long(i), list.begin() + long(i + stride));
        return out;
    }
    // This answers the id of the first record in that element with that level number. It answers
    // "" when none matches, which the save cases then send as an edit id.
    std::string idOf(const std::string& kind, const std::string& element, const std::string& level)
    {
        for (const Strings& r : records(kind))
            if (r[2] == element && r[4] == level)
                return r[0];
        return "";
    }
};

struct SaveCase {
    const char* what;
    Level level;
    // "deleted" and "none" are the two special values. "deleted" edits the id of level 2 after
    // removing it. "none" edits with no id set.
    const char* editOf; // "" to add; else the level number (in 要素甲) whose id is edited
    // The expected answer from kpi.add: 1 when saved, 0 when the level already exists, and -1 when
    // refused.
    int answer;
    // This counts the kind "1" records after the save, including the two each case starts with.
    size_t recordsOfKind1;
};

// Failure messages print the case's description rather than the raw bytes of the struct.
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.what; }

// Only the names, the level and the kind are set here. Kind "2" also gets a summary, and every
// other field keeps Level's defaults.
Level lv(const char* dimension, const char* element, const char* level, const char* kind = "1")
{
    Level l;
    l.dimension = dimension;
    l.element = element;
    l.level = level;
    l.kind = kind;
    if (std::string(kind) == "2")
        l.summary = "概述";
    return l;
}

// This takes a copy, applies one field change and returns it, so a case can alter a single field
// inline.
Level with(Level l, void (*change)(Level&))
{
    change(l);
    return l;
}

// Every case starts from levels 1 and 2 of 维度甲/要素甲, kind "1".
const SaveCase kSaveCases[] = {
    {"a new level", lv("维度甲", "要素甲", "3"), "", 1, 3},
    {"a duplicate level", lv("维度甲", "要素甲", "1"), "", 0, 2},
    {"a duplicate with blanks around the names", lv(" 维度甲 ", "要素甲 ", "1"), "", 0, 2},
    {"the same level in another element", lv("维度甲", "要素乙", "1"), "", 1, 3},
    {"the same level in another dimension", lv("维度乙", "要素甲", "1"), "", 1, 3},
    {"the same level in the other kind", lv("维度甲", "要素甲", "1", "2"), "", 1, 2},
    {"an edit onto itself", with(lv("维度甲", "要素甲", "1"), [](Level& l) { l.definition = "新的"; }), "1", 1, 2},
    {"an edit onto another level", lv("维度甲", "要素甲", "2"), "1", 0, 2},
    {"an edit into another element", lv("维度甲", "要素乙", "1"), "1", 1, 2},
    {"an edit of an id that is gone", lv("维度甲", "要素甲", "7"), "deleted", -1, 2},
    {"an edit without an id", lv("维度甲", "要素甲", "7"), "none", -1, 2},
    {"an edit of the other kind's id", lv("维度甲", "要素甲", "7", "2"), "1", -1, 2},
    {"a level that is no number", lv("维度甲", "要素甲", "三"), "", -1, 2},
    {"a level with a fraction", lv("维度甲", "要素甲", "1.5"), "", -1, 2},
    {"a negative level", lv("维度甲", "要素甲", "-1"), "", -1, 2},
    {"an empty level", lv("维度甲", "要素甲", ""), "", -1, 2},
    {"a level beyond the range", lv("维度甲", "要素甲", "1000000"), "", -1, 2},
    {"a level of many digits", lv("维度甲", "要素甲", "99999999999999999999999"), "", -1, 2},
    {"points that are no number", with(lv("维度甲", "要素甲", "3"), [](Level& l) { l.points = "10分"; }), "", -1, 2},
    {"a weight beyond 1000", with(lv("维度甲", "要素丙", "3"), [](Level& l) { l.weight = "1001"; }), "", -1, 2},
    {"an empty dimension", lv(" ", "要素甲", "3"), "", -1, 2},
    {"an empty element", lv("维度甲", "", "3"), "", -1, 2},
    {"an unknown kind", lv("维度甲", "要素甲", "3", "3"), "", -1, 2},
    {"an unknown action", with(lv("维度甲", "要素甲", "3"), [](Level& l) { l.action = "copy"; }), "", -1, 2},
    {"quotes in names", lv("维度'甲\"", "要素' OR '1'='1", "1"), "", 1, 3},
    {"SQL words in names", lv("维度甲'); DROP TABLE wd;--", "select * from ys", "1"), "", 1, 3},
};

class SaveAnswers : public Indicators, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAnswers, AreAsTheRulesSay)
{
    ASSERT_EQ(kpi.add(lv("维度甲", "要素甲", "1")), 1);
    ASSERT_EQ(kpi.add(lv("维度甲", "要素甲", "2")), 1);
    const SaveCase& c = GetParam();
    Level level = c.level;
    const std::string editOf = c.editOf;
    // Level 2 is removed first and its id reused. The expected count then drops by one, from 2 to
    // 1.
    if (editOf == "deleted") {
        const std::string id = idOf("1", "要素甲", "2");
        ASSERT_EQ(kpi.remove(id), 1);
        level.id = id;
        level.action = "edit";
    } else if (editOf == "none") {
        level.action = "edit";
    } else if (!editOf.empty()) {
        level.id = idOf("1", "要素甲", editOf);
        level.action = "edit";
    }
    EXPECT_EQ(kpi.add(level), c.answer);
    EXPECT_EQ(records("1").size(), c.recordsOfKind1 - (editOf == "deleted" ? 1 : 0));
    // The names are compared trimmed, since " 维度甲 " is stored as 维度甲. Quotes and SQL words must
    // come back as literal text.
    if (c.answer == 1) {
        // The saved level is found again exactly as given.
        bool found = false;
        for (const Strings& r : records(level.kind))
            found = found || (r[1] == rw::trimmed(level.dimension) && r[2] == rw::trimmed(level.element) &&
                              r[4] == level.level && r[5] == level.definition);
        EXPECT_TRUE(found);
    }
}

// The descriptions contain spaces, which gtest test names may not. The cases are therefore named
// case0, case1 and so on by index.
INSTANTIATE_TEST_SUITE_P(Cases, SaveAnswers, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST_F(Indicators, RecordsHaveTheFieldsOfTheirKindInReadingOrder)
{
    Level a = lv("维度甲", "要素甲", "10");
    a.definition = "第一行\n第二行";
    a.points = "100";
    ASSERT_EQ(kpi.add(a), 1);
    ASSERT_EQ(kpi.add(lv("维度甲", "要素甲", "9")), 1);
    ASSERT_EQ(kpi.add(lv("维度乙", "要素丙", "1")), 1);
    ASSERT_EQ(kpi.add(lv("维度甲", "要素乙", "1")), 1);
    const auto rows = records("1");
    ASSERT_EQ(rows.size(), 4u);
    // Dimension, then element, in the order they were made; levels as numbers.
    std::vector<std::string> order;
    for (const Strings& r : rows)
        order.push_back(r[1] + "/" + r[2] + "/" + r[4]);
    // Level 9 comes before level 10, so levels are ordered as numbers rather than as text. 维度乙
    // comes last despite its level being 1.
    EXPECT_EQ(order, (std::vector<std::string>{"维度甲/要素甲/9", "维度甲/要素甲/10", "维度甲/要素乙/1",
                                               "维度乙/要素丙/1"}));
    EXPECT_EQ(rows[1][3], "100");
    EXPECT_EQ(rows[1][5], "第一行\n第二行");
    EXPECT_EQ(rows[1][6], "100");

    Level competency = lv("沟通", "倾听", "1", "2");
    competency.summary = "能听懂他人";
    ASSERT_EQ(kpi.add(competency), 1);
    const auto second = records("2");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0][8], "能听懂他人");
    EXPECT_EQ(records("1").size(), 4u) << "the kinds are kept apart";
}

// The list is ordered by dimension, then element. all[1] is therefore 要素乙's record, and field 7 is
// its element id.
TEST_F(Indicators, FiltersByDimensionAndElementId)
{
    ASSERT_EQ(kpi.add(lv("维度甲", "要素甲", "1")), 1);
    ASSERT_EQ(kpi.add(lv("维度甲", "要素乙", "1")), 1);
    ASSERT_EQ(kpi.add(lv("维度乙", "要素丙", "1")), 1);
    const auto all = records("1");
    const std::string elementId = all[1][7];
    EmpApi emp;
    // The search dialog's statements, exactly as the client sends them.
    const auto dimensions =
        emp.fillCombo("select distinct a.wdname as sname,a.id from wd a Left Join gw_srl_Data b on a.id=b.msid "
                      "where b.bs=1",
                      1);
    // The leading item plus 维度甲 and 维度乙 make three.
    ASSERT_EQ(dimensions.items.size(), 3u);
    std::string dimensionId;
    for (const auto& item : dimensions.items)
        if (item.text == "维度甲")
            dimensionId = item.id;
    ASSERT_FALSE(dimensionId.empty());
    const auto elements = emp.fillCombo("select id,ysname as sname from ys where wdid=" + dimensionId + " ", 1);
    ASSERT_EQ(elements.items.size(), 3u);
    EXPECT_EQ((std::set<std::string>{elements.items[1].text, elements.items[2].text}),
              (std::set<std::string>{"要素甲", "要素乙"}));

    // "0" and "" both leave a filter unset. "x" matches no dimension. A kind "1" dimension id
    // finds nothing under kind "2".
    EXPECT_EQ(records("1", dimensionId, "0").size(), 2u);
    EXPECT_EQ(records("1", "0", elementId).size(), 1u);
    EXPECT_EQ(records("1", "", elementId)[0][2], "要素乙");
    EXPECT_EQ(records("1", "x", "").size(), 0u);
    EXPECT_EQ(records("2", dimensionId, "").size(), 0u);
}

// The second level's own weight of 100 is replaced by the element's 250. Its summary "新概述"
// replaces the earlier one on both levels.
TEST_F(Indicators, ALevelAddedToAnElementTakesItsWeightAndTheLatestSummary)
{
    Level first = lv("沟通", "倾听", "1", "2");
    first.weight = "250";
    ASSERT_EQ(kpi.add(first), 1);
    Level second = lv("沟通", "倾听", "2", "2");
    second.weight = "100";
    second.summary = "新概述";
    ASSERT_EQ(kpi.add(second), 1);
    const auto levels = records("2");
    ASSERT_EQ(levels.size(), 2u);
    for (const Strings& r : levels) {
        EXPECT_EQ(r[3], "250");
        EXPECT_EQ(r[8], "新概述");
    }
}

TEST_F(Indicators, DeleteAndTidyRemoveOnlyWhatIsUnused)
{
    ASSERT_EQ(kpi.add(lv("维度甲", "要素甲", "1")), 1);
    ASSERT_EQ(kpi.add(lv("维度乙", "要素乙", "1")), 1);
    ASSERT_EQ(kpi.add(lv("维度乙", "要素乙", "1", "2")), 1);
    const std::string id = idOf("1", "要素乙", "1");
    // A second remove of the same id, or a non-numeric id, answers 0.
    EXPECT_EQ(kpi.remove(id), 1);
    EXPECT_EQ(kpi.remove(id), 0) << "already gone";
    EXPECT_EQ(kpi.remove("abc"), 0);
    EmpApi emp;
    auto dimensionsOf = [&](const char* kind) {
        return emp.fillCombo(std::string("select distinct a.wdname as sname,a.id from wd a Left Join gw_srl_Data b "
                                         "on a.id=b.msid where b.bs=") + kind,
                             1)
            .items.size();
    };
    // 维度乙 now holds only a kind "2" level, so the kind "1" list has only the leading item and 维度甲.
    EXPECT_EQ(dimensionsOf("1"), 2u) << "a dimension without levels of the kind is not offered";
    // tidy("1") answers 1. The wd table still gives three items: the leading one plus the two
    // dimensions that still have levels.
    EXPECT_EQ(kpi.tidy("1"), 1);
    EXPECT_EQ(emp.fillCombo("select id,wdname as sname from wd", 1).items.size(), 3u)
        << "维度甲 of kind 1 and 维度乙 of kind 2 stay";
    EXPECT_EQ(dimensionsOf("2"), 2u);
    // The level comes back under a new dimension and element.
    ASSERT_EQ(kpi.add(lv("维度乙", "要素乙", "1")), 1);
    EXPECT_EQ(records("1").size(), 2u);
}

// Moving 要素甲's only level to 维度乙/要素丙 empties 要素甲. ys then holds only the leading item, 要素乙 and
// 要素丙.
TEST_F(Indicators, AnEditThatMovesALevelLeavesNoEmptyElementBehind)
{
    ASSERT_EQ(kpi.add(lv("维度甲", "要素甲", "1")), 1);
    ASSERT_EQ(kpi.add(lv("维度甲", "要素乙", "1")), 1);
    Level moved = lv("维度乙", "要素丙", "5");
    moved.id = idOf("1", "要素甲", "1");
    moved.action = "edit";
    ASSERT_EQ(kpi.add(moved), 1);
    EmpApi emp;
    const auto elements = emp.fillCombo("select id,ysname as sname from ys order by id", 1);
    ASSERT_EQ(elements.items.size(), 3u);
    EXPECT_EQ(elements.items[1].text, "要素乙");
    EXPECT_EQ(elements.items[2].text, "要素丙");
}

// Eight threads save the same level at once. Each writes only its own slot of answers, and all are
// joined before the counts are read. Exactly one save answers 1 and the other seven answer 0.
TEST_F(Indicators, TwoQuickSavesOfOneLevelSaveItOnce)
{
    std::vector<int> answers(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = kpi.add(lv("维度甲", "要素甲", "1")); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 0), 7);
    EXPECT_EQ(records("1").size(), 1u);
}

// Each export is called with null for every argument. The add answers -1, the deletes answer 0 and
// the list is empty, while a missing file and a null grid each answer 0.
TEST(IndicatorBoundary, NullArgumentsAreSafe)
{
    FreshDatabase database;
    KpiApi kpi;
    EXPECT_EQ(kpi.lib.fn<int(const char*, const char*, const char*, const char*, const char*, const char*,
                             const char*, const char*, const char*, const char*)>("I_add_kpi")(
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              -1);
    EXPECT_TRUE(kpi.lib.take(kpi.lib.fn<RwList*(const char*, const char*, const char*)>("Get_kpi_Bydata")(
                                 nullptr, nullptr, nullptr))
                    .empty());
    EXPECT_EQ(kpi.lib.fn<int(const char*)>("del_kpi")(nullptr), 0);
    EXPECT_EQ(kpi.lib.fn<int(const char*)>("I_del_wd_and_ys")(nullptr), 0);
    EXPECT_EQ(kpi.import("/nonexistent.xls", "1"), 0);
    EXPECT_EQ(kpi.exportGrid(nullptr, "/tmp/x.xls", "1"), 0);
}

} // namespace
