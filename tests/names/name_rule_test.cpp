// One rule for every name a library stores (departments, posts,
// categories, people, dimensions, elements, templates, projects): trimmed of
// Unicode white space and zero-width characters at both ends, never empty,
// never holding a control character or a line break.
#include "emp_api.h"
#include "fresh_database.h"
#include "kpi_api.h"
#include "prj_api.h"
#include "tpl_api.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace rwtest;

namespace {

// One row of the name table: a label, the text as typed, and what a library must store; an empty
// optional means every save of that text answers -1 and stores nothing.
struct NameCase {
    const char* what;
    std::string text;
    std::optional<std::string> stored; // nothing: refused
};

// GoogleTest finds this overload by argument lookup and prints only the label, so a failing case
// names itself instead of dumping raw, partly invalid UTF-8 bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

// Blanks of any listed kind are trimmed only at the ends: an inner space or ideographic space
// stays, while an inner tab, line break, line separator or C1 control refuses the whole name. Text
// that is no UTF-8 is refused too.
const NameCase kNames[] = {
    {"plain", "财务部", "财务部"},
    {"blanks around", " \t财务部 \r\n", "财务部"},
    {"ideographic and no-break spaces around", "\u3000\u00A0财务部\u3000", "财务部"},
    {"zero-width characters around", "\u200B\uFEFF财务部\u200B", "财务部"},
    {"a space inside", "财务 部", "财务 部"},
    {"an ideographic space inside", "财务\u3000部", "财务\u3000部"},
    {"empty", "", std::nullopt},
    {"an ideographic space alone", "\u3000", std::nullopt},
    {"a no-break space alone", "\u00A0", std::nullopt},
    {"a zero-width space alone", "\u200B", std::nullopt},
    {"blanks of every kind alone", " \u3000\u200B\u00A0\t", std::nullopt},
    {"a control character alone", "\x01", std::nullopt},
    {"a control character inside", "财务\x01部", std::nullopt},
    {"a tab inside", "财务\t部", std::nullopt},
    {"a line break inside", "财务\n部", std::nullopt},
    {"a line separator inside", "财务\u2028部", std::nullopt},
    {"a C1 control inside", "财务\u0085部", std::nullopt},
    {"no UTF-8", "财务\xFF", std::nullopt},
};

// Checks the shared cleaning function on its own; the parameterised suite below then checks that
// every library applies the same answer.
TEST(NameRule, CleansOrRefuses)
{
    for (const NameCase& c : kNames)
        EXPECT_EQ(rw::cleanName(c.text), c.stored) << c.what;
}

// A name argument of a library: saves with the name (answering the
// export's answer) and reads back the names stored in that place.
struct Argument {
    const char* what;
    std::function<int(const std::string& name)> save;
    std::function<std::vector<std::string>()> stored;
};

// Runs every NameCase against every library argument, one test per case.
class EveryLibrary : public FreshDatabaseTest, public ::testing::WithParamInterface<NameCase> {
protected:
    EmpApi emp;
    KpiApi kpi;
    TplApi tpl;
    PrjApi prj;

