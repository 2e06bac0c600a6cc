// The analysis exports on generated projects, cross-checked against an
// independent computation with numpy and scipy (analysis_check.py):
// agreement per object and per judge, Kendall's W, final scores and grades,
// with ties and judges who skipped objects.
#include "emp_api.h"
#include "fresh_database.h"
#include "prj_api.h"
#include "python_tools.h"
#include "sco_api.h"
#include "tpl_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>

using namespace rwtest;

namespace {

using Strings = std::vector<std::string>;

struct Shape {
    const char* name;
    unsigned seed;
    int posts, judges;
    double skip; // the share of (judge, object) a judge leaves unscored
    int rule, grades;
};

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.name;
}

class Analysis : public FreshDatabaseTest, public ::testing::WithParamInterface<Shape> {
protected:
    EmpApi emp;
    TplApi tpl;
    PrjApi prj;
    ScoApi sco;
    Library iquery{"Iquery"};
    std::string project;
    Strings postIds, judgeIds;

    // Three elements of three levels; few point values, so totals tie often.
    void build(const Shape& shape)
    {
        for (int p = 0; p < shape.posts; ++p)
            ASSERT_EQ(emp.addPost("部门", "岗位" + std::to_string(p), "类", ""), 1);
        for (int j = 0; j < shape.judges; ++j)
            ASSERT_EQ(emp.addEmployee("部门", "岗位0", "评委" + std::to_string(j)), 1);
        const Strings posts = emp.registerRows("0", "0", "1");
        for (size_t i = 0; i + 6 < posts.size(); i += 7)
            postIds.push_back(posts[i]);
        const Strings staff = emp.registerRows("0", "0", "2");
        for (size_t i = 0; i + 8 < staff.size(); i += 9)
            judgeIds.push_back(staff[i]);
        std::vector<TplApi::Row> rows;
        for (int e = 0; e < 3; ++e)
            for (int l = 1; l <= 3; ++l)
                rows.push_back({"维度", "E" + std::to_string(e), "", e == 0 ? "400" : "300", std::to_string(l), "定义",
                                std::to_string(l * 100), ""});
        ASSERT_EQ(tpl.save("模板", "", "1", rows), 1);
        const std::string templateId = tpl.idOf("模板", "1");
        Strings entries;
        const int weight = 100 / shape.judges;
        for (const std::string& post : postIds) {
            std::string entry = post + "=";
            for (size_t j = 0; j < judgeIds.size(); ++j)
                entry += (j ? "," : "") + std::string("评委|") + judgeIds[j] + "|" +
                         std::to_string(j + 1 == judgeIds.size() ? 100 - weight * (shape.judges - 1) : weight);
            entries.push_back(entry);
        }
        ASSERT_EQ(prj.save("项目", templateId, "", "1", entries), 1);
        project = prj.idOf("项目", "1");
        const Strings levels = sco.levels(templateId, "1");
        std::map<std::string, Strings> levelsOf; // element id -> level ids
        for (size_t i = 0; i + 6 < levels.size(); i += 7)
            levelsOf[levels[i + 1]].push_back(levels[i + 6]);
        std::mt19937 random(shape.seed);
        std::uniform_real_distribution<double> chance(0, 1);
        for (const std::string& judge : judgeIds)
            for (const std::string& post : postIds) {
                if (chance(random) < shape.skip)
                    continue;
                Strings chosen;
                for (const auto& [element, ids] : levelsOf)
                    chosen.push_back(ids[random() % ids.size()]);
                ASSERT_EQ(sco.save(project, judge, post, "1", chosen), 1);
            }
    }

    Strings call(const char* name, const char* extra)
    {
        return iquery.take(
            iquery.fn<RwList*(const char*, const char*, const char*)>(name)(project.c_str(), "1", extra));
    }

