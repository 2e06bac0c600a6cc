// A project's analysis for the statistics window's "评估分析" view and its
// exports: how far the judges agree, and the objects in grade bands.
#pragma once

#include "results.h"
#include "stats/agreement.h"

#include <string>
#include <vector>

namespace rw::iquery {

// Per object, in the project's order: object id, name, department, number
// of totals, mean, standard deviation, lowest, highest, range, coefficient
// of variation in percent, "1" when above the threshold (in percent).
FlatList objectAgreement(db::Connection& db, Id project, int kind, double variationPercent);
// Per judge, in order of first assignment: judge id, name, objects scored,
// mean difference from the other judges, Spearman's correlation with their
// means, "1" when flagged.
FlatList judgeAgreement(db::Connection& db, Id project, int kind, double correlationThreshold);
// One record: Kendall's W, judges who scored every object, objects, and the
// reason when there is no W.
FlatList concordance(db::Connection& db, Id project, int kind);
// Per object, highest final score first (objects without one last): object
// id, name, department, final score, grade, band's lower and upper edge,
// objects in that grade.  rule: 1 raw, 2 gymnastics.  boundaries: the lower
// edges of grades 2..k ascending; empty for k equal-width bands between the
// lowest and highest final score.  Nothing for a rule, grade count (2-20)
// or boundaries that make no bands.
FlatList grades(db::Connection& db, Id project, int kind, int rule, int gradeCount,
                const std::vector<stats::Edge>& boundaries);

struct AnalysisOptions {
    int rule = 1;
    int grades = 5;
    std::vector<stats::Edge> boundaries;
    double variationPercent = 15;
    double correlation = 0.3;
};

// All of it from one reading of the project, as the window shows it: the
// number of objects and of judges, then the object records, the judge
// records, the concordance record and the graded records as above.
FlatList analysis(db::Connection& db, Id project, int kind, const AnalysisOptions& options);

} // namespace rw::iquery
