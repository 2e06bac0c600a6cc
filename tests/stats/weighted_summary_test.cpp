// The weighted summary's rules as a table of worked cases.
#include "stats/weighted_summary.h"

#include <gtest/gtest.h>

namespace {

using rw::stats::JudgeScore;
using rw::stats::Rule;

// One worked case: the judges' weights and optional totals, and the expected final score under
// each rule as text, with "" for none. The last field says which judges the Gymnastics rule drops.
struct Case {
    const char* what;
    std::vector<JudgeScore> judges;
    const char* raw;                // "" for no value
    const char* gymnastics;         // "" for no value
    std::vector<bool> droppedByGymnastics;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// Leaving out the total gives a judge who has no total.
JudgeScore j(std::int64_t weight, const char* total = nullptr)
{
    return total ? JudgeScore{weight, std::string(total)} : JudgeScore{weight, std::nullopt};
}

// Case 1, raw: (800·30 + 700·30 + 900·40) / 100 = 810.0. Gymnastics drops the lowest (700) and the
// highest (900), leaving 800. Case 5, raw: 78000 / 100 = 780.0. Gymnastics drops the first 900 and
// the 600, giving 57000 / 70 = 814.29 → 814.3. With a judge missing a total, raw is (800·30 +
// 900·40) / 70 = 857.1. With two judges both are dropped, so Gymnastics has no score. "12.5" and
// "12.55" average to 12.525, which rounds to 12.5 at one place.
const Case kCases[] = {
    {"800 700 900", {j(30, "800"), j(30, "700"), j(40, "900")}, "810.0", "800.0", {false, true, true}},
    {"850 850 600 700", {j(25, "850"), j(25, "850"), j(25, "600"), j(25, "700")}, "750.0", "775.0",
     {true, false, true, false}},
    {"800 801: halves away from zero", {j(75, "800"), j(25, "801")}, "800.3", "", {true, true}},
    {"all equal: only the first dropped", {j(20, "700"), j(30, "700"), j(50, "700")}, "700.0", "700.0",
     {true, false, false}},
    {"ties for the highest and the lowest",
     {j(10, "900"), j(30, "900"), j(20, "700"), j(20, "800"), j(20, "600")}, "780.0", "814.3",
     {true, false, false, false, true}},
    {"a judge without a total", {j(30, "800"), j(30), j(40, "900")}, "857.1", "", {true, false, true}},
    {"weight 0 counted alone", {j(0, "800"), j(50, "700"), j(50, "900")}, "800.0", "", {false, true, true}},
    {"no totals at all", {j(50), j(50)}, "", "", {false, false}},
    {"decimal totals", {j(50, "12.5"), j(50, "12.55")}, "12.5", "", {true, true}},
    {"a half in the decimal value", {j(50, "0.05"), j(50, "0.15")}, "0.1", "", {true, true}},
};

class WeightedSummary : public ::testing::TestWithParam<Case> {};

TEST_P(WeightedSummary, FollowsTheRules)
{
    const Case& c = GetParam();
    // The Raw rule is expected never to drop a judge.
    const auto raw = rw::stats::summarise(c.judges, Rule::Raw);
    EXPECT_EQ(raw.finalScore.value_or(""), c.raw);
    EXPECT_EQ(raw.dropped, std::vector<bool>(c.judges.size(), false));
    const auto gymnastics = rw::stats::summarise(c.judges, Rule::Gymnastics);
    EXPECT_EQ(gymnastics.finalScore.value_or(""), c.gymnastics);
    EXPECT_EQ(gymnastics.dropped, c.droppedByGymnastics);
}

// Test names must be plain identifiers, so cases are named by their index; PrintTo shows the
// description in failure messages.
INSTANTIATE_TEST_SUITE_P(Cases, WeightedSummary, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST(ScaledDecimal, ReadsWhatTheLibrariesWrite)
{
    // The scale is 10^9: 800 becomes 800·10^9, and blanks around the text are trimmed.
    EXPECT_EQ(rw::stats::scaledDecimal("800"), __int128(800'000'000'000));
    EXPECT_EQ(rw::stats::scaledDecimal(" 12.5 "), __int128(12'500'000'000));
    EXPECT_FALSE(rw::stats::scaledDecimal("abc"));
    EXPECT_FALSE(rw::stats::scaledDecimal("1.2.3"));
    EXPECT_FALSE(rw::stats::scaledDecimal(""));
}

TEST(DecimalText, SumsOfPointValuesReadBackShortest)
{
    // 0.1 + 0.2 is 0.3 here, not 0.30000000000000004.
    const auto sum = *rw::stats::scaledDecimal("0.1") + *rw::stats::scaledDecimal("0.2");
    // decimalText writes the shortest form. Trailing zeros go, so "70.50" comes back as "70.5",
    // and a minus sign is kept.
    EXPECT_EQ(rw::stats::decimalText(sum), "0.3");
    for (const char* text : {"800", "0", "12.5", "-0.25", "1000.000000001"})
        EXPECT_EQ(rw::stats::decimalText(*rw::stats::scaledDecimal(text)), text);
    EXPECT_EQ(rw::stats::decimalText(*rw::stats::scaledDecimal("70.50")), "70.5");
}

} // namespace
