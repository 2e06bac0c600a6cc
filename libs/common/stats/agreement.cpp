/*
 * Computes how far judges' totals agree and sorts scores into grades. Per-object figures group the
 * totals by object. Per-judge figures and Kendall's W first index them as judge → object → total
 * through byJudge. Judge flags take a second pass, once every judge's mean difference is known.
 * Grade edges are exact fractions of scores scaled by 10^9, compared by cross-multiplying in
 * __int128 and turned into double only for showing.
 */
#include "stats/agreement.h"

#include "stats/weighted_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>

namespace rw::stats {

namespace {

double meanOf(const std::vector<double>& values)
{
    // Callers pass only non-empty vectors; an empty one would divide zero by zero.
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

std::optional<double> sampleDeviation(const std::vector<double>& values)
{
    if (values.size() < 2)
        return std::nullopt;
    const double mean = meanOf(values);
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    // Divides by n - 1; for example {2, 4} has mean 3, squares 2, giving sqrt(2) ≈ 1.414.
    return std::sqrt(squares / double(values.size() - 1));
}

std::optional<double> pearson(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size() || a.size() < 2)
        return std::nullopt;
    const double ma = meanOf(a), mb = meanOf(b);
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // A side whose values are all equal has no spread, and the coefficient would divide by zero,
    // so there is none.
    if (saa == 0 || sbb == 0)
        return std::nullopt;
    return sab / std::sqrt(saa * sbb);
}

// judge -> object -> total
using Table = std::map<std::int64_t, std::map<std::int64_t, double>>;

Table byJudge(const std::vector<Total>& totals)
{
    Table table;
    // A repeated judge and object pair keeps the last total.
    for (const Total& t : totals)
        table[t.judge][t.object] = t.total;
    return table;
}

} // namespace

std::vector<double> ranks(const std::vector<double>& values)
{
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions rather than values, so each rank can be written back to where its value came
    // from.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return values[x] < values[y]; });
    std::vector<double> out(values.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]])
            ++j;
        // A run of equal values shares the mean of its 1-based positions; for example {10, 20, 20,
        // 30} gives 1, 2.5, 2.5, 4.
        const double shared = (double(i + 1) + double(j + 1)) / 2;
        for (size_t k = i; k <= j; ++k)
            out[order[k]] = shared;
        i = j + 1;
    }
    return out;
}

std::optional<double> spearman(const std::vector<double>& a, const std::vector<double>& b)
{
    return pearson(ranks(a), ranks(b));
}

std::vector<ObjectAgreement> objectAgreement(const std::vector<std::int64_t>& objects,
                                             const std::vector<Total>& totals, double variationThreshold)
{
    std::map<std::int64_t, std::vector<double>> of;
    // Totals for objects not in the list are grouped but never read.
    for (const Total& t : totals)
        of[t.object].push_back(t.total);
    std::vector<ObjectAgreement> out;
    for (const std::int64_t object : objects) {
        ObjectAgreement a;
        a.object = object;
        const auto found = of.find(object);
        if (found != of.end() && !found->second.empty()) {
            const std::vector<double>& values = found->second;
            a.count = int(values.size());
            a.mean = meanOf(values);
            a.lowest = *std::min_element(values.begin(), values.end());
            a.highest = *std::max_element(values.begin(), values.end());
            a.range = a.highest - a.lowest;
            a.deviation = sampleDeviation(values);
            // Coefficient of variation; for example deviation 3 over mean 20 is 0.15, which is not
            // flagged at a threshold of 0.15, since only values above it are.
            if (a.deviation && a.mean != 0)
                a.variation = *a.deviation / std::fabs(a.mean);
            a.flagged = a.variation && *a.variation > variationThreshold;
        }
        out.push_back(a);
    }
    return out;
}

