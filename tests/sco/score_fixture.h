// The organisation, template and projects the scoring tests work on, and
// result files in the export's layout.
#pragma once

#include "emp_api.h"
#include "fresh_database.h"
#include "prj_api.h"
#include "sco_api.h"
#include "tpl_api.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace rwtest {

using Strings = ScoApi::Strings;

// Posts 出纳 and 会计, employees 甲, 乙 and 丙; a template of two elements
// with two levels each; "项目" (出纳 judged by 甲 and 乙, 会计 by 甲) and
// "另一项目" (出纳 judged by 丙).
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
        post = emp.idsByName("1");
        person = emp.idsByName("2");
        ASSERT_EQ(tpl.save("模板", "", "1",
                           {{"维一", "E1", "", "600", "1", "无", "0", ""},
                            {"维一", "E1", "", "600", "2", "有", "10", ""},
                            {"维二", "E2", "", "400", "1", "低", "5", ""},
                            {"维二", "E2", "", "400", "2", "高", "20", ""}}),
                  1);
        templateId = tpl.idOf("模板", "1");
        for (const ScoApi::Level& l : sco.levelList(templateId, "1"))
            level[l.element + "/" + l.number] = l.id;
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


// A result file in the export's layout, for an independent tool to write.
inline std::vector<Strings> resultRows(const std::vector<Strings>& lines)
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

// The element id of a level (key "E1/2").
inline std::string elementOf(Scores& t, const std::string& key)
{
    for (const ScoApi::Level& l : t.sco.levelList(t.templateId, "1"))
        if (l.id == t.level[key])
            return l.elementId;
    return "";
}

// Lines scoring every element of the object: E1 at level 1, E2 at 2.
inline std::vector<Strings> complete(Scores& t, const std::string& judge, const std::string& object, const char* kind = "1",
                              const std::string& project = "")
{
    return {{kind, project.empty() ? t.project : project, t.person[judge], object, elementOf(t, "E1/1"), t.level["E1/1"]},
            {kind, project.empty() ? t.project : project, t.person[judge], object, elementOf(t, "E2/2"), t.level["E2/2"]}};
}

} // namespace rwtest
