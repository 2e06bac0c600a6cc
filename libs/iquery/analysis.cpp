/*
 * Reads a project's objects, judges, panels and totals once into a ProjectScores and derives the
 * agreement, concordance and grade records from it, each flattened into a FlatList of texts. Every
 * public function calls read and passes the result to one of the ...Of builders. analysis shares
 * one read among all four builders and puts the object and judge counts first. The stats functions
 * do the numeric work; this code lines up ids, names and stored texts with their results and
 * formats numbers with fixed. Grade requests pass bandsPossible before anything is read, so an
 * impossible rule, count or boundary list returns an empty list.
 */
#include "analysis.h"

#include "stats/agreement.h"
#include "stats/weighted_summary.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace rw::iquery {

using db::Connection;
using stats::fixed;

namespace {

// Judges leave department empty.
struct Named {
    Id id = 0;
    std::string name, department;
};

// What every analysis reads: objects, judges (with each object's panel and
// weights) and the totals.
struct ProjectScores {
    std::vector<Named> objects;
    std::vector<Named> judges;
    std::map<Id, std::vector<std::pair<Id, std::int64_t>>> panelOf; // object -> (judge, weight) in order
    std::vector<stats::Total> totals;
    std::map<std::pair<Id, Id>, std::string> totalText; // (judge, object) -> as stored
};

// The strides follow the record widths of the lists read: objects in threes for kind 1 and fours
// otherwise, judges in twos, panel records in fours with the object id last, totals in threes. The
// loop bounds drop a trailing partial record, and atoll gives 0 for a text that is no number.
ProjectScores read(Connection& db, Id project, int kind)
{
    ProjectScores s;
    const FlatList objectRecords = objects(db, project, 2, kind);
    // For kind 1 the test is i + 2 < size: seven texts yield two objects and the seventh is
    // ignored.
    const size_t objectStride = kind == 1 ? 3 : 4;
    for (size_t i = 0; i + objectStride - 1 < objectRecords.size(); i += objectStride)
        s.objects.push_back({std::atoll(objectRecords[i].c_str()), objectRecords[i + 1], objectRecords[i + 2]});
    const FlatList judgeRecords = judges(db, project, 1, kind);
    for (size_t i = 0; i + 1 < judgeRecords.size(); i += 2)
        s.judges.push_back({std::atoll(judgeRecords[i].c_str()), judgeRecords[i + 1], {}});
    const FlatList panels = judges(db, project, 2, kind);
    for (size_t i = 0; i + 3 < panels.size(); i += 4)
        s.panelOf[std::atoll(panels[i + 3].c_str())].emplace_back(std::atoll(panels[i].c_str()),
                                                                   std::atoll(panels[i + 1].c_str()));
    const FlatList totalRecords = totals(db, project, kind);
    for (size_t i = 0; i + 2 < totalRecords.size(); i += 3) {
        const Id judge = std::atoll(totalRecords[i].c_str()), object = std::atoll(totalRecords[i + 1].c_str());
        // The total is kept as a double for the agreement statistics and as its stored text for
        // gradesOf. A repeated (judge, object) pair adds a second entry to totals but overwrites
        // the text.
        s.totals.push_back({judge, object, std::strtod(totalRecords[i + 2].c_str(), nullptr)});
        s.totalText[{judge, object}] = totalRecords[i + 2];
    }
    return s;
}

std::vector<Id> idsOf(const std::vector<Named>& named)
{
    std::vector<Id> ids;
    for (const Named& n : named)
        ids.push_back(n.id);
    return ids;
}

std::string optionalFixed(const std::optional<double>& value, int decimals)
{
    return value ? fixed(*value, decimals) : std::string();
}

} // namespace

namespace {

FlatList objectAgreementOf(const ProjectScores& s, double variationPercent)
{
    // variationPercent is passed on as a fraction (15 becomes 0.15), and the variation read back
    // is multiplied by 100 again. Rows are paired with s.objects by position.
    const auto rows = stats::objectAgreement(idsOf(s.objects), s.totals, variationPercent / 100);
    FlatList out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& a = rows[i];
        // With no totals, mean, lowest, highest and range stay empty instead of being formatted.
        const bool any = a.count > 0;
        for (const std::string& field :
             {std::to_string(a.object), s.objects[i].name, s.objects[i].department, std::to_string(a.count),
              any ? fixed(a.mean, 2) : "", optionalFixed(a.deviation, 2), any ? fixed(a.lowest, 2) : "",
              any ? fixed(a.highest, 2) : "", any ? fixed(a.range, 2) : "",
              a.variation ? fixed(*a.variation * 100, 2) : "", std::string(a.flagged ? "1" : "")})
            out.push_back(field);
    }
    return out;
}

FlatList judgeAgreementOf(const ProjectScores& s, double correlationThreshold)
{
    // Rows are paired with s.judges by position; correlations get three decimals, mean differences
    // two.
    const auto rows = stats::judgeAgreement(idsOf(s.judges), s.totals, correlationThreshold);
    FlatList out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& a = rows[i];
        for (const std::string& field : {std::to_string(a.judge), s.judges[i].name, std::to_string(a.objects),
                                         optionalFixed(a.meanDifference, 2), optionalFixed(a.correlation, 3),
                                         std::string(a.flagged ? "1" : "")})
            out.push_back(field);
    }
    return out;
}

FlatList concordanceOf(const ProjectScores& s)
{
    // No record only when both lists are empty; otherwise four texts, the first empty when there
    // is no W.
    if (s.objects.empty() && s.judges.empty())
        return {};
    const auto c = stats::concordance(idsOf(s.objects), idsOf(s.judges), s.totals);
    return {optionalFixed(c.w, 3), std::to_string(c.judges), std::to_string(c.objects), c.reason};
}