    // Field `field` of each record of a flat list.
    static std::vector<std::string> fields(const Strings& list, size_t stride, size_t field)
    {
        // Only whole records are read: with 15 strings, stride 7 and field 1, the loop takes
        // list[1] and list[8] and stops, because 14 + 7 > 15.
        std::vector<std::string> out;
        for (size_t at = 0; at + stride <= list.size(); at += stride)
            out.push_back(list[at + field]);
        return out;
    }
    // Each entry puts the case's text into one argument and fills the others with valid fixed
    // names. Rows of kind "1" in the register are 7 strings wide, rows of kind "2" are 9, KPI rows
    // 8, template items 10 and template names 2.
    std::vector<Argument> arguments()
    {
        return {
            {"department", [this](const std::string& n) { return emp.addPost(n, "岗位", "类别", ""); },
             [this] { return fields(emp.registerRows("0", "0", "1"), 7, 1); }},
            {"post", [this](const std::string& n) { return emp.addPost("部门", n, "类别", ""); },
             [this] { return fields(emp.registerRows("0", "0", "1"), 7, 2); }},
            {"category", [this](const std::string& n) { return emp.addPost("部门", "岗位", n, ""); },
             [this] { return fields(emp.registerRows("0", "0", "1"), 7, 3); }},
            {"employee", [this](const std::string& n) { return emp.addEmployee("部门", "岗位", n); },
             [this] { return fields(emp.registerRows("0", "0", "2"), 9, 4); }},
            {"dimension",
             [this](const std::string& n) { return kpi.add({n, "要素", "100", "1", "定义", "10", "", "add", "1", ""}); },
             [this] { return fields(kpi.list("1"), 8, 1); }},
            {"element",
             [this](const std::string& n) { return kpi.add({"维", n, "100", "1", "定义", "10", "", "add", "1", ""}); },
             [this] { return fields(kpi.list("1"), 8, 2); }},
            {"template", [this](const std::string& n) { return tpl.save(n, "", "1", {{"维", "要素", "", "1000", "1", "低", "1", ""}}); },
             [this] { return fields(tpl.names("", "1"), 2, 0); }},
            {"template's dimension",
             [this](const std::string& n) { return tpl.save("模板一", "", "1", {{n, "要素", "", "1000", "1", "低", "1", ""}}); },
             [this] { return fields(tpl.items("1"), 10, 1); }},
            {"template's element",
             [this](const std::string& n) { return tpl.save("模板二", "", "1", {{"维", n, "", "1000", "1", "低", "1", ""}}); },
             [this] { return fields(tpl.items("1"), 10, 3); }},
            {"project",
             [this](const std::string& n) {
                 // A project needs a post, an employee and a template before it can be saved.
                 // These calls run on every save and their answers are ignored; only prj.save's
                 // answer is checked.
                 emp.addPost("部门", "出纳", "类别", "");
                 emp.addEmployee("部门", "出纳", "甲");
                 tpl.save("项目模板", "", "1", {{"维", "要素", "", "1000", "1", "低", "1", ""}});
                 return prj.save(n, tpl.idOf("项目模板", "1"), "", "1",
                                 {emp.idsByName("1").at("出纳") + "=甲|" + emp.idsByName("2").at("甲") + "|100"});
             },
             [this] { return fields(prj.projects("", "1"), 3, 1); }},
        };
    }
};

// Saving one name per argument, in this order, also leaves rows from earlier arguments in the same
// database.
TEST_P(EveryLibrary, StoresTheCleanNameOrRefusesIt)
{
    const NameCase& c = GetParam();
    for (const Argument& argument : arguments()) {
        SCOPED_TRACE(argument.what);
        // Read before the save, so rows left by earlier arguments are part of the expectation and
        // not counted as new.
        const std::vector<std::string> before = argument.stored();
        EXPECT_EQ(argument.save(c.text), c.stored ? 1 : -1);
        std::vector<std::string> expected = before;
        if (c.stored)
            expected.push_back(*c.stored);
        EXPECT_EQ(argument.stored(), expected);
    }
    // The clean name was saved only as a kind "1" template, so in kind "2" it is still free (1),
    // while a refused text is refused there as well (-1).
    EXPECT_EQ(tpl.checkName(c.text, "", "2"), c.stored ? 1 : -1) << "free in the other kind";
}

INSTANTIATE_TEST_SUITE_P(Names, EveryLibrary, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& param) {
                             // Labels hold spaces and other characters that GoogleTest does not
                             // allow in test names, so only the index is used.
                             return "case" + std::to_string(param.index);
                         });

TEST(NameRule, AnIndicatorLevelNeedsADefinition)
{
    // An empty, blank or ideographic-space definition is refused as a name would be, and no
    // indicator is stored.
    FreshDatabase database;
    KpiApi kpi;
    for (const char* definition : {"", " ", "\u3000"})
        EXPECT_EQ(kpi.add({"维", "要素", "100", "1", definition, "10", "", "add", "1", ""}), -1) << definition;
    EXPECT_TRUE(kpi.list("1").empty());
}

} // namespace
