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

// `rule` and `grades` go to the grading export. The refusals below show that rule 1 and 2 are
// accepted and a count from 2 to 20.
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
    // The weights are integers summing to 100 across the panel.
    std::vector<int> weights; // of each judge, on every post
    // One stored score: the judge, the post scored, and the point values of the levels chosen.
    struct Choice {
        std::string judge, object;
        Strings points; // of the level chosen for each element
    };
    std::vector<Choice> stored;

    // Joins with commas and no trailing comma; an empty list gives "".
    static std::string joined(const Strings& items)
    {
        std::string out;
        for (const std::string& item : items)
            out += (out.empty() ? "" : ",") + item;
        return out;
    }

    // Three elements of three levels; few point values, so totals tie often.
    void build(const Shape& shape)
    {
        // Every judge is an employee of post 岗位0, but judges score every post through the
        // project's panels.
        for (int p = 0; p < shape.posts; ++p)
            ASSERT_EQ(emp.addPost("部门", "岗位" + std::to_string(p), "类", ""), 1);
        for (int j = 0; j < shape.judges; ++j)
            ASSERT_EQ(emp.addEmployee("部门", "岗位0", "评委" + std::to_string(j)), 1);
        // Both maps go from name to id; the ids are what the project and the scores refer to.
        const auto postOf = emp.idsByName("1"), judgeOf = emp.idsByName("2");
        for (int p = 0; p < shape.posts; ++p)
            postIds.push_back(postOf.at("岗位" + std::to_string(p)));
        for (int j = 0; j < shape.judges; ++j)
            judgeIds.push_back(judgeOf.at("评委" + std::to_string(j)));
        std::vector<TplApi::Row> rows;
        for (int e = 0; e < 3; ++e)
            for (int l = 1; l <= 3; ++l)
                rows.push_back({"维度", "E" + std::to_string(e), "", e == 0 ? "400" : "300", std::to_string(l), "定义",
                                std::to_string(l * 100), ""});
        ASSERT_EQ(tpl.save("模板", "", "1", rows), 1);
        const std::string templateId = tpl.idOf("模板", "1");
        // The last judge takes the remainder. With 6 judges each gets 100 / 6 = 16, and the last
        // gets 100 - 16 * 5 = 20.
        const int weight = 100 / shape.judges;
        for (int j = 0; j < shape.judges; ++j)
            weights.push_back(j + 1 == shape.judges ? 100 - weight * (shape.judges - 1) : weight);
        Strings entries;
        for (const std::string& post : postIds) {
            // Each entry reads "post=评委|judge|weight,…", with one triple per judge in judge order.
            std::string entry = post + "=";
            for (size_t j = 0; j < judgeIds.size(); ++j)
                entry += (j ? "," : "") + std::string("评委|") + judgeIds[j] + "|" + std::to_string(weights[j]);
            entries.push_back(entry);
        }
        ASSERT_EQ(prj.save("项目", templateId, "", "1", entries), 1);
        project = prj.idOf("项目", "1");
        // std::map keeps the elements sorted by id, so every judge's choices follow the same
        // element order.
        std::map<std::string, std::vector<ScoApi::Level>> levelsOf; // by element
        for (const ScoApi::Level& level : sco.levelList(templateId, "1"))
            levelsOf[level.elementId].push_back(level);
        std::mt19937 random(shape.seed);
        std::uniform_real_distribution<double> chance(0, 1);
        for (const std::string& judge : judgeIds)
            for (const std::string& post : postIds) {
                // A draw below `skip` leaves this judge and object unscored; at 0.0 nothing is
                // skipped.
                if (chance(random) < shape.skip)
                    continue;
                Strings chosen, points;
                for (const auto& [element, levels] : levelsOf) {
                    const ScoApi::Level& level = levels[random() % levels.size()];
                    chosen.push_back(level.id);
                    points.push_back(level.points);
                }
                ASSERT_EQ(sco.save(project, judge, post, "1", chosen), 1);
                stored.push_back({judge, post, points});
            }
    }

    // The object and judge exports share one signature: project, the "1" passed throughout, and an
    // extra string.
    Strings call(const char* name, const char* extra)
    {
        return iquery.take(
            iquery.fn<RwList*(const char*, const char*, const char*)>(name)(project.c_str(), "1", extra));
    }

    // What numpy and scipy make of the same choices: the totals too are
    // theirs, from the points of the levels the judges chose.
    QJsonObject independent(const Shape& shape)
    {
        // The ids go into the JSON unquoted, so they must be numeric for the document to parse. If
        // it does not parse, the result is an empty object, which the test's ASSERT_FALSE catches.
        std::string json = "{\"rule\":" + std::to_string(shape.rule) + ",\"grades\":" + std::to_string(shape.grades) +
                           ",\"objects\":[" + joined(postIds) + "],\"judges\":[" + joined(judgeIds) + "],\"choices\":[";
        for (size_t i = 0; i < stored.size(); ++i)
            json += (i ? ",[" : "[") + stored[i].judge + "," + stored[i].object + ",[" + joined(stored[i].points) + "]]";
        json += "],\"panels\":{";
        for (size_t p = 0; p < postIds.size(); ++p) {
            json += (p ? ",\"" : "\"") + postIds[p] + "\":[";
            for (size_t j = 0; j < judgeIds.size(); ++j)
                json += (j ? ",[" : "[") + judgeIds[j] + "," + std::to_string(weights[j]) + "]";
            json += "]";
        }
        json += "}}";
        const std::string input = (database.directory() / "project.json").string();
        std::ofstream(input) << json;
        // The script reads the JSON file and prints its own results as JSON on standard output.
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
    // No independent value means the library must show an empty string, not a zero.
    if (expected.isUndefined() || expected.isNull()) {
        EXPECT_EQ(shown, "") << what;
        return;
    }
    ASSERT_FALSE(shown.empty()) << what;
    EXPECT_NEAR(std::stod(shown), expected.toDouble(), tolerance) << what;
}