    // What numpy and scipy make of the same totals.
    QJsonObject independent(const Shape& shape)
    {
        const Strings totals =
            iquery.take(iquery.fn<RwList*(const char*, const char*)>("Get_s_hz_reg")(project.c_str(), "1"));
        const Strings panels =
            iquery.take(iquery.fn<RwList*(const char*, int, const char*)>("Get_s_emp_reg")(project.c_str(), 2, "1"));
        std::string json = "{\"rule\":" + std::to_string(shape.rule) + ",\"grades\":" + std::to_string(shape.grades) +
                           ",\"objects\":[";
        for (size_t i = 0; i < postIds.size(); ++i)
            json += (i ? "," : "") + postIds[i];
        json += "],\"judges\":[";
        for (size_t i = 0; i < judgeIds.size(); ++i)
            json += (i ? "," : "") + judgeIds[i];
        json += "],\"totals\":[";
        for (size_t i = 0; i + 2 < totals.size(); i += 3)
            json += (i ? "," : "") + ("[" + totals[i] + "," + totals[i + 1] + "," + totals[i + 2] + "]");
        json += "],\"panels\":{";
        std::map<std::string, std::string> panelOf;
        for (size_t i = 0; i + 3 < panels.size(); i += 4) {
            std::string& p = panelOf[panels[i + 3]];
            p += (p.empty() ? "" : ",") + ("[" + panels[i] + "," + panels[i + 1] + "]");
        }
        bool first = true;
        for (const auto& [object, list] : panelOf) {
            json += (first ? "\"" : ",\"") + object + "\":[" + list + "]";
            first = false;
        }
        json += "}}";
        const std::string input = (database.directory() / "project.json").string();
        std::ofstream(input) << json;
        const std::string command =
            "/usr/bin/python3 '" + std::string(RW_TESTS_DIR) + "/iquery/analysis_check.py' '" + input + "'";
        const CommandOutput output = runCommand(command);
        EXPECT_EQ(output.exitCode, 0) << "numpy and scipy are installed by the setup script";
        return QJsonDocument::fromJson(QByteArray::fromStdString(output.text)).object();
    }
};

// A figure as the library shows it (rounded) against the independent
// value, within half a unit of its last decimal; empty exactly when there
// is none.
void expectFigure(const std::string& shown, const QJsonValue& expected, double tolerance, const std::string& what)
{
    if (expected.isUndefined() || expected.isNull()) {
        EXPECT_EQ(shown, "") << what;
        return;
    }
    ASSERT_FALSE(shown.empty()) << what;
    EXPECT_NEAR(std::stod(shown), expected.toDouble(), tolerance) << what;
}

TEST_P(Analysis, AgreesWithAnIndependentComputation)
{
    const Shape shape = GetParam();
    build(shape);
    const QJsonObject expected = independent(shape);
    ASSERT_FALSE(expected.isEmpty());

    const Strings objects = call("Get_s_fx_gw", "");
    ASSERT_EQ(objects.size(), postIds.size() * 11);
    const QJsonArray perObject = expected["objects"].toArray();
    for (size_t i = 0; i < postIds.size(); ++i) {
        const Strings row(objects.begin() + long(i * 11), objects.begin() + long(i * 11 + 11));
        const QJsonObject e = perObject[int(i)].toObject();
        const std::string where = std::string(shape.name) + ", object " + row[0];
        EXPECT_EQ(row[0], postIds[i]);
        EXPECT_EQ(std::stoi(row[3]), e["count"].toInt()) << where;
        expectFigure(row[4], e["mean"], 0.00501, where + " mean");
        expectFigure(row[5], e["sd"], 0.00501, where + " standard deviation");
        expectFigure(row[6], e["lowest"], 0.00501, where + " lowest");
        expectFigure(row[7], e["highest"], 0.00501, where + " highest");
        expectFigure(row[8], e["range"], 0.00501, where + " range");
        expectFigure(row[9], e["cv"], 0.00501, where + " variation");
        EXPECT_EQ(row[10] == "1", e.contains("cv") && e["cv"].toDouble() > 15) << where;
    }

    const Strings judges = call("Get_s_fx_emp", "");
    ASSERT_EQ(judges.size(), judgeIds.size() * 6);
    const QJsonArray perJudge = expected["judges"].toArray();
    for (size_t i = 0; i < judgeIds.size(); ++i) {
        const QJsonObject e = perJudge[int(i)].toObject();
        const std::string where = std::string(shape.name) + ", judge " + judges[i * 6];
        EXPECT_EQ(judges[i * 6], judgeIds[i]);
        EXPECT_EQ(std::stoi(judges[i * 6 + 2]), e["objects"].toInt()) << where;
        expectFigure(judges[i * 6 + 3], e["difference"], 0.00501, where + " difference");
        expectFigure(judges[i * 6 + 4], e["rho"], 0.000501, where + " correlation");
        if (e.contains("rho") && e["rho"].toDouble() < 0.3) {
            EXPECT_EQ(judges[i * 6 + 5], "1") << where;
        }
    }

    const Strings w = iquery.take(iquery.fn<RwList*(const char*, const char*)>("Get_s_fx_w")(project.c_str(), "1"));
    ASSERT_EQ(w.size(), 4u);
    expectFigure(w[0], expected["w"], 0.000501, std::string(shape.name) + " W");
    EXPECT_EQ(std::stoi(w[1]), expected["complete"].toInt());
    EXPECT_EQ(w[3].empty(), !w[0].empty()) << "a reason exactly when there is no W";

    const Strings graded = iquery.take(iquery.fn<RwList*(const char*, const char*, int, int, const char*)>(
        "Get_s_fx_dj")(project.c_str(), "1", shape.rule, shape.grades, ""));
    ASSERT_EQ(graded.size(), postIds.size() * 8);
    const QJsonObject finals = expected["finals"].toObject(), grades = expected["grades"].toObject();
    double previous = 1e300;
    for (size_t i = 0; i + 7 < graded.size(); i += 8) {
        const QString object = QString::fromStdString(graded[i]);
        const std::string where = std::string(shape.name) + ", graded object " + graded[i];
        expectFigure(graded[i + 3], finals[object], 1e-9, where + " final score");
        if (graded[i + 3].empty())
            continue;
        EXPECT_LE(std::stod(graded[i + 3]), previous) << "highest final score first";
        previous = std::stod(graded[i + 3]);
        EXPECT_EQ(std::stoi(graded[i + 4]), grades[object].toInt()) << where;
    }
}