std::vector<JudgeAgreement> judgeAgreement(const std::vector<std::int64_t>& judges, const std::vector<Total>& totals,
                                           double correlationThreshold)
{
    const Table table = byJudge(totals);
    std::vector<JudgeAgreement> out;
    for (const std::int64_t judge : judges) {
        JudgeAgreement a;
        a.judge = judge;
        const auto own = table.find(judge);
        if (own != table.end()) {
            a.objects = int(own->second.size());
            std::vector<double> mine, others;
            for (const auto& [object, total] : own->second) {
                double sum = 0;
                int count = 0;
                // For each object this judge scored, averages every other judge's total for it;
                // for example others at 70 and 90 give 80.
                for (const auto& [other, scored] : table) {
                    if (other == judge)
                        continue;
                    if (const auto t = scored.find(object); t != scored.end()) {
                        sum += t->second;
                        ++count;
                    }
                }
                // An object no other judge scored has nothing to compare with and is left out of
                // both series.
                if (count == 0)
                    continue;
                mine.push_back(total);
                others.push_back(sum / count);
            }
            if (!mine.empty()) {
                double difference = 0;
                for (size_t i = 0; i < mine.size(); ++i)
                    difference += mine[i] - others[i];
                a.meanDifference = difference / double(mine.size());
                // Spearman rather than Pearson, so a judge who ranks like the others but on a
                // harsher scale is not marked apart by the correlation.
                a.correlation = spearman(mine, others);
            }
        }
        out.push_back(a);
    }
    std::vector<double> differences;
    for (const JudgeAgreement& a : out)
        if (a.meanDifference)
            differences.push_back(*a.meanDifference);
    // Flags need every judge's difference, so they are set only after the first loop. With fewer
    // than two differences there is no spread and no level flag.
    const auto spread = sampleDeviation(differences);
    const double centre = differences.empty() ? 0 : meanOf(differences);
    for (JudgeAgreement& a : out) {
        const bool ranksApart = a.correlation && *a.correlation < correlationThreshold;
        const bool levelApart = a.meanDifference && spread && *spread > 0 &&
                                std::fabs(*a.meanDifference - centre) > 2 * *spread;
        a.flagged = ranksApart || levelApart;
    }
    return out;
}

Concordance concordance(const std::vector<std::int64_t>& objects, const std::vector<std::int64_t>& judges,
                        const std::vector<Total>& totals)
{
    const Table table = byJudge(totals);
    Concordance c;
    c.objects = int(objects.size());
    std::vector<std::vector<double>> rankings;
    double tieTerms = 0;
    for (const std::int64_t judge : judges) {
        const auto own = table.find(judge);
        if (own == table.end())
            continue;
        std::vector<double> values;
        for (const std::int64_t object : objects) {
            const auto t = own->second.find(object);
            // Stops at the first object the judge lacks; the size check below then leaves that
            // judge out entirely.
            if (t == own->second.end())
                break;
            values.push_back(t->second);
        }
        if (values.size() != objects.size())
            continue;
        std::map<double, int> groups;
        for (double v : values)
            ++groups[v];
        for (const auto& [value, size] : groups)
            tieTerms += double(size) * size * size - size;
        rankings.push_back(ranks(values));
    }
    c.judges = int(rankings.size());
    if (c.objects < 3) {
        c.reason = "被评估对象少于3个";
        return c;
    }
    if (c.judges < 2) {
        c.reason = "评估了全部对象的评委少于2人";
        return c;
    }
    const double m = c.judges, n = c.objects;
    double s = 0;
    // Each judge's ranks sum to n(n + 1)/2, so m judges give each object this expected rank sum.
    const double meanSum = m * (n + 1) / 2;
    for (size_t i = 0; i < objects.size(); ++i) {
        double sum = 0;
        for (const auto& ranking : rankings)
            sum += ranking[i];
        s += (sum - meanSum) * (sum - meanSum);
    }
    // With two judges in full agreement on three objects, the rank sums are 2, 4, 6 and S is 8, so
    // W = 96 / 96 = 1.
    const double denominator = m * m * (n * n * n - n) - m * tieTerms;
    // This reaches 0 when every judge gives all objects one equal total: each judge's tie term is
    // then n³ - n, cancelling the first term.
    if (denominator <= 0) {
        c.reason = "所有评委的总分都相同";
        return c;
    }
    c.w = 12 * s / denominator;
    return c;
}

