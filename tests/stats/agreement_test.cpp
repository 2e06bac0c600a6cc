// The analysis rules by small hand-checked cases: ranks and ties, the
// correlation, Kendall's W and when it is left out, grade bands, rounding.
#include "stats/agreement.h"

#include <gtest/gtest.h>

namespace {

using rw::stats::Total;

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
    EXPECT_EQ(rw::stats::ranks({30, 10, 20, 10}), (std::vector<double>{4, 1.5, 3, 1.5}));
    EXPECT_EQ(rw::stats::ranks({5, 5, 5}), (std::vector<double>{2, 2, 2}));
    EXPECT_NEAR(*rw::stats::spearman({1, 2, 3, 4}, {10, 20, 30, 40}), 1.0, 1e-12);
    EXPECT_NEAR(*rw::stats::spearman({1, 2, 3, 4}, {4, 3, 2, 1}), -1.0, 1e-12);
    EXPECT_FALSE(rw::stats::spearman({1, 2, 3}, {7, 7, 7})) << "a side all equal has no correlation";
    EXPECT_FALSE(rw::stats::spearman({1}, {2}));
}

TEST(AgreementRules, KendallsWAndWhenThereIsNone)
{
    const std::vector<std::int64_t> three{1, 2, 3}, four{1, 2, 3, 4}, judges{1, 2, 3};
    EXPECT_NEAR(*rw::stats::concordance(four, judges, table({{1, 2, 3, 4}, {10, 20, 30, 40}, {5, 6, 7, 8}})).w, 1.0, 1e-12);
    EXPECT_NEAR(*rw::stats::concordance(three, {1, 2}, table({{1, 2, 3}, {3, 2, 1}})).w, 0.0, 1e-12);
    // Ties: ranks 1, 2.5, 2.5 against 1, 2, 3; W = 12 S / (m^2 (n^3 - n) - m T) with rank
    // sums 2, 4.5, 5.5 around 4: S = 4 + 0.25 + 2.25 = 6.5, T = 2^3 - 2 = 6: 78 / (96 - 12).
    EXPECT_NEAR(*rw::stats::concordance(three, {1, 2}, table({{1, 2, 2}, {1, 2, 3}})).w, 78.0 / 84, 1e-12);
    const auto twoObjects = rw::stats::concordance({1, 2}, judges, table({{1, 2}, {1, 2}, {2, 1}}));
    EXPECT_FALSE(twoObjects.w);
    EXPECT_FALSE(twoObjects.reason.empty());
    const auto skipped = rw::stats::concordance(three, judges, table({{1, 2, 3}, {1, -1, 3}, {-1, 2, 3}}));
    EXPECT_FALSE(skipped.w) << "only one judge scored every object";
    EXPECT_EQ(skipped.judges, 1);
}

TEST(AgreementRules, ObjectsAndJudgesOutOfLine)
{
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

TEST(AgreementRules, GradeBands)
{
    const auto edges = rw::stats::equalWidthBoundaries(100, 600, 5);
    EXPECT_EQ(edges, (std::vector<double>{200, 300, 400, 500}));
    struct Case {
        double score;
        int grade;
    } cases[] = {{100, 1}, {199.9, 1}, {200, 2}, {450, 4}, {500, 5}, {600, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(rw::stats::gradeOf(c.score, edges), c.grade) << c.score;
    const auto list = rw::stats::bands({100, 150, 600, 450}, edges);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].count, 2);
    EXPECT_EQ(*list[0].low, 100);
    EXPECT_EQ(*list[0].high, 200);
    EXPECT_EQ(list[1].count, 0);
    EXPECT_EQ(*list[4].high, 600);
}

TEST(AgreementRules, FiguresAreRoundedHalvesAwayFromZero)
{
    EXPECT_EQ(rw::stats::fixed(53.125, 2), "53.13");
    EXPECT_EQ(rw::stats::fixed(2.675, 2), "2.68") << "the binary noise of 2.675 is taken off";
    EXPECT_EQ(rw::stats::fixed(-0.0004, 3), "0.000");
    EXPECT_EQ(rw::stats::fixed(-1.2345, 3), "-1.235");
    EXPECT_EQ(rw::stats::fixed(0.3333333, 3), "0.333");
}

} // namespace
