#include "staff_import.h"

#include "db/transaction.h"
#include "organisation_steps.h"
#include "util/names.h"
#include "util/text.h"

namespace rw::emp {

namespace {

using namespace steps;

constexpr size_t kHeaderRows = 2;

void importPost(Connection& db, const std::string& department, const std::string& post,
                const std::string& category, const std::string& duty)
{
    const GwKeys keys = Find_gw_keys(db, department, category);
    const Id departmentId = departmentFor(db, department, keys.department, keys.nextDepartmentOrder);
    const Id categoryId = categoryFor(db, category, keys.category, keys.nextCategoryOrder);
    if (departmentId == 0 || categoryId == 0)
        return;
    // A post already there moves to the category and takes the new duty.
    if (const Id postId = Get_gw_id(db, departmentId, post))
        Edit_gw_row(db, departmentId, categoryId, post, duty, postId);
    else
        Add_gw_row(db, departmentId, categoryId, post, duty, keys.nextPostOrder);
}

void importEmployee(Connection& db, const std::string& department, const std::string& post,
                    const std::string& name, const std::string& remark)
{
    const EmpKeys keys = Find_emp_keys(db, department, post);
    const Id departmentId = departmentFor(db, department, keys.department, keys.nextDepartmentOrder);
    const Id postId = postForEmployee(db, keys, departmentId, post);
    if (departmentId == 0 || postId == 0)
        return;
    // An employee already there only takes the new remark; a new one gets
    // the next account, which is also the first password.
    if (const Id employeeId = Get_emp_id(db, departmentId, postId, name))
        Edit_emp_row(db, departmentId, postId, name, remark, employeeId, "");
    else
        Add_emp_row(db, departmentId, postId, name, keys.nextAccount, std::to_string(keys.nextAccount), remark,
                    keys.nextEmployeeOrder);
}

void report(const RwProgress* progress, void (*RwProgress::*call)(void*, int), int value)
{
    if (progress && progress->*call)
        (progress->*call)(progress->ctx, value);
}

} // namespace

bool importRows(Connection& db, const sheet::Table& table, const std::string& kind, const RwProgress* progress)
{
    const std::string which = trimmed(kind);
    // Progress goes by the rows that hold cells, however far a stray cell
    // lies.
    const std::vector<size_t> rows = table.rowsWithCells(kHeaderRows);
    report(progress, &RwProgress::set_total, static_cast<int>(rows.size()));

    db::Transaction transaction(db);
    bool complete = true;
    int position = 0;
    for (const size_t r : rows) {
        report(progress, &RwProgress::set_position, ++position);
        std::string first = table.cell(r, 0), second = table.cell(r, 1), third = table.cell(r, 2);
        const std::string& fourth = table.cell(r, 3);
        if (looksBlank(first) || looksBlank(second) || looksBlank(third))
            continue;
        if (which == "2" && !isSafeName(third))
            continue;
        // A name no name may be (too long, control characters, line breaks)
        // cannot be stored: the import stops at that row, as at any row
        // that fails.
        if (!cleanNames({&first, &second, &third}) || !acceptable({}, {fourth})) {
            complete = false;
            break;
        }
        db.savepoint("import_row");
        try {
            if (which == "1")
                importPost(db, first, second, third, fourth);
            else if (which == "2")
                importEmployee(db, first, second, third, fourth);
            db.releaseSavepoint("import_row");
        } catch (const db::Error&) {
            db.rollbackToSavepoint("import_row");
            db.releaseSavepoint("import_row");
            complete = false;
            break;
        }
    }
    transaction.commit();
    return complete;
}

} // namespace rw::emp
