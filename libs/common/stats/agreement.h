// How far a project's judges agree, and how its objects fall into grades.
// Plain C++ in double precision, used by the statistics library; the
// window shows what the library answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rw::stats {

// The totals of a project: one per judge and object that has one.
struct Total {
    std::int64_t judge = 0;
    std::int64_t object = 0;
    double total = 0;
};

struct ObjectAgreement {
    std::int64_t object = 0;
    int count = 0;
    double mean = 0;
    std::optional<double> deviation; // sample standard deviation: two totals or more
    double lowest = 0, highest = 0, range = 0;
    std::optional<double> variation; // deviation / mean: a deviation and a mean other than 0
    bool flagged = false;            // variation above the threshold
};

struct JudgeAgreement {
    std::int64_t judge = 0;
    int objects = 0; // objects the judge has a total for
    // Mean of (the judge's total - the mean of the other judges' totals)
    // over the objects that other judges scored too.
    std::optional<double> meanDifference;
    // Spearman's rank correlation of the judge's totals with the other
    // judges' means over those objects: two objects or more, neither side
    // all equal.
    std::optional<double> correlation;
    bool flagged = false;
};

struct Concordance {
    std::optional<double> w; // Kendall's W, corrected for ties
    int judges = 0;          // judges who scored every object
    int objects = 0;
    std::string reason; // why there is no W
};

// Objects in the order given; an object without totals has count 0.
std::vector<ObjectAgreement> objectAgreement(const std::vector<std::int64_t>& objects,
                                             const std::vector<Total>& totals, double variationThreshold = 0.15);

// Judges in the order given.  A judge is flagged when the correlation is
// below the threshold, or the mean difference lies more than two standard
// deviations (of all judges' mean differences) from their mean.
std::vector<JudgeAgreement> judgeAgreement(const std::vector<std::int64_t>& judges, const std::vector<Total>& totals,
                                           double correlationThreshold = 0.3);

// Over the judges who have a total for every object; at least two of them
// and three objects.
Concordance concordance(const std::vector<std::int64_t>& objects, const std::vector<std::int64_t>& judges,
                        const std::vector<Total>& totals);

// Ranks 1..n of the values, ties sharing their mean rank.
std::vector<double> ranks(const std::vector<double>& values);
// Spearman's rho; nothing with fewer than two pairs or a side all equal.
std::optional<double> spearman(const std::vector<double>& a, const std::vector<double>& b);

// Grade bands: grade 1 holds the lowest scores.  Boundaries are the lower
// edges of grades 2..k, ascending; a score on a boundary belongs to the
// higher grade.  Scores and boundaries are decimals scaled by 10^9 (as
// scaledDecimal() reads them), and every edge is held exactly, so that a
// score on an edge is on it, not a binary rounding away.
struct Edge {
    __int128 numerator = 0;       // scaled by 10^9
    std::int64_t denominator = 1; // the number of grades, for an equal-width edge
    double value() const;         // for showing
};
struct Band {
    int grade = 0;
    std::optional<double> low, high; // nothing: open below grade 1's / above grade k's
    int count = 0;
};
// k - 1 equal-width boundaries between the lowest and highest score.
std::vector<Edge> equalWidthBoundaries(__int128 lowest, __int128 highest, int grades);
// Boundaries typed by hand: decimals separated by "," or "，", each of at
// most 9 digits before the point, rising strictly; nothing for anything
// else.  Empty text: no boundaries.
std::optional<std::vector<Edge>> typedBoundaries(std::string_view text);
// The grade of a score under ascending boundaries.
int gradeOf(__int128 score, const std::vector<Edge>& boundaries);
// The bands with their ranges (grade 1 from the lowest score, grade k to the
// highest) and how many of the scores each holds.
std::vector<Band> bands(const std::vector<__int128>& scores, const std::vector<Edge>& boundaries);

// Rounded to that many decimals, halves away from zero, as text ("12.35",
// "-0.10", "0.333").
std::string fixed(double value, int decimals);

} // namespace rw::stats
