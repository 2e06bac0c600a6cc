// What the project windows share across their lifetimes.
#pragma once

#include <QStringList>

namespace PrjState {

extern QStringList prj_list;        // project id, name, template id
extern QStringList prj_obj_list;    // project id, object name, object id
extern QStringList prj_judge_list;  // project id, judge name, judge id, weight, object id
extern QStringList prj_scorer_list; // project id, judge name, judge id
// The project to select again after a reload; empty for none.
extern QString prj_row_id;
// The library's answer to the editor's last save.
extern int save_prj_ret;

} // namespace PrjState