// Typed boundaries rise strictly already (stats::typedBoundaries).
bool bandsPossible(int rule, int gradeCount, const std::vector<stats::Edge>& boundaries)
{
    // Example: rule 2 with 5 grades passes with no boundaries or exactly 4; 3 boundaries fail, as
    // do 1 grade or 21.
    if ((rule != 1 && rule != 2) || gradeCount < 2 || gradeCount > 20)
        return false;
    return boundaries.empty() || boundaries.size() == size_t(gradeCount - 1);
}

FlatList gradesOf(const ProjectScores& s, int rule, int gradeCount, const std::vector<stats::Edge>& boundaries)
{
    if (!bandsPossible(rule, gradeCount, boundaries))
        return {};
    // The final scores as the summary computes them: one decimal, held
    // exactly (scaled by 10^9) so that a score on an edge is on it.
    std::vector<std::pair<const Named*, std::optional<__int128>>> scored;
    std::vector<std::string> finalText(s.objects.size());
    std::vector<__int128> finals;
    for (size_t i = 0; i < s.objects.size(); ++i) {
        std::vector<stats::JudgeScore> panel;
        // An object without a panel gets an empty panel, and a judge without a total still adds a
        // score carrying only the weight.
        if (const auto found = s.panelOf.find(s.objects[i].id); found != s.panelOf.end())
            for (const auto& [judge, weight] : found->second) {
                stats::JudgeScore score;
                score.weight = weight;
                if (const auto t = s.totalText.find({judge, s.objects[i].id}); t != s.totalText.end())
                    score.total = t->second;
                panel.push_back(score);
            }
        const auto summary = stats::summarise(panel, rule == 2 ? stats::Rule::Gymnastics : stats::Rule::Raw);
        std::optional<__int128> value;
        if (summary.finalScore)
            value = stats::scaledDecimal(*summary.finalScore);
        if (value) {
            finals.push_back(*value);
            finalText[i] = *summary.finalScore;
        }
        scored.emplace_back(&s.objects[i], value);
    }
    // Given boundaries are used as they are. Otherwise equal-width edges span the lowest to
    // highest final, falling back to a span of 0 to 0 when no object has a final.
    std::vector<stats::Edge> edges = boundaries;
    if (edges.empty() && !finals.empty())
        edges = stats::equalWidthBoundaries(*std::min_element(finals.begin(), finals.end()),
                                            *std::max_element(finals.begin(), finals.end()), gradeCount);
    if (edges.empty())
        edges = stats::equalWidthBoundaries(0, 0, gradeCount);
    const auto bandList = stats::bands(finals, edges);

    // The sort permutes indices, so scored and finalText stay addressed by the project's order.
    std::vector<size_t> order(scored.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Scored objects come first, highest first; ties and unscored objects keep the project's order
    // because the sort is stable. Example: scores 7.5, none, 9.0 come out as 9.0, 7.5, none.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const auto& x = scored[a].second;
        const auto& y = scored[b].second;
        if (x.has_value() != y.has_value())
            return x.has_value();
        return x && *x > *y;
    });
    FlatList out;
    for (const size_t i : order) {
        const Named& object = *scored[i].first;
        out.push_back(std::to_string(object.id));
        out.push_back(object.name);
        out.push_back(object.department);
        out.push_back(finalText[i]);
        // An unscored object still gives eight texts, the last four empty, so every record has the
        // same width.
        if (!scored[i].second) {
            for (int f = 0; f < 4; ++f)
                out.emplace_back();
            continue;
        }
        // Grades count from 1, so grade 1 reads bandList[0].
        const auto& band = bandList[size_t(stats::gradeOf(*scored[i].second, edges) - 1)];
        out.push_back(std::to_string(band.grade));
        out.push_back(band.low ? fixed(*band.low, 2) : "");
        out.push_back(band.high ? fixed(*band.high, 2) : "");
        out.push_back(std::to_string(band.count));
    }
    return out;
}

} // namespace

FlatList objectAgreement(Connection& db, Id project, int kind, double variationPercent)
{
    return objectAgreementOf(read(db, project, kind), variationPercent);
}

FlatList judgeAgreement(Connection& db, Id project, int kind, double correlationThreshold)
{
    return judgeAgreementOf(read(db, project, kind), correlationThreshold);
}

FlatList concordance(Connection& db, Id project, int kind)
{
    return concordanceOf(read(db, project, kind));
}

FlatList grades(Connection& db, Id project, int kind, int rule, int gradeCount,
                const std::vector<stats::Edge>& boundaries)
{
    // Checked before reading, so an impossible request returns without querying the project.
    if (!bandsPossible(rule, gradeCount, boundaries))
        return {};
    return gradesOf(read(db, project, kind), rule, gradeCount, boundaries);
}

FlatList analysis(Connection& db, Id project, int kind, const AnalysisOptions& options)
{
    if (!bandsPossible(options.rule, options.grades, options.boundaries))
        return {};
    const ProjectScores s = read(db, project, kind);
    // An empty project gives an empty list rather than two zero counts.
    if (s.objects.empty() && s.judges.empty())
        return {};
    FlatList out{std::to_string(s.objects.size()), std::to_string(s.judges.size())};
    // Each part is taken by value so that its texts can be moved into out.
    for (FlatList part : {objectAgreementOf(s, options.variationPercent), judgeAgreementOf(s, options.correlation),
                          concordanceOf(s), gradesOf(s, options.rule, options.grades, options.boundaries)})
        out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return out;
}

} // namespace rw::iquery
