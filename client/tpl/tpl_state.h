// What the template windows share across their lifetimes.
#pragma once

#include <QStringList>

namespace TplState {

// Pairs of template name and id shown in the template list.
extern QStringList tpl_list;
// Item records (10 strings each) of every template of the kind.
extern QStringList tpl_item_list;
// The library's answers to the editor's last name check and save.
extern int check_tpl_ret;
extern int add_tpl_ret;

inline constexpr int kItemStride = 10;

} // namespace TplState
