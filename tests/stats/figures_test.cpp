// A judge's total and the judge-weight rule, as tables of cases.
#include "stats/figures.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the texts added in order, and the expected total as text, or nullptr when
// the total should stay empty.
struct TotalCase {
    const char* what;
    std::vector<const char*> points;
    const char* total; // nullptr: nothing added
};

// The last case needs ten whole digits and nine decimal places kept exactly, beyond what a double
// holds.
const TotalCase kTotals[] = {
    {"whole points", {"120", "80", "300"}, "500"},
    {"decimal points added exactly (a double gives 0.30000000000000004)", {"0.1", "0.2"}, "0.3"},
    {"many small decimals", {"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"}, "1"},
    {"a zero is a total", {"0"}, "0"},
    {"blanks around a value", {" 40 ", "60"}, "100"},
    {"text that is no decimal adds nothing", {"abc", "70"}, "70"},
    {"nothing chosen", {}, nullptr},
    {"only text that is no decimal", {"", "x"}, nullptr},
    {"large totals stay exact", {"999999999", "999999999", "0.000000001"}, "1999999998.000000001"},
};

TEST(JudgeTotal, AddsPointsExactlyInDecimal)
{
    // A fresh JudgeTotal per case. Text that is no decimal adds nothing, and a total to which
    // nothing valid was added reports empty.
    for (const TotalCase& c : kTotals) {
        SCOPED_TRACE(c.what);
        rw::stats::JudgeTotal total;
        for (const char* points : c.points)
            total.add(points);
        if (!c.total) {
            EXPECT_TRUE(total.empty());
            continue;
        }
        EXPECT_FALSE(total.empty());
        EXPECT_EQ(total.text(), c.total);
    }
}

TEST(JudgeWeight, IsAWholePercentOfAtMostThreeDigits)
{
    // A weight is a whole number from 0 to 100, with blanks around it trimmed. Leading zeros pass
    // only within three digits, so "007" is 7 but "0100" is refused. Signs, decimal points,
    // exponents and non-ASCII digits are all refused.
    const struct {
        const char* text;
        std::optional<int> weight;
    } cases[] = {
        {"0", 0},     {"35", 35},   {"100", 100},  {" 40 ", 40},         {"007", 7},
        {"101", {}},  {"0100", {}}, {"-5", {}},    {"+5", {}},           {"5.0", {}},
        {"", {}},     {"  ", {}},   {"1e2", {}},   {"99999999999", {}},  {"五十", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rw::stats::judgeWeight(c.text), c.weight);
    }
}

TEST(JudgeWeight, AnObjectsWeightsMakeUpOneHundred)
{
    // True only when there is at least one weight and they add to exactly 100. A weight of 0
    // beside 100 still passes, while an empty list and sums of 90 or 110 fail.
    EXPECT_TRUE(rw::stats::weightsComplete({100}));
    EXPECT_TRUE(rw::stats::weightsComplete({30, 30, 40}));
    EXPECT_TRUE(rw::stats::weightsComplete({0, 100}));
    EXPECT_FALSE(rw::stats::weightsComplete({}));
    EXPECT_FALSE(rw::stats::weightsComplete({30, 30, 30}));
    EXPECT_FALSE(rw::stats::weightsComplete({60, 50}));
}

} // namespace