// The window reads everything in one call: the same records as the four
// exports, after the numbers of objects and judges.
TEST_F(Analysis, OneCallAnswersWhatTheFourExportsDo)
{
    build({"one call", 7, 6, 4, 0.2, 2, 3});
    auto analysis = iquery.fn<RwList*(const char*, const char*, int, int, const char*, const char*, const char*)>(
        "Get_s_fx_reg");
    const Strings all = iquery.take(analysis(project.c_str(), "1", 2, 3, "", "10", "0.5"));
    Strings expected{"6", "4"};
    for (const Strings& part :
         {call("Get_s_fx_gw", "10"), call("Get_s_fx_emp", "0.5"),
          iquery.take(iquery.fn<RwList*(const char*, const char*)>("Get_s_fx_w")(project.c_str(), "1")),
          iquery.take(iquery.fn<RwList*(const char*, const char*, int, int, const char*)>("Get_s_fx_dj")(
              project.c_str(), "1", 2, 3, ""))})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(all, expected);

    // Bands typed by hand: the lower edges of grades 2..k, ascending.
    auto grades = [&](int rule, int count, const char* edges) {
        return iquery.take(iquery.fn<RwList*(const char*, const char*, int, int, const char*)>("Get_s_fx_dj")(
            project.c_str(), "1", rule, count, edges));
    };
    const Strings typed = grades(1, 3, "400, 700");
    ASSERT_EQ(typed.size(), 6u * 8);
    for (size_t i = 0; i + 7 < typed.size(); i += 8) {
        if (typed[i + 3].empty())
            continue;
        const double score = std::stod(typed[i + 3]);
        EXPECT_EQ(std::stoi(typed[i + 4]), score >= 700 ? 3 : score >= 400 ? 2 : 1) << score;
    }
    EXPECT_EQ(grades(1, 3, "400，700"), typed) << "a Chinese comma separates too";
    struct Refused {
        int rule, count;
        const char* edges;
    } refused[] = {{0, 3, ""}, {3, 3, ""}, {1, 1, ""}, {1, 21, ""}, {1, 3, "700,400"}, {1, 3, "400"},
                   {1, 3, "400,400"}, {1, 3, "4x0,700"}, {1, 3, "400,,700"}};
    for (const Refused& r : refused)
        EXPECT_EQ(grades(r.rule, r.count, r.edges), Strings{}) << r.rule << " " << r.count << " " << r.edges;
    EXPECT_EQ(call("Get_s_fx_gw", "abc"), Strings{});
    EXPECT_EQ(iquery.take(analysis("999", "1", 1, 5, "", "", "")), Strings{}) << "no such project";
}

INSTANTIATE_TEST_SUITE_P(
    Projects, Analysis,
    ::testing::Values(Shape{"every judge scores every post", 1, 8, 5, 0.0, 1, 5},
                      Shape{"judges skip posts, gymnastics", 2, 10, 6, 0.25, 2, 4},
                      Shape{"three judges, many ties", 3, 12, 3, 0.0, 2, 3},
                      Shape{"two judges, half skipped", 4, 6, 2, 0.5, 1, 2},
                      Shape{"a large panel", 5, 20, 9, 0.1, 2, 10}),
    [](const auto& shape) { return "case" + std::to_string(shape.index); });

} // namespace
