/*
 * Picks one of two fixed sheet layouts by the trimmed kind, posts for "1" and staff for "2", and
 * hands the caller's grid with that layout to the shared list-sheet writer; any other kind writes
 * nothing.
 */
#include "grid_export.h"

#include "sheet/list_sheet.h"
#include "util/text.h"

namespace rw::emp {

namespace {

const sheet::ListLayout kPosts{"岗位设置", {"部门", "岗位", "类别", "职责描述"}, {20, 20, 15, 55}, {0, 1, 2, 3}, 0};
// Accounts and passwords as text.
const sheet::ListLayout kStaff{"人员设置",
                               {"账号", "密码", "部门", "岗位", "员工", "备注"},
                               {10, 10, 20, 15, 8, 55},
                               {0, 5, 1, 2, 3, 4},
                               2};

} // namespace

bool exportGrid(const RwGrid* grid, const std::string& name, const std::string& kind)
{
    const std::string which = trimmed(kind);
    if (which != "1" && which != "2")
        return false;
    return sheet::saveListSheet(grid, which == "1" ? kPosts : kStaff, name);
}

} // namespace rw::emp
