// The statistics library through its real exports: a scored project read
// back as the statistics window reads it, and its result grid as a file.
#include "emp_api.h"
#include "fresh_database.h"
#include "prj_api.h"
#include "python_tools.h"
#include "sco_api.h"
#include "test_controls.h"
#include "tpl_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

using namespace rwtest;

namespace {

using Strings = std::vector<std::string>;

// Each test gets a fixture built by SetUp through the exported APIs: one department with two
// posts, three people, a template with two elements, and a project scored by two of the three
// judges. The statistics exports then read that project back.
class Results : public FreshDatabaseTest {
protected:
    EmpApi emp;
    TplApi tpl;
    PrjApi prj;
    ScoApi sco;
    Library iquery{"Iquery"};
    // These maps take a name to the id the database gave it. The keys of level are element plus
    // definition, so "E1高" is element E1 at level 2.
    std::map<std::string, std::string> post, person, level;
    std::string templateId, project;

    void SetUp() override
    {
        for (const char* name : {"出纳", "会计"})
            ASSERT_EQ(emp.addPost("财务部", name, "职能类", ""), 1);
        for (const char* name : {"甲", "乙", "丙"})
            ASSERT_EQ(emp.addEmployee("财务部", "会计", name), 1);
        post = emp.idsByName("1");
        person = emp.idsByName("2");
        // The row fields used later are the dimension, element, weight, level, definition and
        // points. The two weights, 600 and 400, are the 1000 shown in the detail grid. The points
        // are 100/500 for E1 and 200/400 for E2.
        ASSERT_EQ(tpl.save("模板", "", "1",
                           {{"维一", "E1", "", "600", "1", "低", "100", ""},
                            {"维一", "E1", "", "600", "2", "高", "500", ""},
                            {"维二", "E2", "", "400", "1", "低", "200", ""},
                            {"维二", "E2", "", "400", "2", "高", "400", ""}}),
                  1);
        templateId = tpl.idOf("模板", "1");
        // These keys feed sco.save below. For example, level["E1高"] is the id of the row whose
        // points are 500.
        for (const ScoApi::Level& l : sco.levelList(templateId, "1"))
            level[l.element + l.definition] = l.id;
        // Each entry is "postId=name|personId|weight,…" in judging order. 出纳 has 乙 40, 甲 30 and 丙
        // 30, and 会计 has 甲 100. The summary grid shows these as 乙(40)% and the rest.
        ASSERT_EQ(prj.save("项目", templateId, "", "1",
                           {post["出纳"] + "=乙|" + person["乙"] + "|40,甲|" + person["甲"] + "|30,丙|" + person["丙"] + "|30",
                            post["会计"] + "=甲|" + person["甲"] + "|100"}),
                  1);
        project = prj.idOf("项目", "1");
        // 乙 900 and 甲 300 on 出纳 (丙 has not scored); 甲 600 on 会计.
        ASSERT_EQ(sco.save(project, person["乙"], post["出纳"], "1", {level["E1高"], level["E2高"]}), 1);
        ASSERT_EQ(sco.save(project, person["甲"], post["出纳"], "1", {level["E1低"], level["E2低"]}), 1);
        // 甲 on 会计 picks E1低 (100) and E2高 (400). That gives the 500 that Get_s_hz_reg reports for
        // this pair.
        ASSERT_EQ(sco.save(project, person["甲"], post["会计"], "1", {level["E1低"], level["E2高"]}), 1);
    }
    // This looks up the export by name with the (project, query, kind) signature and turns the
    // returned list into strings. The kind defaults to "1".
    Strings call(const char* name, int query, const char* kind = "1")
    {
        return iquery.take(iquery.fn<RwList*(const char*, int, const char*)>(name)(project.c_str(), query, kind));
    }
    // This does the same for exports that take only the project and the kind.
    Strings call2(const char* name, const char* kind = "1")
    {
        return iquery.take(iquery.fn<RwList*(const char*, const char*)>(name)(project.c_str(), kind));
    }
};

TEST_F(Results, ObjectsAndJudgesInTheirOrderWithTheProjectsIds)
{
    // Query 0 gives one triple per post: its id, name and department, in the order the posts were
    // added. Query 2 answers the same.
    EXPECT_EQ(call("Get_s_gw_reg", 0), (Strings{post["出纳"], "出纳", "财务部", post["会计"], "会计", "财务部"}));
    EXPECT_EQ(call("Get_s_gw_reg", 2), call("Get_s_gw_reg", 0));
    // Query 1 repeats the post triple for every judge on it and appends the judge's person id. The
    // judges keep the order given in prj.save, so 乙 comes before 甲.
    EXPECT_EQ(call("Get_s_gw_reg", 1),
              (Strings{post["出纳"], "出纳", "财务部", person["乙"], post["出纳"], "出纳", "财务部", person["甲"],
                       post["出纳"], "出纳", "财务部", person["丙"], post["会计"], "会计", "财务部", person["甲"]}));
    // Each membership comes out as person id, weight, name and post id. 甲 therefore appears twice,
    // once per post.
    EXPECT_EQ(call("Get_s_emp_reg", 0),
              (Strings{person["乙"], "40", "乙", post["出纳"], person["甲"], "30", "甲", post["出纳"], person["丙"], "30",
                       "丙", post["出纳"], person["甲"], "100", "甲", post["会计"]}));
    // Query 1 lists each person once, by first appearance. That is why 甲, who judges both posts,
    // appears only once.
    EXPECT_EQ(call("Get_s_emp_reg", 1), (Strings{person["乙"], "乙", person["甲"], "甲", person["丙"], "丙"}));
    // The selection dialog's ids are the same.
    EXPECT_EQ(prj.members(project, 0, "1"), (Strings{post["出纳"], "出纳", post["会计"], "会计"}));
    EXPECT_EQ(prj.members(project, 1, "1"), call("Get_s_emp_reg", 1));
    EXPECT_TRUE(call("Get_s_gw_reg", 0, "2").empty()) << "the kind must match";
}

// The statistics window and the post search fill their lists with fixed
// statements of their own; they read the same on either database.
TEST_F(Results, TheClientsOwnStatementsFindTheProjectAndThePosts)
{
    // fillCombo's answer holds one item ahead of the rows. A single project therefore gives two
    // items, with the project at index 1.
    const auto projects = emp.fillCombo("select id,prjname as sname from prj where bs=1 order by id desc", 1);
    ASSERT_EQ(projects.items.size(), 2u);
    EXPECT_EQ(projects.items[1].id, project);
    EXPECT_EQ(emp.fillCombo("select id,prjname as sname from prj where bs=2 order by id desc", 1).items.size(), 1u);
    const std::string department = emp.departments().at(0);
    // The department id is spliced into the client's own statement text. The two posts make three
    // items, counting the leading one.
    const auto posts = emp.fillCombo("select id,gwname as sname from gangwei where bmid=" + department + " order by px", 1);
    ASSERT_EQ(posts.items.size(), 3u);
    EXPECT_EQ(posts.items[1].text, "出纳");
    EXPECT_EQ(posts.items[2].text, "会计");
}

TEST_F(Results, TotalsAreTheSumsOfTheDetails)
{
    const Strings elements = iquery.take(iquery.fn<RwList*(const char*)>("Get_s_wd_ys_reg")(project.c_str()));
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_EQ(elements[3], "E1");
    const Strings details = call2("Get_s_mx_reg");
    // There are three scorings (乙 and 甲 on 出纳, 甲 on 会计) times two elements, each record having
    // nine fields. Field 5 holds the points, and fields 7 and 8 the person and post ids.
    ASSERT_EQ(details.size(), 6u * 9);
    EXPECT_EQ(details[2], "600") << "the element's weight";
    std::map<std::pair<std::string, std::string>, long> sums;
    // The bound stops before a record that lacks its last field. The points are summed per
    // (person, post) pair.
    for (size_t i = 0; i + 8 < details.size(); i += 9)
        sums[{details[i + 7], details[i + 8]}] += std::stol(details[i + 5]);
    const Strings totals = call2("Get_s_hz_reg");
    EXPECT_EQ(totals, (Strings{person["乙"], post["出纳"], "900", person["甲"], post["出纳"], "300", person["甲"],
                               post["会计"], "500"}));
    // Each total must equal its summed details. For example, 乙 on 出纳 scores 500 + 400 = 900.
    for (size_t i = 0; i + 2 < totals.size(); i += 3)
        EXPECT_EQ(std::to_string(sums[{totals[i], totals[i + 1]}]), totals[i + 2]);
}

TEST_F(Results, TheSummaryGridIsWrittenAsShownWithItsYellowTotals)
{
    // The window's summary grid: separator, then per object a header and a
    // data row; the last column holds the row flags.
    TestGrid grid;
    // The flag column marks the separator and header rows with "1". 乙 900, 甲 300 and 丙 700 leave a
    // final 700.0 once the highest and lowest are dropped.
    grid.rows = {{"", "", "", "", "", "", "1"},
                 {"部门", "岗位列表", "乙(40)%", "甲(30)%", "丙(30)%", "体操评分法最终分", "1"},
                 {"财务部", "出纳", "900", "300", "700", "700.0", ""},
                 {"部门", "岗位列表", "甲(100)%", "", "", "体操评分法最终分", "1"},
                 {"财务部", "会计", "500", "", "", "", ""}};
    const std::string xls = (database.directory() / "summary.xls").string();
    // pg_dc_excel answers 1 on success and 0 on failure. Failure covers both a missing directory
    // and the fourth argument "9".
    auto* write = iquery.fn<int(const RwGrid*, const char*, const char*, const char*, int, const char*)>("pg_dc_excel");
    // The title lands in A1 and is merged across A1:F1, matching the grid's six visible columns.
    ASSERT_EQ(write(&grid.ref, xls.c_str(), "岗位评估项目：项目", "3", 1, "1"), 1);
    // sheetTool runs an outside reader over the file. It returns JSON with a "cells" map keyed by
    // cell name and a "merges" list.
    const QJsonObject sheet = QJsonDocument::fromJson(QByteArray::fromStdString(sheetTool("inspect-xls", xls))).object();
    const QJsonObject cells = sheet["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["value"].toString().toStdString(), "岗位评估项目：项目");
    EXPECT_TRUE(cells["C2"].toObject()["bold"].toBool()) << "header rows are bold";
    EXPECT_EQ(cells["C3"].toObject()["value"].toString().toStdString(), "900");
    // The first data row of the summary grid becomes sheet row 3 because the title takes row 1. C3
    // holds 900, the highest score, and D3 holds 300, the lowest.
    EXPECT_EQ(cells["C3"].toObject()["fill"].toString(), "FFFF00") << "the highest, dropped";
    EXPECT_EQ(cells["D3"].toObject()["fill"].toString(), "FFFF00") << "the lowest, dropped";
    EXPECT_NE(cells["E3"].toObject()["fill"].toString(), "FFFF00");
    // The flag column is read but not written, so nothing appears past column F.
    EXPECT_FALSE(cells.contains("G2")) << "no flag column";
    EXPECT_TRUE(sheet["merges"].toArray().contains("A1:F1"));

    // A detail grid with its title row merged in two halves; .xlsx too.
    TestGrid detail;
    // The title row carries flag "2". In the .xlsx file it comes out as the two merges A2:B2 and
    // C2:E2.
    detail.rows = {{"", "", "", "", "", "1"},
                   {"被评估岗位：出纳", "", "部      门：财务部", "", "", "2"},
                   {"评委列表", "权重", "E1(600)", "E2(400)", "综合评估汇总(1000)", "1"},
                   {"乙", "40%", "500", "400", "900", ""}};
    const std::string xlsx = (database.directory() / "detail.xlsx").string();
    ASSERT_EQ(write(&detail.ref, xlsx.c_str(), "岗位评估项目：项目", "1", 0, "1"), 1);
    const QJsonObject detailSheet =
        QJsonDocument::fromJson(QByteArray::fromStdString(sheetTool("inspect-xlsx", xlsx))).object();
    EXPECT_TRUE(detailSheet["merges"].toArray().contains("A2:B2"));
    EXPECT_TRUE(detailSheet["merges"].toArray().contains("C2:E2"));
    // A path under a directory that does not exist makes the write answer 0.
    EXPECT_EQ(write(&detail.ref, (database.directory() / "none" / "x.xls").string().c_str(), "t", "1", 0, "1"), 0);
    EXPECT_EQ(write(&detail.ref, xlsx.c_str(), "t", "9", 0, "1"), 0);
}

} // namespace
