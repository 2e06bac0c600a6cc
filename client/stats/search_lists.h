// The answers one query of the statistics window gathers, in the library's
// flat layouts.  Each query chain fills a set of its own, so a late worker
// never writes into the lists another query (or another window) reads.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

struct SearchLists {
    QStringList stat_obj_list;    // Get_s_gw_reg
    QStringList stat_judge_list;  // Get_s_emp_reg
    QStringList stat_elem_list;   // Get_s_wd_ys_reg: dimension id, element id, -, name
    QStringList stat_detail_list; // Get_s_mx_reg: 9 fields per choice
    QStringList stat_total_list;  // Get_s_hz_reg: judge id, object id, total
    QStringList stat_analysis_list; // Get_s_fx_reg: counts, then agreement, W and grades
};

namespace SearchLayout {

// Object records: 3 fields for posts, 4 for persons (with their post);
// object-judge records one more.
inline int objectStride(bool posts) { return posts ? 3 : 4; }
inline int objectJudgeStride(bool posts) { return posts ? 4 : 5; }
constexpr int kAssignmentStride = 4; // judge id, weight, name, object id
constexpr int kJudgeStride = 2;      // judge id, name
constexpr int kElementStride = 4;
constexpr int kDetailStride = 9;
constexpr int kTotalStride = 3;

// The ids the selection field holds: one id, or ids separated by commas
// (empty parts dropped), each trimmed.
QSet<QString> selectedIds(const QString& field);

} // namespace SearchLayout
