/*
 * Saves and deletes posts and employees, each inside one database transaction whose commit() is
 * reached only on the success path, so every early return skips it. A save resolves department,
 * category and post by name through the step helpers, creating the missing ones, then checks that
 * the name is unique in its place before adding or editing. A delete first runs projectsUsing and
 * refuses while any project refers to the record. sweepUnused drops departments and categories
 * that nothing refers to any more.
 */
#include "maintenance.h"

#include "organisation_steps.h"

#include "db/transaction.h"
#include "util/text.h"

#include <optional>

namespace rw::emp {

using db::Connection;
using namespace steps;

int savePost(Connection& db, const PostInput& in)
{
    db::Transaction transaction(db);
    // The keys are read before anything is created: a zero id in them stands for no row of that
    // name, and each next order is one past the current largest.
    const GwKeys keys = Find_gw_keys(db, in.department, in.category);
    const Id department = departmentFor(db, in.department, keys.department, keys.nextDepartmentOrder);
    const Id category = categoryFor(db, in.category, keys.category, keys.nextCategoryOrder);
    // Zero here means that creating the department or category did not yield an id when it was
    // read back.
    if (department == 0 || category == 0)
        return kSaveFailed;
    // Checked once the department exists, so a newly created department's id takes part; in edit
    // mode postId leaves the post itself out, so saving it unchanged is no clash.
    if (!Gw_unique(db, department, in.post, in.postId))
        return kNameExists;

    // Any mode other than exactly "add" or "edit" fails, and the department or category created
    // above is then not committed.
    if (in.mode == "add") {
        Add_gw_row(db, department, category, in.post, in.duty, keys.nextPostOrder);
    } else if (in.mode == "edit") {
        // A postId that is not an integer, or that names no post, fails the whole save.
        const auto postId = parseInteger(in.postId);
        if (!postId || !Edit_gw_row(db, department, category, in.post, in.duty, *postId))
            return kSaveFailed;
    } else {
        return kSaveFailed;
    }
    transaction.commit();
    return kSaved;
}

int saveEmployee(Connection& db, const EmployeeInput& in)
{
    db::Transaction transaction(db);
    const EmpKeys keys = Find_emp_keys(db, in.department, in.post);
    const Id department = departmentFor(db, in.department, keys.department, keys.nextDepartmentOrder);
    // postForEmployee creates the post, with a temporary category, when the department has none of
    // that name, so an employee can be saved under a post nobody set up.
    const Id post = postForEmployee(db, keys, department, in.post);
    if (department == 0 || post == 0)
        return kSaveFailed;
    if (!Emp_unique(db, department, post, in.name, in.employeeId))
        return kNameExists;

    if (in.mode == "add") {
        // keys.nextAccount is one past the largest userid any employee has, when one has any.
        Add_emp_row(db, department, post, in.name, keys.nextAccount, in.password, in.remark,
                    keys.nextEmployeeOrder);
    } else if (in.mode == "edit") {
        const auto employeeId = parseInteger(in.employeeId);
        if (!employeeId || !Edit_emp_row(db, department, post, in.name, in.remark, *employeeId, in.password))
            return kSaveFailed;
    } else {
        return kSaveFailed;
    }
    transaction.commit();
    return kSaved;
}

// The UNION drops duplicates, so each project name appears once, ordered by project id; for
// example, a post that project 3 evaluates and whose employee judges project 7 gives the name of
// 3, then the name of 7.
std::vector<std::string> projectsUsing(Connection& db, const std::string& kind, std::int64_t id)
{
    const std::string which = trimmed(kind);
    std::unique_ptr<db::Statement> query;
    if (which == "1") {
        // The post as an evaluated object, or one of its employees (who go
        // with it) as a judge or an evaluated person.
        query = db.prepare("SELECT p.prjname FROM prj p WHERE p.id IN ("
                           "SELECT o.prjid FROM prj_obj o INNER JOIN prj q ON q.id = o.prjid"
                           " WHERE o.objid = ? AND q.bs = 1"
                           " UNION SELECT j.prjid FROM yuangong y INNER JOIN prj_judge j ON j.empid = y.id"
                           " WHERE y.gwid = ?"
                           " UNION SELECT o.prjid FROM yuangong y INNER JOIN prj_obj o ON o.objid = y.id"
                           " INNER JOIN prj q ON q.id = o.prjid WHERE y.gwid = ? AND q.bs = 2) ORDER BY p.id");
        // The same id fills all three placeholders: once as the object's id and twice as the
        // employees' gwid.
        query->bindAll(id, id, id);
    } else if (which == "2") {
        query = db.prepare("SELECT p.prjname FROM prj p WHERE p.id IN ("
                           "SELECT j.prjid FROM prj_judge j WHERE j.empid = ?"
                           " UNION SELECT o.prjid FROM prj_obj o INNER JOIN prj q ON q.id = o.prjid"
                           " WHERE o.objid = ? AND q.bs = 2) ORDER BY p.id");
        query->bindAll(id, id);
    } else {
        // Kinds are compared after trimming, so " 1" counts as a post; any other kind gives no
        // names.
        return {};
    }
    std::vector<std::string> names;
    while (query->step())
        names.push_back(query->text(0));
    return names;
}

int deleteRecord(Connection& db, const std::string& kind, const std::string& id)
{
    // The id is parsed before the kind is checked; both failures answer kNotDeleted without
    // opening a transaction.
    const auto number = parseInteger(id);
    if (!number)
        return kNotDeleted;
    const std::string which = trimmed(kind);
    if (which != "1" && which != "2")
        return kNotDeleted;
    db::Transaction transaction(db);
    // What a project evaluates or judges with stays, and with it its scores.
    if (!projectsUsing(db, which, *number).empty())
        return kInUse;
    if (which == "1") {
        // Del_gw_row: the post and every employee of it, together.
        db.prepare("DELETE FROM gangwei WHERE id = ?")->bindAll(*number).execute();
        // Deleting an id that no row has changes nothing and still answers kDeleted.
        db.prepare("DELETE FROM yuangong WHERE gwid = ?")->bindAll(*number).execute();
    } else {
        db.prepare("DELETE FROM yuangong WHERE id = ?")->bindAll(*number).execute();
    }
    transaction.commit();
    return kDeleted;
}

void sweepUnused(Connection& db)
{
    db::Transaction transaction(db);
    // A department still named by an employee stays, so no employee drops
    // out of the staff list.
    db.execute("DELETE FROM bumen WHERE NOT EXISTS (SELECT 1 FROM gangwei WHERE gangwei.bmid = bumen.id)"
               " AND NOT EXISTS (SELECT 1 FROM yuangong WHERE yuangong.bmid = bumen.id)");
    // A category stays while any post refers to it; employees are not consulted for categories.
    db.execute("DELETE FROM leibie WHERE NOT EXISTS (SELECT 1 FROM gangwei WHERE gangwei.lbid = leibie.id)");
    transaction.commit();
}

} // namespace rw::emp