// The parts of an analysis as the exports answer them.
struct Answers {
    // The four parts of an analysis, in the order the combined export returns them.
    Strings objects, judges, w, graded;
};

// `variation` is the limit above which an object is flagged; `correlation` is the limit below
// which a judge is flagged.
struct Limits {
    double variation, correlation;
};

void expectAgreement(const Shape& shape, const QJsonObject& expected, const Answers& got, const Strings& postIds,
                     const Strings& judgeIds, Limits limits, const std::string& how)
{
    const std::string name = std::string(shape.name) + " (" + how + ")";
    ASSERT_EQ(got.objects.size(), postIds.size() * 11) << name;
    const QJsonArray perObject = expected["objects"].toArray();
    for (size_t i = 0; i < postIds.size(); ++i) {
        // Each object row has 11 fields: [0] id, [3] count, [4]–[9] mean, deviation, lowest,
        // highest, range and variation, and [10] the flag.
        const Strings row(got.objects.begin() + long(i * 11), got.objects.begin() + long(i * 11 + 11));
        const QJsonObject e = perObject[int(i)].toObject();
        const std::string where = name + ", object " + row[0];
        EXPECT_EQ(row[0], postIds[i]);
        EXPECT_EQ(std::stoi(row[3]), e["count"].toInt()) << where;
        // A tolerance of 0.00501 admits a value rounded to two decimals; the 0.000501 below does
        // the same for three.
        expectFigure(row[4], e["mean"], 0.00501, where + " mean");
        expectFigure(row[5], e["sd"], 0.00501, where + " standard deviation");
        expectFigure(row[6], e["lowest"], 0.00501, where + " lowest");
        expectFigure(row[7], e["highest"], 0.00501, where + " highest");
        expectFigure(row[8], e["range"], 0.00501, where + " range");
        expectFigure(row[9], e["cv"], 0.00501, where + " variation");
        // The flag is "1" exactly when a variation exists and exceeds the limit.
        EXPECT_EQ(row[10] == "1", e.contains("cv") && e["cv"].toDouble() > limits.variation) << where;
    }

    ASSERT_EQ(got.judges.size(), judgeIds.size() * 6) << name;
    const QJsonArray perJudge = expected["judges"].toArray();
    for (size_t i = 0; i < judgeIds.size(); ++i) {
        const QJsonObject e = perJudge[int(i)].toObject();
        const std::string where = name + ", judge " + got.judges[i * 6];
        EXPECT_EQ(got.judges[i * 6], judgeIds[i]);
        EXPECT_EQ(std::stoi(got.judges[i * 6 + 2]), e["objects"].toInt()) << where;
        expectFigure(got.judges[i * 6 + 3], e["difference"], 0.00501, where + " difference");
        expectFigure(got.judges[i * 6 + 4], e["rho"], 0.000501, where + " correlation");
        // This is checked one way only: a correlation under the limit must be flagged, but a flag
        // is not forbidden otherwise.
        if (e.contains("rho") && e["rho"].toDouble() < limits.correlation) {
            EXPECT_EQ(got.judges[i * 6 + 5], "1") << where;
        }
    }

    ASSERT_EQ(got.w.size(), 4u) << name;
    expectFigure(got.w[0], expected["w"], 0.000501, name + " W");
    // got.w is [0] W, [1] the complete count, [3] a reason; [2] is not checked.
    EXPECT_EQ(std::stoi(got.w[1]), expected["complete"].toInt()) << name;
    EXPECT_EQ(got.w[3].empty(), !got.w[0].empty()) << "a reason exactly when there is no W";

    ASSERT_EQ(got.graded.size(), postIds.size() * 8) << name;
    const QJsonObject finals = expected["finals"].toObject(), grades = expected["grades"].toObject();
    double previous = 1e300;
    // Each graded row has 8 fields: [0] object, [3] final score, [4] grade. Rows without a final
    // score are skipped in the ordering check.
    for (size_t i = 0; i + 7 < got.graded.size(); i += 8) {
        const QString object = QString::fromStdString(got.graded[i]);
        const std::string where = name + ", graded object " + got.graded[i];
        expectFigure(got.graded[i + 3], finals[object], 1e-9, where + " final score");
        if (got.graded[i + 3].empty())
            continue;
        EXPECT_LE(std::stod(got.graded[i + 3]), previous) << "highest final score first";
        previous = std::stod(got.graded[i + 3]);
        EXPECT_EQ(std::stoi(got.graded[i + 4]), grades[object].toInt()) << where;
    }
}

