/*
 * Defines the shared project state; save_prj_ret stays -1 until a save answers.
 */
#include "prj_state.h"

namespace PrjState {

QStringList prj_list;
QStringList prj_obj_list;
QStringList prj_judge_list;
QStringList prj_scorer_list;
QString prj_row_id;
int save_prj_ret = -1;

} // namespace PrjState
