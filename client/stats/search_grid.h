// Building the statistics window's result grid from a query's lists: the
// detail per object or per judge, and the weighted summary.  Row flags in
// the last column: "1" header rows, "2" title rows.
#pragma once

#include "search_lists.h"
#include "stats/weighted_summary.h"

#include <QColor>

namespace rw::client {
class Grid;
}

namespace SearchGrid {

constexpr int kRowHeight = 20;
constexpr int kLineHeight = 16;        // per extra wrapped header line
constexpr int kMinElementWidth = 60;   // element columns never narrower
constexpr int kTotalWidth = 70;
inline const QColor kDropped{255, 255, 0}; // a total the gymnastics rule left out

enum class Outcome { Built, NoData, TooFewJudges };

// view 0: one block per selected object (its judges as rows); view 1: one
// block per selected judge (the objects they judged as rows).  Element
// columns share what the client width leaves.  NoData (grid untouched)
// when there are no choices or no elements.
Outcome buildDetail(rw::client::Grid* grid, const SearchLists& lists, int view, bool posts,
                    const QSet<QString>& selected, int clientWidth);

// Per object a header row (judges with their weights) and a data row (their
// totals, each under its own judge, and the final score).  The grid is cut
// back first; TooFewJudges (gymnastics rule, an object with fewer than
// three judges) and NoData leave it so.
Outcome buildSummary(rw::client::Grid* grid, const SearchLists& lists, bool posts, rw::stats::Rule rule);

} // namespace SearchGrid
