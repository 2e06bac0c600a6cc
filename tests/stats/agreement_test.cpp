// The analysis rules by small hand-checked cases: ranks and ties, the
// correlation, Kendall's W and when it is left out, grade bands, rounding.
#include "stats/agreement.h"
#include "stats/weighted_summary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using rw::stats::Total;

// Rows are judges and columns are objects, and both get 1-based ids, so {{5, -1}} yields the
// single Total {judge 1, object 1, 5}. A negative entry means the judge did not score that object
// and produces no record.
std::vector<Total> table(const std::vector<std::vector<double>>& byJudge)
{
    std::vector<Total> totals;
    for (size_t j = 0; j < byJudge.size(); ++j)
        for (size_t o = 0; o < byJudge[j].size(); ++o)
            if (byJudge[j][o] >= 0) // -1: not scored
                totals.push_back({std::int64_t(j + 1), std::int64_t(o + 1), byJudge[j][o]});
    return totals;
}

TEST(AgreementRules, TiesShareTheirMeanRank)
{
    // Ranks count up from 1 for the smallest value. The two 10s hold places 1 and 2, so each gets
    // 1.5, and 20 and 30 follow as 3 and 4.
    EXPECT_EQ(rw::stats::ranks({30, 10, 20, 10}), (std::vector<double>{4, 1.5, 3, 1.5}));
    EXPECT_EQ(rw::stats::ranks({5, 5, 5}), (std::vector<double>{2, 2, 2}));
    EXPECT_NEAR(*rw::stats::spearman({1, 2, 3, 4}, {10, 20, 30, 40}), 1.0, 1e-12);
    EXPECT_NEAR(*rw::stats::spearman({1, 2, 3, 4}, {4, 3, 2, 1}), -1.0, 1e-12);
    // spearman answers an optional, left empty when one side has no spread or there is only a
    // single pair.
    EXPECT_FALSE(rw::stats::spearman({1, 2, 3}, {7, 7, 7})) << "a side all equal has no correlation";
    EXPECT_FALSE(rw::stats::spearman({1}, {2}));
}

TEST(AgreementRules, KendallsWAndWhenThereIsNone)
{
    const std::vector<std::int64_t> three{1, 2, 3}, four{1, 2, 3, 4}, judges{1, 2, 3};
    // Three judges who order the four objects the same way give W = 1. In the next case, two
    // judges in exactly opposite order give W = 0.
    EXPECT_NEAR(*rw::stats::concordance(four, judges, table({{1, 2, 3, 4}, {10, 20, 30, 40}, {5, 6, 7, 8}})).w, 1.0, 1e-12);
    EXPECT_NEAR(*rw::stats::concordance(three, {1, 2}, table({{1, 2, 3}, {3, 2, 1}})).w, 0.0, 1e-12);
    // Ties: ranks 1, 2.5, 2.5 against 1, 2, 3; W = 12 S / (m^2 (n^3 - n) - m T) with rank
    // sums 2, 4.5, 5.5 around 4: S = 4 + 0.25 + 2.25 = 6.5, T = 2^3 - 2 = 6: 78 / (96 - 12).
    EXPECT_NEAR(*rw::stats::concordance(three, {1, 2}, table({{1, 2, 2}, {1, 2, 3}})).w, 78.0 / 84, 1e-12);
    // With only two objects no W is given, and reason says why.
    const auto twoObjects = rw::stats::concordance({1, 2}, judges, table({{1, 2}, {1, 2}, {2, 1}}));
    EXPECT_FALSE(twoObjects.w);
    EXPECT_FALSE(twoObjects.reason.empty());
    // Judges 2 and 3 each skip one object, so only judge 1 counts toward W, and with one judge
    // there is no W.
    const auto skipped = rw::stats::concordance(three, judges, table({{1, 2, 3}, {1, -1, 3}, {-1, 2, 3}}));
    EXPECT_FALSE(skipped.w) << "only one judge scored every object";
    EXPECT_EQ(skipped.judges, 1);
}

TEST(AgreementRules, ObjectsAndJudgesOutOfLine)
{
    // Object 2 has totals 50 and 150: mean 100, deviation sqrt((50² + 50²) / 1) = 70.71, variation
    // 0.707, past the 0.15 limit passed in, so it is flagged. Object 1's two totals of 100 give
    // deviation 0. Object 3 has one total, because -1 is unscored.
    const auto objects = rw::stats::objectAgreement({1, 2, 3}, table({{100, 50, 10}, {100, 150, -1}}), 0.15);
    EXPECT_EQ(objects[0].count, 2);
    EXPECT_NEAR(*objects[0].deviation, 0, 1e-12);
    EXPECT_FALSE(objects[0].flagged);
    EXPECT_NEAR(objects[1].mean, 100, 1e-12);
    EXPECT_NEAR(*objects[1].variation, 70.7106781186548 / 100, 1e-9);
    EXPECT_TRUE(objects[1].flagged);
    EXPECT_FALSE(objects[2].deviation) << "one total has no deviation";

    // Judge 4 ranks the objects the other way round.
    const auto judges = rw::stats::judgeAgreement(
        {1, 2, 3, 4}, table({{10, 20, 30, 40}, {12, 22, 31, 41}, {11, 19, 29, 42}, {40, 30, 20, 10}}), 0.3);
    EXPECT_FALSE(judges[0].flagged);
    EXPECT_TRUE(judges[3].flagged);
    EXPECT_LT(*judges[3].correlation, 0);
    EXPECT_EQ(judges[3].objects, 4);
}

