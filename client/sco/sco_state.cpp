/*
 * Storage for the task and object lists the scoring windows share.
 */
#include "sco_state.h"

namespace ScoState {

QStringList task_list;
QStringList task_obj_list;

} // namespace ScoState
