#include "staff_import.h"

#include "db/row_batch.h"
#include "db/transaction.h"
#include "organisation_cache.h"
#include "organisation_steps.h"
#include "util/names.h"
#include "util/text.h"

#include <optional>
#include <set>

namespace rw::emp {

namespace {

using namespace steps;

constexpr size_t kHeaderRows = 2;
// Rows written between two points the import could go back to.
constexpr size_t kRowsPerStep = 500;

void report(const RwProgress* progress, void (*RwProgress::*call)(void*, int), int value)
{
    if (progress && progress->*call)
        (progress->*call)(progress->ctx, value);
}

// The merge of the rows, each looked up in the cache; new employees go out
// many to a statement.
class StaffMerge {
public:
    StaffMerge(Connection& db, std::string kind, std::string firstPassword)
        : m_db(db), m_kind(std::move(kind)), m_firstPassword(std::move(firstPassword)),
          m_newPosts(db, "gangwei", {"bmid", "lbid", "gwname", "mx", "px"}),
          m_newEmployees(db, "yuangong", {"bmid", "gwid", "empname", "userid", "userpwd", "beizhu", "px"})
    {
        m_cache.load(db);
    }

    // After a rollback: what the cache and the batch held is undone too.
    void reload()
    {
        m_newPosts.discard();
        m_pendingPosts.clear();
        m_newEmployees.discard();
        m_cache.load(m_db);
    }

    // Sends everything held back, so that a failure surfaces here.
    void flush()
    {
        readNewPosts();
        m_newEmployees.write();
        m_db.flush();
    }

    // What a row asks for: Skip (a row passed over), Stop (a name no name
    // may be: the import ends there), or Merged.
    enum class Row { Skip, Stop, Merged };
    Row merge(std::string first, std::string second, std::string third, const std::string& fourth)
    {
        if (looksBlank(first) || looksBlank(second) || looksBlank(third))
            return Row::Skip;
        if (m_kind == "2" && !isSafeName(third))
            return Row::Skip;
        // A name no name may be (too long, control characters, line breaks)
        // cannot be stored: the import stops at that row, as at any row
        // that fails.
        if (!cleanNames({&first, &second, &third}) || !acceptable({}, {fourth}))
            return Row::Stop;
        if (m_kind == "1")
            mergePost(first, second, third, fourth);
        else if (m_kind == "2")
            mergeEmployee(first, second, third, fourth);
        return Row::Merged;
    }

private:
    // The department or category of that name: the one there is, or a new
    // one with the next order.
    Id named(OrganisationCache::Named list, const std::string& name)
    {
        if (const auto found = m_cache.find(list, name))
            return *found;
        const bool departments = list == OrganisationCache::Named::Departments;
        const Id order = m_cache.nextOrder(list);
        departments ? Add_bm(m_db, name, order) : Add_lb(m_db, name, order);
        const Id id = Get_top_id(m_db, departments ? kDepartments : kCategories, name);
        m_cache.added(list, name, id, order);
        return id;
    }
    Id department(const std::string& name) { return named(OrganisationCache::Named::Departments, name); }
    Id category(const std::string& name) { return named(OrganisationCache::Named::Categories, name); }

    void mergePost(const std::string& departmentName, const std::string& post, const std::string& categoryName,
                   const std::string& duty)
    {
        const Id departmentId = department(departmentName);
        const Id categoryId = category(categoryName);
        if (departmentId == 0 || categoryId == 0)
            return;
        // A post already there moves to the category and takes the new duty.
        if (m_pendingPosts.count({departmentId, post}))
            readNewPosts();
        if (const auto postId = m_cache.post(departmentId, post)) {
            m_newEmployees.write(); // its employees are updated with it
            Edit_gw_row(m_db, departmentId, categoryId, post, duty, *postId);
            return;
        }
        // New posts go out together; their ids are read back when needed.
        const Id order = m_cache.nextPostOrder();
        m_newPosts.add({departmentId, categoryId, post, duty, order});
        m_pendingPosts.insert({departmentId, post});
        m_cache.addedPost(departmentId, post, 0, order);
    }

    // Writes the new posts and learns their ids (the first of a name in a
    // department is the one rows go to).
    void readNewPosts()
    {
        if (m_pendingPosts.empty())
            return;
        m_newPosts.write();
        auto made = m_db.prepare("SELECT id, bmid, gwname FROM gangwei WHERE id > ? ORDER BY id");
        made->bindAll(m_cache.newestPost());
        while (made->step()) {
            const std::pair<Id, std::string> key{made->integer(1), made->text(2)};
            if (m_pendingPosts.erase(key))
                m_cache.addedPost(key.first, key.second, made->integer(0), 0);
        }
        if (!m_pendingPosts.empty())
            throw db::Error("a new post was not stored");
    }