TEST_P(Analysis, AgreesWithAnIndependentComputation)
{
    const Shape shape = GetParam();
    build(shape);
    const QJsonObject expected = independent(shape);
    ASSERT_FALSE(expected.isEmpty());

    // Each judge's total of each object, as the summary adds it up.
    const Strings totals =
        iquery.take(iquery.fn<RwList*(const char*, const char*)>("Get_s_hz_reg")(project.c_str(), "1"));
    ASSERT_EQ(totals.size(), stored.size() * 3);
    const QJsonObject expectedTotals = expected["totals"].toObject();
    for (size_t i = 0; i + 2 < totals.size(); i += 3) {
        const QString key = QString::fromStdString(totals[i] + "/" + totals[i + 1]);
        ASSERT_TRUE(expectedTotals.contains(key)) << key.toStdString();
        EXPECT_DOUBLE_EQ(std::stod(totals[i + 2]), expectedTotals[key].toDouble()) << key.toStdString();
    }

    // The four exports, with their default limits.
    const Answers separate{
        call("Get_s_fx_gw", ""), call("Get_s_fx_emp", ""),
        iquery.take(iquery.fn<RwList*(const char*, const char*)>("Get_s_fx_w")(project.c_str(), "1")),
        iquery.take(iquery.fn<RwList*(const char*, const char*, int, int, const char*)>("Get_s_fx_dj")(
            project.c_str(), "1", shape.rule, shape.grades, ""))};
    // The four separate exports get empty extras, and the flags are checked against limits of 15
    // and 0.3.
    expectAgreement(shape, expected, separate, postIds, judgeIds, {15, 0.3}, "four exports");

    // The window's one call, with limits of its own: the numbers of objects
    // and judges, then the same four parts.
    const Strings all = iquery.take(
        iquery.fn<RwList*(const char*, const char*, int, int, const char*, const char*, const char*)>("Get_s_fx_reg")(
            project.c_str(), "1", shape.rule, shape.grades, "", "10", "0.5"));
    // The combined call's layout is two counts, then objects, judges, the 4 W strings, then graded
    // rows. For 8 posts and 5 judges, objectsEnd = 2 + 88 = 90 and judgesEnd = 90 + 30 = 120, for
    // 188 strings in all.
    const size_t objectsEnd = 2 + postIds.size() * 11, judgesEnd = objectsEnd + judgeIds.size() * 6;
    ASSERT_EQ(all.size(), judgesEnd + 4 + postIds.size() * 8);
    EXPECT_EQ(all[0], std::to_string(postIds.size()));
    EXPECT_EQ(all[1], std::to_string(judgeIds.size()));
    auto part = [&](size_t from, size_t to) { return Strings(all.begin() + long(from), all.begin() + long(to)); };
    const Answers together{part(2, objectsEnd), part(objectsEnd, judgesEnd), part(judgesEnd, judgesEnd + 4),
                           part(judgesEnd + 4, all.size())};
    expectAgreement(shape, expected, together, postIds, judgeIds, {10, 0.5}, "one call");
}

// Bands typed by hand, and what the exports refuse.
TEST_F(Analysis, TypedBandsAndRefusals)
{
    // Seed 7, 6 posts, 4 judges, a fifth of the scores skipped, rule 2 and 3 grades.
    build({"typed bands", 7, 6, 4, 0.2, 2, 3});
    auto analysis = iquery.fn<RwList*(const char*, const char*, int, int, const char*, const char*, const char*)>(
        "Get_s_fx_reg");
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
        // With edges 400 and 700, a final score of 550 is grade 2 and 700 is grade 3. A space
        // after the comma is accepted.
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
    // A non-empty extra that is not a number empties the object export.
    EXPECT_EQ(call("Get_s_fx_gw", "abc"), Strings{});
    // Every project in these tests is new, so the id "999" names none.
    EXPECT_EQ(iquery.take(analysis("999", "1", 1, 5, "", "", "")), Strings{}) << "no such project";
}

// Test names are built from the index (case0 … case4), since the shape names contain spaces and
// commas.
INSTANTIATE_TEST_SUITE_P(
    Projects, Analysis,
    ::testing::Values(Shape{"every judge scores every post", 1, 8, 5, 0.0, 1, 5},
                      Shape{"judges skip posts, gymnastics", 2, 10, 6, 0.25, 2, 4},
                      Shape{"three judges, many ties", 3, 12, 3, 0.0, 2, 3},
                      Shape{"two judges, half skipped", 4, 6, 2, 0.5, 1, 2},
                      Shape{"a large panel", 5, 20, 9, 0.1, 2, 10}),
    [](const auto& shape) { return "case" + std::to_string(shape.index); });

} // namespace
