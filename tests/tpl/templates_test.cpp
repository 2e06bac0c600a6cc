// The template library through its real exports.
#include "db/driver.h"
#include "fresh_database.h"
#include "kpi_api.h"
#include "tpl_api.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace rwtest;

namespace {

using Row = TplApi::Row;
using Strings = TplApi::Strings;

// A valid template of kind 1: two elements of 600 and 400, two levels each.
std::vector<Row> postRows()
{
    // Four rows give two elements with two levels each. Every row of an element repeats that
    // element's weight, and the weights 600 and 400 add up to 1000, the total that the bad grids
    // below show a save insists on: 600 with 399 gives 999 and is refused. The CRLF in the second
    // row's definition checks that a line break comes back unchanged.
    return {
        {"知识技能", "专业知识", "", "600", "1", "了解", "10", "7"},
        {"知识技能", "专业知识", "", "600", "2", "熟悉\r\n并能指导", "20", ""},
        {"责任", "管理幅度", "", "400", "1", "无下属", "5", ""},
        {"责任", "管理幅度", "", "400", "2", "有下属", "15", ""},
    };
}

// Kind 2 with one element that holds the whole 1000. Its third field carries a CRLF and reads back
// at offset 9 of its item row, the summary column.
std::vector<Row> competencyRows()
{
    return {
        {"沟通", "倾听", "能听懂他人\r\n第二行", "1000", "1", "偶尔", "3", ""},
        {"沟通", "倾听", "能听懂他人\r\n第二行", "1000", "2", "经常", "6", ""},
    };
}

// Each test starts from FreshDatabaseTest's database. tpl goes through the library's exports,
// while levelIds reads the tables behind them.
class Templates : public FreshDatabaseTest {
protected:
    TplApi tpl;
    // Maps each level of one template to its tpl_item row id, keyed as element name, slash, level
    // (for example 专业知识/1), so a test can tell which rows a resave kept, dropped or added. The
    // template id must be decimal digits, since std::stoll throws otherwise. Two rows with one key
    // would leave only the later id.
    std::map<std::string, std::int64_t> levelIds(const std::string& templateId)
    {
        std::map<std::string, std::int64_t> out;
        // A separate connection on the same file the library writes.
        auto db = rw::db::openDatabase(database.file());
        auto query = db->prepare("SELECT i.id, e.ysname, i.jb FROM tpl_item i INNER JOIN tpl_ys e ON i.ysid = e.id"
                                 " WHERE i.tplid = ?");
        query->bind(1, std::int64_t(std::stoll(templateId)));
        while (query->step())
            out[query->text(1) + "/" + query->text(2)] = query->integer(0);
        return out;
    }
};

// Items come back flattened, ten strings per level row in the column order noted below. The four
// rows of postRows therefore give 40 strings, and the second row's definition sits at 10 + 7.
TEST_F(Templates, ASavedTemplateReadsBackAsItsRowsForBothKinds)
{
    ASSERT_EQ(tpl.save("岗位模板", "", "1", postRows()), 1);
    ASSERT_EQ(tpl.save("胜任力模板", "", "2", competencyRows()), 1);
    const std::string id = tpl.idOf("岗位模板", "1");
    ASSERT_FALSE(id.empty());
    // names answers name and id pairs, here a single pair.
    EXPECT_EQ(tpl.names("", "1"), (Strings{"岗位模板", id}));

    const Strings items = tpl.items("1");
    ASSERT_EQ(items.size(), 40u);
    // name, dimension, (id), element, element id, weight, level, definition, points, summary
    EXPECT_EQ(items[0], "岗位模板");
    EXPECT_EQ(items[1], "知识技能");
    EXPECT_EQ(items[3], "专业知识");
    EXPECT_EQ(items[5], "600");
    EXPECT_EQ(items[6], "1");
    EXPECT_EQ(items[10 + 7], "熟悉\r\n并能指导");
    EXPECT_EQ(items[10 + 8], "20");
    // Offsets 4, 14 and 24 are the element ids of rows one, two and three. The first two share
    // 专业知识; the third is 管理幅度.
    EXPECT_EQ(items[4], items[14]) << "one element, one identifier";
    EXPECT_NE(items[4], items[24]) << "another element, another identifier";
    EXPECT_EQ(tpl.itemsOf("1", id), items);
    // itemsOf filters on kind as well as id, so the right id under the wrong kind finds nothing.
    EXPECT_TRUE(tpl.itemsOf("2", id).empty()) << "the kind must match";

    const Strings second = tpl.items("2");
    // Two rows of ten strings each.
    ASSERT_EQ(second.size(), 20u);
    EXPECT_EQ(second[9], "能听懂他人\r\n第二行");
}

TEST_F(Templates, ALevelKeepsItsIdAcrossAResave)
{
    ASSERT_EQ(tpl.save("模板", "", "1", postRows()), 1);
    const std::string id = tpl.idOf("模板", "1");
    const auto before = levelIds(id);
    ASSERT_EQ(before.size(), 4u);
    // Reordered, one level dropped, one added, a definition changed, renamed.
    std::vector<Row> rows = postRows();
    // postRows is A1, A2, B1, B2, where A is 专业知识 and B is 管理幅度. The swap gives B2, A2, B1, A1;
    // the erase drops A2; the definition change hits B1; and the push adds A3. That leaves B2, B1,
    // A1, A3.
    std::swap(rows[0], rows[3]);
    rows.erase(rows.begin() + 1);
    rows[1].definition = "改过的定义";
    rows.push_back({"知识技能", "专业知识", "", "600", "3", "精通", "30", ""});
    // Saving with the template's id replaces its name and rows in place and still answers 1.
    ASSERT_EQ(tpl.save("新名字", id, "1", rows), 1);
    const auto after = levelIds(id);
    ASSERT_EQ(after.size(), 4u);
    // A1, B1 and B2 keep their row ids although their positions moved, and B1 keeps its id
    // although its definition changed. Only the dropped and the added level differ.
    EXPECT_EQ(after.at("专业知识/1"), before.at("专业知识/1"));
    EXPECT_EQ(after.at("管理幅度/1"), before.at("管理幅度/1"));
    EXPECT_EQ(after.at("管理幅度/2"), before.at("管理幅度/2"));
    EXPECT_FALSE(after.count("专业知识/2"));
    EXPECT_TRUE(after.count("专业知识/3"));
    const Strings items = tpl.items("1");
    EXPECT_EQ(items[0], "新名字");
    // Offset 3 of the first row is its element, and that is B2's 管理幅度, so rows come back in the
    // order saved.
    EXPECT_EQ(items[3], "管理幅度") << "rows in the order saved";
    // One name and id pair: the resave made no second template.
    EXPECT_EQ(tpl.names("", "1").size(), 2u);
}

// checkName answers 1 when the name is free or already this template's own, 0 when another
// template of the same kind holds it, and -1 for a blank name or an id that is not a number. save
// answers 0 on a name clash, and the final count shows it added nothing.
TEST_F(Templates, NamesAreUniqueWithinAKind)
{
    ASSERT_EQ(tpl.save("甲", "", "1", postRows()), 1);
    ASSERT_EQ(tpl.save("乙", "", "1", postRows()), 1);
    const std::string first = tpl.idOf("甲", "1");
    EXPECT_EQ(tpl.checkName("甲", first, "1"), 1) << "its own name";
    EXPECT_EQ(tpl.checkName("乙", first, "1"), 0) << "another template's name";
    EXPECT_EQ(tpl.checkName("甲", "", "1"), 0);
    EXPECT_EQ(tpl.checkName("甲", "", "2"), 1) << "the other kind";
    EXPECT_EQ(tpl.checkName("", "", "1"), -1);
    EXPECT_EQ(tpl.checkName("丙", "x", "1"), -1);
    EXPECT_EQ(tpl.save("乙", first, "1", postRows()), 0);
    EXPECT_EQ(tpl.save("甲", "", "1", postRows()), 0);
    EXPECT_EQ(tpl.save("甲", "", "2", competencyRows()), 1);
    // Two name and id pairs for kind 1, 甲 and 乙. The kind-2 甲 is listed only under its own kind.
    EXPECT_EQ(tpl.names("", "1").size(), 4u);
}

// One bad grid and the words that describe it; PrintTo prints those words when a case fails.
struct GridCase {
    const char* what;
    std::vector<Row> rows;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the description instead
// of the rows' bytes.
void PrintTo(const GridCase& c, std::ostream* out) { *out << c.what; }

// Takes a plain function pointer, which the captureless lambdas below convert to. It applies the
// change to a fresh copy of postRows, so each grid differs from the valid one in a single change.
std::vector<Row> changed(void (*change)(std::vector<Row>&))
{
    std::vector<Row> rows = postRows();
    change(rows);
    return rows;
}

// Apart from "no rows", each grid is postRows with one change. A single blank counts as an empty
// definition. A second level "1" repeats a level within one element. Row two's 601 disagrees with
// row one's 600 for the same element. 600 plus 399 gives 999. "600.0" and "1.5" are refused as
// weight and points. 1400 alone passes 1000. A non-digit level or indicator id is refused.
const GridCase kBadGrids[] = {
    {"no rows", {}},
    {"an empty definition", changed([](std::vector<Row>& r) { r[1].definition = " "; })},
    {"an empty element", changed([](std::vector<Row>& r) { r[0].element = ""; })},
    {"a repeated level", changed([](std::vector<Row>& r) { r[1].level = "1"; })},
    {"weights that disagree", changed([](std::vector<Row>& r) { r[1].weight = "601"; })},
    {"a total of 999", changed([](std::vector<Row>& r) { r[2].weight = r[3].weight = "399"; })},
    {"a weight with a fraction", changed([](std::vector<Row>& r) { r[0].weight = r[1].weight = "600.0"; })},
    {"a weight over 1000", changed([](std::vector<Row>& r) { r[2].weight = r[3].weight = "1400"; })},
    {"a level that is no number", changed([](std::vector<Row>& r) { r[0].level = "一"; })},
    {"points that are no number", changed([](std::vector<Row>& r) { r[0].points = "1.5"; })},
    {"an indicator id that is no number", changed([](std::vector<Row>& r) { r[0].indicator = "x"; })},
};

// Runs IsRefusedWithNothingSaved once per entry of kBadGrids, on a fresh Templates database each
// time.
class BadGrid : public Templates, public ::testing::WithParamInterface<GridCase> {};

TEST_P(BadGrid, IsRefusedWithNothingSaved)
{
    // A template saved first gives the refusal something to leave untouched.
    ASSERT_EQ(tpl.save("已有", "", "1", postRows()), 1);
    const Strings before = tpl.items("1");
    // Both a new save and a resave over the existing template answer -1. The unchanged items and
    // the single name pair show that neither wrote any part of the grid.
    EXPECT_EQ(tpl.save("新的", "", "1", GetParam().rows), -1);
    EXPECT_EQ(tpl.save("已有", tpl.idOf("已有", "1"), "1", GetParam().rows), -1);
    EXPECT_EQ(tpl.items("1"), before);
    EXPECT_EQ(tpl.names("", "1").size(), 2u);
}

// Names the cases case0, case1 and so on, because test names may hold only letters, digits and
// underscores while the descriptions hold spaces.
INSTANTIATE_TEST_SUITE_P(Grids, BadGrid, ::testing::ValuesIn(kBadGrids),
                         [](const ::testing::TestParamInfo<GridCase>& param) {
                             return "case" + std::to_string(param.index);
                         });

// Each of these answers -1 and creates nothing, so the kind-1 list stays empty: an id no template
// has, kind 3, a name that is only a blank, and a kind-2 id used under kind 1.
TEST_F(Templates, AnUnknownIdOrKindAddsNothing)
{
    EXPECT_EQ(tpl.save("模板", "999", "1", postRows()), -1);
    EXPECT_EQ(tpl.save("模板", "", "3", postRows()), -1);
    EXPECT_EQ(tpl.save(" ", "", "1", postRows()), -1);
    ASSERT_EQ(tpl.save("模板", "", "2", competencyRows()), 1);
    EXPECT_EQ(tpl.save("模板", tpl.idOf("模板", "2"), "1", postRows()), -1) << "an id of the other kind";
    EXPECT_TRUE(tpl.names("", "1").empty());
    // Calls the exported I_add_tpl directly with a null grid pointer and expects -1.
    EXPECT_EQ(tpl.lib.fn<int(const char*, const char*, const char*, const RwGrid*)>("I_add_tpl")("x", "", "1",
                                                                                                nullptr),
              -1);
}

TEST_F(Templates, DeleteRemovesTheTemplateAndItsRows)
{
    ASSERT_EQ(tpl.save("甲", "", "1", postRows()), 1);
    ASSERT_EQ(tpl.save("乙", "", "1", postRows()), 1);
    const std::string id = tpl.idOf("甲", "1");
    // remove answers 1 once, then -1 for the same id and for an id that is not a number.
    EXPECT_EQ(tpl.remove(id), 1);
    EXPECT_EQ(tpl.remove(id), -1) << "already gone";
    EXPECT_EQ(tpl.remove("abc"), -1);
    EXPECT_EQ(tpl.names("", "1").size(), 2u);
    // 乙's four rows remain as 40 strings, while itemsOf finds nothing under the removed id.
    EXPECT_EQ(tpl.items("1").size(), 40u);
    EXPECT_TRUE(tpl.itemsOf("1", id).empty());
}

// The filter matches any part of a name. 岗位 hits two of the three names, giving four strings. "
// 2026 " is trimmed before matching and hits one. "%" finds none, so it is not a wildcard. Kind 2
// has no templates.
TEST_F(Templates, TheNameFilterMatchesAPart)
{
    for (const char* name : {"2025年岗位评估", "2026年岗位评估", "管理人员"})
        ASSERT_EQ(tpl.save(name, "", "1", postRows()), 1);
    EXPECT_EQ(tpl.names("岗位", "1").size(), 4u);
    EXPECT_EQ(tpl.names(" 2026 ", "1").size(), 2u);
    EXPECT_EQ(tpl.names("%", "1").size(), 0u);
    EXPECT_EQ(tpl.names("", "2").size(), 0u);
}

// Three indicator levels are added: two elements under 知识技能, counted under kind 1, and one under
// 沟通 of kind 2. dimensionsAndElements with 0 lists a kind's dimensions, and with 1 the elements of
// one dimension id, each as id and name pairs.
TEST_F(Templates, DimensionsAndElementsAreThoseWithIndicatorLevels)
{
    KpiApi kpi;
    KpiApi::Level level;
    level.dimension = "知识技能";
    level.element = "专业知识";
    level.level = "1";
    ASSERT_EQ(kpi.add(level), 1);
    level.element = "学历";
    ASSERT_EQ(kpi.add(level), 1);
    level.kind = "2";
    level.dimension = "沟通";
    level.summary = "概述";
    ASSERT_EQ(kpi.add(level), 1);
    const Strings dimensions = tpl.dimensionsAndElements(0, "", "1");
    ASSERT_EQ(dimensions.size(), 2u);
    EXPECT_EQ(dimensions[1], "知识技能");
    const Strings elements = tpl.dimensionsAndElements(1, dimensions[0], "1");
    // The ids are taken from the answer itself, so only the names and their order are checked.
    EXPECT_EQ(elements, (Strings{elements[0], "专业知识", elements[2], "学历"}));
    // Each of these answers empty: a kind-1 dimension id asked for under kind 2, an id that is not
    // a number, and a mode of 7.
    EXPECT_TRUE(tpl.dimensionsAndElements(1, dimensions[0], "2").empty()) << "a dimension of the other kind";
    EXPECT_TRUE(tpl.dimensionsAndElements(1, "x", "1").empty());
    EXPECT_TRUE(tpl.dimensionsAndElements(7, "", "1").empty());
    // The element id works as the indicator list's filter.
    EXPECT_EQ(kpi.list("1", "", elements[0]).size(), 8u);
}

// Six threads save one new name at once through the one TplApi. Exactly one may answer 1 and the
// other five 0, so the name check and the insert must not interleave across callers.
TEST_F(Templates, TwoSavesOfOneNameSaveItOnce)
{
    std::vector<int> answers(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = tpl.save("同名", "", "1", postRows()); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), 0), 5);
}

} // namespace
