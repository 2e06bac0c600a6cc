/*
 * Single-purpose database steps that posts and employees are saved through: reading the ids and
 * next sort orders a save needs, finding rows by name, inserting and updating posts and employees,
 * and creating a department, category or temporary post on first use. A name resolves to the
 * lowest id of that name, and each next order is one past the table's largest px. Department and
 * category inserts are only queued with executeLater, so departmentFor, categoryFor and
 * postForEmployee read the new id back straight after queuing.
 */
#include "organisation_steps.h"

#include "util/text.h"

#include <optional>
#include <tuple>

namespace rw::emp::steps {

// For each table, one statement gives the first id of a name, and the other gives that id together
// with the table's largest px in one row.
const NamedTable kDepartments{
    "SELECT id FROM bumen WHERE bmname = ? ORDER BY id LIMIT 1",
    "SELECT (SELECT id FROM bumen WHERE bmname = ? ORDER BY id LIMIT 1) AS cnt, MAX(px) AS tpx FROM bumen"};
const NamedTable kCategories{
    "SELECT id FROM leibie WHERE lbname = ? ORDER BY id LIMIT 1",
    "SELECT (SELECT id FROM leibie WHERE lbname = ? ORDER BY id LIMIT 1) AS cnt, MAX(px) AS tpx FROM leibie"};

// The id of the first row of that name and the next sort order of the table.
static std::pair<Id, Id> idAndNextOrder(Connection& db, const NamedTable& table, const std::string& name)
{
    auto query = db.prepare(table.idAndNextOrder);
    query->bindAll(name);
    // The fallback {0, 1} means no row of that name and a first order of 1.
    if (!query->step())
        return {0, 1};
    // For example, with "Sales" first at id 3 and a largest px of 6, this gives {3, 7}.
    return {query->integer("cnt"), query->integer("tpx") + 1};
}

static Id nextOrder(Connection& db, const char* sql, std::optional<Id> department = std::nullopt)
{
    auto query = db.prepare(sql);
    if (department)
        query->bindAll(*department);
    // With a department, its id fills the bmid placeholder, so the order is counted within that
    // department; without one nothing is bound.
    return query->step() ? query->integer("tpx") + 1 : 1;
}

GwKeys Find_gw_keys(Connection& db, const std::string& department, const std::string& category)
{
    GwKeys keys;
    std::tie(keys.department, keys.nextDepartmentOrder) = idAndNextOrder(db, kDepartments, department);
    std::tie(keys.category, keys.nextCategoryOrder) = idAndNextOrder(db, kCategories, category);
    // The post order here is counted over all posts, whereas Find_emp_keys counts it within the
    // department.
    keys.nextPostOrder = nextOrder(db, "SELECT MAX(px) AS tpx FROM gangwei");
    return keys;
}

Id Get_gw_id(Connection& db, Id department, const std::string& post)
{
    // The first post of that name in the department, or 0 when none.
    auto query = db.prepare("SELECT id FROM gangwei WHERE bmid = ? AND gwname = ? ORDER BY id LIMIT 1");
    query->bindAll(department, post);
    return query->step() ? query->integer("id") : 0;
}

EmpKeys Find_emp_keys(Connection& db, const std::string& department, const std::string& post)
{
    EmpKeys keys;
    std::tie(keys.department, keys.nextDepartmentOrder) = idAndNextOrder(db, kDepartments, department);
    // Read in case the employee's post has to be created with a temporary category.
    keys.nextCategoryOrder = nextOrder(db, "SELECT MAX(px) AS tpx FROM leibie");
    // Looked up under the department as found; for a department still to be created this is 0, and
    // postForEmployee then makes the post.
    keys.post = Get_gw_id(db, keys.department, post);
    keys.nextPostOrder = nextOrder(db, "SELECT MAX(px) AS tpx FROM gangwei WHERE bmid = ?", keys.department);
    // Two subqueries rather than two aggregates of one scan: each then reads
    // its maximum from an index.
    auto query = db.prepare("SELECT (SELECT MAX(px) FROM yuangong) AS tpx, (SELECT MAX(userid) FROM yuangong) AS logid");
    if (query->step()) {
        keys.nextEmployeeOrder = query->integer("tpx") + 1;
        // With no account anywhere, nextAccount stays as EmpKeys initialises it.
        if (!query->isNull("logid"))
            keys.nextAccount = query->integer("logid") + 1;
    }
    return keys;
}

Id Get_top_id(Connection& db, const NamedTable& table, const std::string& name)
{
    // The first row of that name, found with the table's idByName statement; 0 when none.
    auto query = db.prepare(table.idByName);
    query->bindAll(name);
    return query->step() ? query->integer("id") : 0;
}

// The additions are held back inside a transaction: the read of the new
// id that always follows carries them (and reports their failure).
void Add_bm(Connection& db, const std::string& name, Id order)
{
    db.prepare("INSERT INTO bumen (bmname, px) VALUES (?, ?)")->bindAll(name, order).executeLater();
}

void Add_lb(Connection& db, const std::string& name, Id order)
{
    db.prepare("INSERT INTO leibie (lbname, px) VALUES (?, ?)")->bindAll(name, order).executeLater();
}

// The department of that name, created with the next order when missing.
Id departmentFor(Connection& db, const std::string& name, Id found, Id nextOrder)
{
    // A nonzero id means the keys already located it; only a missing one costs an insert and a
    // read-back.
    if (found != 0)
        return found;
    Add_bm(db, name, nextOrder);
    // The read by name runs the queued insert; 0 when it finds nothing, which the save functions
    // treat as a failed save.
    return Get_top_id(db, kDepartments, name);
}

// Counts the rows of that name in that place, leaving out the record being
// edited (when its id is given).
static bool noOtherRow(Connection& db, const char* sql, const char* sqlExcluding, Id place,
                std::optional<Id> secondPlace, const std::string& name, const std::string& ownId)
{
    // An empty or non-numeric own id marks a new record, so the statement without the exclusion is
    // used.
    const auto own = parseInteger(ownId);
    auto query = db.prepare(own ? sqlExcluding : sql);
    int index = 0;
    // Placeholders are bound by running position because their number depends on secondPlace and
    // own: an employee being edited binds department 1, post 2, name 3 and own id 4.
    query->bind(++index, place);
    if (secondPlace)
        query->bind(++index, *secondPlace);
    query->bind(++index, std::string_view(name));
    if (own)
        query->bind(++index, *own);
    // Unique when the query yields no row.
    return !query->step();
}

bool Gw_unique(Connection& db, Id department, const std::string& post, const std::string& postId)
{
    return noOtherRow(db, "SELECT id FROM gangwei WHERE bmid = ? AND gwname = ? LIMIT 1",
                      "SELECT id FROM gangwei WHERE bmid = ? AND gwname = ? AND id <> ? LIMIT 1",
                      department, std::nullopt, post, postId);
}

bool Emp_unique(Connection& db, Id department, Id post, const std::string& name, const std::string& employeeId)
{
    return noOtherRow(db, "SELECT id FROM yuangong WHERE bmid = ? AND gwid = ? AND empname = ? LIMIT 1",
                      "SELECT id FROM yuangong WHERE bmid = ? AND gwid = ? AND empname = ? AND id <> ? LIMIT 1",
                      department, post, name, employeeId);
}

void Add_gw_row(Connection& db, Id department, Id category, const std::string& post, const std::string& duty,
                Id order)
{
    // Queued with executeLater; in postForEmployee the Get_gw_id that follows reads it back.
    db.prepare("INSERT INTO gangwei (bmid, lbid, gwname, mx, px) VALUES (?, ?, ?, ?, ?)")
        ->bindAll(department, category, post, duty, order)
        .executeLater();
}

// False when no post has that id.  Its employees move with it, so that they
// stay in the department their post belongs to.
bool Edit_gw_row(Connection& db, Id department, Id category, const std::string& post, const std::string& duty,
                 Id postId)
{
    const int changed = db.prepare("UPDATE gangwei SET bmid = ?, lbid = ?, gwname = ?, mx = ? WHERE id = ?")
                            ->bindAll(department, category, post, duty, postId)
                            .execute();
    // Zero rows changed means no post with that id, and the employees are then left untouched.
    if (changed == 0)
        return false;
    db.prepare("UPDATE yuangong SET bmid = ? WHERE gwid = ?")->bindAll(department, postId).execute();
    return true;
}

void Add_emp_row(Connection& db, Id department, Id post, const std::string& name, Id account,
                 const std::string& password, const std::string& remark, Id order)
{
    // Unlike the other inserts, this one runs at once.
    db.prepare("INSERT INTO yuangong (bmid, gwid, empname, userid, userpwd, beizhu, px)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)")
        ->bindAll(department, post, name, account, password, remark, order)
        .execute();
}

// False when no employee has that id.  A blank password keeps the old one.
bool Edit_emp_row(Connection& db, Id department, Id post, const std::string& name, const std::string& remark,
                  Id employeeId, const std::string& password)
{
    // A password of only spaces also counts as blank; a non-blank one is stored as given,
    // untrimmed.
    if (trimmed(password).empty()) {
        return db.prepare("UPDATE yuangong SET bmid = ?, gwid = ?, empname = ?, beizhu = ? WHERE id = ?")
                   ->bindAll(department, post, name, remark, employeeId)
                   .execute() > 0;
    }
    return db.prepare("UPDATE yuangong SET bmid = ?, gwid = ?, empname = ?, beizhu = ?, userpwd = ? WHERE id = ?")
               ->bindAll(department, post, name, remark, password, employeeId)
               .execute() > 0;
}


Id categoryFor(Connection& db, const std::string& name, Id found, Id nextOrder)
{
    if (found != 0)
        return found;
    Add_lb(db, name, nextOrder);
    return Get_top_id(db, kCategories, name);
}

Id postForEmployee(Connection& db, const EmpKeys& keys, Id department, const std::string& post)
{
    // An existing post is reused; with no department nothing is created and 0 is returned.
    if (keys.post != 0 || department == 0)
        return keys.post;
    // A new temporary category each time, as the post it carries is new.
    Add_lb(db, kTemporaryCategory, keys.nextCategoryOrder);
    const Id category = Get_top_id(db, kCategories, kTemporaryCategory);
    if (category == 0)
        return 0;
    Add_gw_row(db, department, category, post, kTemporaryDuty, keys.nextPostOrder);
    // Read back by department and name, which also runs the queued inserts; 0 when the post is not
    // found.
    return Get_gw_id(db, department, post);
}

Id Get_emp_id(Connection& db, Id department, Id post, const std::string& name)
{
    // The lowest id of a matching employee, or 0 when none.
    auto query = db.prepare("SELECT id FROM yuangong WHERE bmid = ? AND gwid = ? AND empname = ? ORDER BY id LIMIT 1");
    query->bindAll(department, post, name);
    return query->step() ? query->integer("id") : 0;
}

} // namespace rw::emp::steps