// A decimal as the grade rules take it: scaled by 10^9.
__int128 scaled(const char* text)
{
    // Every text passed in here is a valid decimal, so the optional is taken as set.
    return *rw::stats::scaledDecimal(text);
}

TEST(AgreementRules, GradeBands)
{
    // The span 500 over 5 grades gives width 100. Only the four inner edges 200–500 are returned;
    // 100 and 600 are not edges.
    const auto edges = rw::stats::equalWidthBoundaries(scaled("100"), scaled("600"), 5);
    std::vector<double> values;
    for (const auto& edge : edges)
        values.push_back(edge.value());
    EXPECT_EQ(values, (std::vector<double>{200, 300, 400, 500}));
    struct Case {
        const char* score;
        int grade;
    } cases[] = {{"100", 1}, {"199.9", 1}, {"200", 2}, {"450", 4}, {"500", 5}, {"600", 5}};
    for (const Case& c : cases)
        EXPECT_EQ(rw::stats::gradeOf(scaled(c.score), edges), c.grade) << c.score;
    // One entry per grade. Grade 1 holds 100 and 150, grade 2 holds nothing, and the outer bounds
    // 100 and 600 come from the smallest and largest scores.
    const auto list = rw::stats::bands({scaled("100"), scaled("150"), scaled("600"), scaled("450")}, edges);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].count, 2);
    EXPECT_EQ(*list[0].low, 100);
    EXPECT_EQ(*list[0].high, 200);
    EXPECT_EQ(list[1].count, 0);
    EXPECT_EQ(*list[4].high, 600);
}

// A score on an edge is in the higher grade, also where binary floating
// point would put the edge a hair above it (100.0 + 11.4 x 2/3 comes out as
// 107.60000000000001).
TEST(AgreementRules, AScoreOnAnEdgeIsInTheHigherGrade)
{
    struct Case {
        std::vector<const char*> scores;
        int grades;
        std::vector<int> expected;
    } cases[] = {
        {{"100.0", "103.8", "105.5", "107.6", "111.4"}, 3, {1, 2, 2, 3, 3}},
        {{"0.1", "0.2", "0.3"}, 2, {1, 2, 2}},
        {{"70.0", "80.1", "90.2"}, 3, {1, 2, 3}},
        {{"10.0", "13.3", "13.4", "20.0"}, 3, {1, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<__int128> scores;
        for (const char* s : c.scores)
            scores.push_back(scaled(s));
        const auto edges = rw::stats::equalWidthBoundaries(*std::min_element(scores.begin(), scores.end()),
                                                           *std::max_element(scores.begin(), scores.end()), c.grades);
        for (size_t i = 0; i < scores.size(); ++i)
            EXPECT_EQ(rw::stats::gradeOf(scores[i], edges), c.expected[i]) << c.scores[i];
    }
}

TEST(AgreementRules, TypedBoundariesAreNumbersThatRise)
{
    // Both the ASCII comma and the full-width comma separate edges, and blanks around values are
    // allowed.
    const auto typed = rw::stats::typedBoundaries("400, 700.5，800");
    ASSERT_TRUE(typed);
    ASSERT_EQ(typed->size(), 3u);
    EXPECT_EQ((*typed)[1].value(), 700.5);
    EXPECT_EQ(rw::stats::gradeOf(scaled("700.5"), *typed), 3) << "on the edge: the higher grade";
    EXPECT_EQ(rw::stats::gradeOf(scaled("700.4"), *typed), 2);
    // Empty text is an empty set of edges, not a refusal.
    EXPECT_TRUE(rw::stats::typedBoundaries("")->empty());
    EXPECT_TRUE(rw::stats::typedBoundaries("999999999.9"));
    EXPECT_TRUE(rw::stats::typedBoundaries("-5, 5"));
    const std::string hundreds(300, '9'); // once an edge of "inf"
    // 999999999.9 is taken but 1000000000 is refused. Also refused: edges that do not strictly
    // rise, exponents, stray separators, a dot without digits on one side, inf, nan, and any
    // separator other than a comma.
    for (const std::string& refused : {std::string("1000000000"), hundreds, std::string("700, 400"),
                                      std::string("400, 400"), std::string("4e2"), std::string("abc"),
                                      std::string("400,"), std::string(",400"), std::string("1.2.3"),
                                      std::string(".5"), std::string("5."), std::string("inf"), std::string("nan"),
                                      std::string("400;700")})
        EXPECT_FALSE(rw::stats::typedBoundaries(refused)) << refused;
}

TEST(AgreementRules, FiguresAreRoundedHalvesAwayFromZero)
{
    // Halves round away from zero: -1.2345 becomes -1.235. -0.0004 rounds to zero at three places
    // and prints without a minus sign.
    EXPECT_EQ(rw::stats::fixed(53.125, 2), "53.13");
    EXPECT_EQ(rw::stats::fixed(2.675, 2), "2.68") << "the binary noise of 2.675 is taken off";
    EXPECT_EQ(rw::stats::fixed(-0.0004, 3), "0.000");
    EXPECT_EQ(rw::stats::fixed(-1.2345, 3), "-1.235");
    EXPECT_EQ(rw::stats::fixed(0.3333333, 3), "0.333");
}

} // namespace