namespace {

// Scores and edge numerators count units of 10^-9.
constexpr double kScale = 1e9;

// score >= edge, exactly: score x denominator >= numerator.
bool atOrAbove(__int128 score, const Edge& edge)
{
    // Denominators are positive (1 or the number of grades), so cross-multiplying keeps the
    // direction of the comparison.
    return score * edge.denominator >= edge.numerator;
}

// Whether edge a lies below edge b.
bool below(const Edge& a, const Edge& b)
{
    return a.numerator * b.denominator < b.numerator * a.denominator;
}

} // namespace

double Edge::value() const
{
    // For example, numerator 250·10^9 over denominator 3 shows as 83.333….
    return double(numerator) / double(denominator) / kScale;
}

std::vector<Edge> equalWidthBoundaries(__int128 lowest, __int128 highest, int grades)
{
    std::vector<Edge> out;
    for (int g = 1; g < grades; ++g)
        out.push_back({lowest * grades + (highest - lowest) * g, grades});
    return out;
}

std::optional<std::vector<Edge>> typedBoundaries(std::string_view text)
{
    std::vector<Edge> out;
    std::string typed(text);
    // A Chinese comma separates too.
    for (size_t at = typed.find("，"); at != std::string::npos; at = typed.find("，", at))
        typed.replace(at, std::string("，").size(), ",");
    size_t start = 0;
    // Empty text skips the loop and answers an empty list. A blank or empty part, as in "1,,2" or
    // "1,", fails the checks below.
    while (!typed.empty()) {
        const size_t comma = typed.find(',', start);
        std::string part = typed.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t first = part.find_first_not_of(" \t"), last = part.find_last_not_of(" \t");
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
        // Only a leading minus is allowed; a plus fails the digit check.
        const std::string digits = part.substr(part.rfind('-', 0) == 0 ? 1 : 0);
        const size_t point = digits.find('.');
        const size_t whole = point == std::string::npos ? digits.size() : point;
        // Refuses ".5" (no digit before the point), more than 9 whole digits, any other character,
        // "5." (nothing after the point) and a second point.
        if (whole == 0 || whole > 9 || digits.find_first_not_of("0123456789.") != std::string::npos ||
            (point != std::string::npos && (point + 1 == digits.size() || digits.find('.', point + 1) != std::string::npos)))
            return std::nullopt;
        const auto value = scaledDecimal(part);
        if (!value)
            return std::nullopt;
        const Edge edge{*value, 1};
        // Each edge must lie strictly above the previous one; an equal edge is refused too.
        if (!out.empty() && !below(out.back(), edge))
            return std::nullopt;
        out.push_back(edge);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

int gradeOf(__int128 score, const std::vector<Edge>& boundaries)
{
    int grade = 1;
    // Counts the edges at or below the score; for example, with edges 70 and 80, a score of 80 is
    // grade 3 and 79.9 is grade 2.
    for (const Edge& edge : boundaries)
        if (atOrAbove(score, edge))
            ++grade;
    return grade;
}

std::vector<Band> bands(const std::vector<__int128>& scores, const std::vector<Edge>& boundaries)
{
    std::vector<Band> out(boundaries.size() + 1);
    for (size_t g = 0; g < out.size(); ++g) {
        out[g].grade = int(g + 1);
        if (g > 0)
            out[g].low = boundaries[g - 1].value();
        if (g < boundaries.size())
            out[g].high = boundaries[g].value();
    }
    if (!scores.empty()) {
        const double lowest = double(*std::min_element(scores.begin(), scores.end())) / kScale;
        const double highest = double(*std::max_element(scores.begin(), scores.end())) / kScale;
        // The outer bands stretch to the lowest and highest score. min and max keep a band's low
        // at or below its high even when every score lies beyond an edge. With no boundaries, the
        // single band spans the scores themselves.
        out.front().low = std::min(lowest, out.front().high.value_or(1e300));
        out.back().high = std::max(highest, out.back().low.value_or(-1e300));
    }
    for (const __int128 score : scores)
        ++out[size_t(gradeOf(score, boundaries) - 1)].count;
    return out;
}

std::string fixed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Halves away from zero, after taking off the binary noise of the sums.
    double rounded = std::round(std::round(value * scale * 1e6) / 1e6) / scale;
    if (rounded == 0)
        rounded = 0; // no "-0.00"
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    return text;
}

} // namespace rw::stats