    void mergeEmployee(const std::string& departmentName, const std::string& post, const std::string& name,
                       const std::string& remark)
    {
        readNewPosts();
        const Id departmentId = department(departmentName);
        if (departmentId == 0)
            return;
        std::optional<Id> postId = m_cache.post(departmentId, post);
        if (!postId) {
            // A new temporary category each time, as the post it carries is new.
            const Id categoryOrder = m_cache.nextOrder(OrganisationCache::Named::Categories);
            Add_lb(m_db, kTemporaryCategory, categoryOrder);
            const Id categoryId = Get_top_id(m_db, kCategories, kTemporaryCategory);
            m_cache.added(OrganisationCache::Named::Categories, kTemporaryCategory, categoryId, categoryOrder);
            if (categoryId == 0)
                return;
            const Id order = m_cache.nextPostOrder(departmentId);
            Add_gw_row(m_db, departmentId, categoryId, post, kTemporaryDuty, order);
            postId = Get_gw_id(m_db, departmentId, post);
            m_cache.addedPost(departmentId, post, *postId, order);
        }
        if (*postId == 0)
            return;
        // An employee already there only takes the new remark; a new one gets
        // the next account, which is also the first password.
        if (m_cache.hasEmployee(departmentId, *postId, name)) {
            m_newEmployees.write();
            m_db.prepare("UPDATE yuangong SET beizhu = ? WHERE id = (SELECT MIN(id) FROM yuangong"
                         " WHERE bmid = ? AND gwid = ? AND empname = ?)")
                ->bindAll(remark, departmentId, *postId, name)
                .executeLater();
            return;
        }
        const Id account = m_cache.nextAccount(), order = m_cache.nextEmployeeOrder();
        m_newEmployees.add({departmentId, *postId, name, account,
                            m_firstPassword.empty() ? std::to_string(account) : m_firstPassword, remark, order});
        m_cache.addedEmployee(departmentId, *postId, name, account, order);
    }

    Connection& m_db;
    std::string m_kind;
    std::string m_firstPassword;
    OrganisationCache m_cache;
    db::RowBatch m_newPosts;
    std::set<std::pair<Id, std::string>> m_pendingPosts; // added, id not read back yet
    db::RowBatch m_newEmployees;
};

} // namespace

namespace {

// The merge of `count` rows, row i's cells given by `cell(i, c)`.
template <typename Cell>
bool mergeAll(Connection& db, size_t count, Cell&& cell, const std::string& kind, const std::string& firstPassword,
              const RwProgress* progress)
{
    report(progress, &RwProgress::set_total, static_cast<int>(count));
    if (count == 0)
        return true; // nothing to merge, nothing to read

    db::Transaction transaction(db);
    StaffMerge merge(db, trimmed(kind), firstPassword);
    auto mergeRow = [&](size_t i) { return merge.merge(cell(i, 0), cell(i, 1), cell(i, 2), cell(i, 3)); };
    // Rows go in steps under a savepoint; a step that fails is undone and
    // done again row by row, so that the rows before the failing one stay
    // merged and the merge ends at it, with the progress it always had.
    bool complete = true;
    for (size_t start = 0; start < count && complete; start += kRowsPerStep) {
        const size_t end = std::min(count, start + kRowsPerStep);
        db.savepoint("import_step");
        size_t reached = end;
        try {
            for (size_t i = start; i < end; ++i) {
                if (mergeRow(i) == StaffMerge::Row::Stop) {
                    reached = i + 1;
                    complete = false;
                    break;
                }
            }
            merge.flush();
            db.releaseSavepoint("import_step");
            for (size_t i = start; i < reached; ++i)
                report(progress, &RwProgress::set_position, static_cast<int>(i + 1));
            continue;
        } catch (const db::Error&) {
            db.rollbackToSavepoint("import_step");
            db.releaseSavepoint("import_step");
            merge.reload();
        }
        complete = true;
        for (size_t i = start; i < end; ++i) {
            report(progress, &RwProgress::set_position, static_cast<int>(i + 1));
            db.savepoint("import_row");
            try {
                const auto row = mergeRow(i);
                merge.flush();
                db.releaseSavepoint("import_row");
                if (row == StaffMerge::Row::Stop) {
                    complete = false;
                    break;
                }
            } catch (const db::Error&) {
                db.rollbackToSavepoint("import_row");
                db.releaseSavepoint("import_row");
                complete = false;
                break;
            }
        }
    }
    transaction.commit();
    return complete;
}

} // namespace

bool importRows(Connection& db, const sheet::Table& table, const std::string& kind, const RwProgress* progress)
{
    // Progress goes by the rows that hold cells, however far a stray cell
    // lies.
    const std::vector<size_t> rows = table.rowsWithCells(kHeaderRows);
    return mergeAll(
        db, rows.size(), [&](size_t i, size_t c) { return table.cell(rows[i], c); }, kind, std::string(), progress);
}

bool mergeRows(Connection& db, const std::vector<StaffRow>& rows, const std::string& kind,
               const std::string& firstPassword, const RwProgress* progress)
{
    return mergeAll(
        db, rows.size(), [&](size_t i, size_t c) { return rows[i][c]; }, kind, firstPassword, progress);
}

} // namespace rw::emp
