/*
 * Defines the template windows' shared lists and result codes, with their starting values.
 */
#include "tpl_state.h"

namespace TplState {

QStringList tpl_list;
QStringList tpl_item_list;
int check_tpl_ret = 0;
int add_tpl_ret = -1;

} // namespace TplState
