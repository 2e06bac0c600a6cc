// The staff library's C boundary: a thin layer over accounts, maintenance and
// queries.  One connection serves every call, guarded by one process-wide
// lock; no error crosses the boundary.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"
#include "accounts.h"
#include "database_copies.h"
#include "db/backup.h"
#include "db/data_check.h"
#include "db/location.h"
#include "db/shared_connection.h"
#include "grid_export.h"
#include "maintenance.h"
#include "queries.h"
#include "sheet/reader.h"
#include "staff_import.h"
#include "util/text.h"

#include <cstdlib>
#include <ctime>

using rw::arg;
using rw::db::Connection;

namespace {

rw::db::SharedConnection& staffDatabase()
{
    static rw::db::SharedConnection connection;
    return connection;
}

// Runs a list query; a failed one answers an empty list.
template <typename Work>
RwList* listOrEmpty(Work&& work) noexcept
{
    return rw::makeList(staffDatabase().runOr(rw::emp::FlatList{}, std::forward<Work>(work)));
}

std::int64_t now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// How long failed logins are counted and an account then stays locked:
// five minutes, or RANKWISE_LOGIN_WINDOW seconds (for tests).
std::int64_t loginWindow()
{
    if (const char* configured = std::getenv("RANKWISE_LOGIN_WINDOW"))
        if (const auto seconds = rw::parseDigits(configured, 86'400); seconds && *seconds > 0)
            return *seconds;
    return 300;
}

} // namespace

extern "C" {

RW_EXPORT int I_Check_Login(const char* account, const char* password)
{
    const std::string user = arg(account);
    const std::string secret = arg(password);
    if (!rw::acceptable({user, secret}))
        return 0;
    return staffDatabase().runOr(0, [&](Connection& db) {
        return rw::emp::checkLogin(db, user, secret, now(), loginWindow()) == rw::emp::Login::Accepted ? 1 : 0;
    });
}

// Seconds an account's logins are still refused after too many failures;
// 0 when they are not.
RW_EXPORT int Get_login_lock(const char* account)
{
    const std::string user = arg(account);
    if (!rw::acceptable({user}))
        return 0;
    return staffDatabase().runOr(0, [&](Connection& db) {
        return static_cast<int>(rw::emp::lockedFor(db, user, now()));
    });
}

// 1 while the administrator's password is the initial one, 0 once changed,
// -1 when that cannot be read.
RW_EXPORT int Get_admin_state()
{
    return staffDatabase().runOr(-1, [](Connection& db) {
        return rw::emp::administratorPasswordIsInitial(db) ? 1 : 0;
    });
}

// 1 changed, 0 the old password is wrong, -1 the new one is refused (fewer
// than 8 characters, or the account itself) or the change failed.
RW_EXPORT int Update_admin_pass(const char* oldPassword, const char* newPassword)
{
    const std::string old = arg(oldPassword), fresh = arg(newPassword);
    if (!rw::acceptable({old, fresh}))
        return rw::emp::kPasswordRefused;
    return staffDatabase().runOr(int(rw::emp::kPasswordRefused), [&](Connection& db) {
        return rw::emp::changeAdministratorPassword(db, old, fresh);
    });
}

RW_EXPORT RwList* Get_user_logid(const char* account)
{
    const std::string user = arg(account);
    if (!rw::acceptable({user}))
        return rw::makeList({""});
    return rw::makeList(staffDatabase().runOr(rw::emp::FlatList{""},
                                              [&](Connection& db) { return rw::emp::loginRecord(db, user); }));
}

// For each account, a stamp of its password as kept now (see loginStamps):
// a session opened under another stamp is one whose password has changed
// since.  An empty entry for an account nobody has; nothing at all when
// the stamps cannot be read.
RW_EXPORT RwList* Get_login_stamps(const RwList* accounts)
{
    const std::vector<std::string> names = rw::listItems(accounts);
    for (const std::string& name : names)
        if (!rw::acceptable({name}))
            return rw::makeList({});
    return rw::makeList(staffDatabase().runOr(std::vector<std::string>{},
                                              [&](Connection& db) { return rw::emp::loginStamps(db, names); }));
}

RW_EXPORT int Update_pass(const char* password, const char* account)
{
    const std::string secret = arg(password);
    const std::string user = arg(account);
    if (!rw::acceptable({secret, user}))
        return 0;
    return staffDatabase().runOr(0, [&](Connection& db) {
        rw::emp::updatePassword(db, secret, user);
        return 1;
    });
}

RW_EXPORT int Get_userid()
{
    return staffDatabase().runOr(0, [](Connection& db) { return static_cast<int>(rw::emp::nextAccount(db)); });
}

RW_EXPORT int I_add_gw(const char* department, const char* post, const char* category, const char* duty,
                       const char* postId, const char* mode)
{
    rw::emp::PostInput input{arg(department), arg(post), arg(category), arg(duty), arg(postId), arg(mode)};
    if (!rw::acceptable({input.postId, input.mode}, {input.duty}) ||
        !rw::cleanNames({&input.department, &input.post, &input.category}))
        return rw::emp::kSaveFailed;
    return staffDatabase().runOr(int(rw::emp::kSaveFailed),
                                 [&](Connection& db) { return rw::emp::savePost(db, input); });
}

RW_EXPORT int I_add_emp(const char* department, const char* post, const char* name, const char* remark,
                        const char* password, const char* employeeId, const char* mode)
{
    rw::emp::EmployeeInput input{arg(department), arg(post),       arg(name), arg(remark),
                                 arg(password),   arg(employeeId), arg(mode)};
    if (!rw::acceptable({input.password, input.employeeId, input.mode}, {input.remark}) ||
        !rw::cleanNames({&input.department, &input.post, &input.name}))
        return rw::emp::kSaveFailed;
    return staffDatabase().runOr(int(rw::emp::kSaveFailed),
                                 [&](Connection& db) { return rw::emp::saveEmployee(db, input); });
}

// 1 deleted, -2 kept because a project uses it, 0 not deleted.
RW_EXPORT int I_del_gw_emp(const char* kind, const char* id)
{
    const std::string which = arg(kind);
    const std::string record = arg(id);
    if (!rw::acceptable({which, record}))
        return 0;
    return staffDatabase().runOr(0, [&](Connection& db) { return rw::emp::deleteRecord(db, which, record); });
}

// The names of the projects that keep a post ("1") or an employee ("2")
// from being deleted.
RW_EXPORT RwList* Get_gw_emp_prj(const char* kind, const char* id)
{
    const std::string which = arg(kind);
    const std::string record = arg(id);
    const auto number = rw::acceptable({which, record}) ? rw::parseInteger(record) : std::nullopt;
    if (!number)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::emp::projectsUsing(db, which, *number); });
}

RW_EXPORT int I_del_bm_and_lb()
{
    return staffDatabase().runOr(0, [](Connection& db) {
        rw::emp::sweepUnused(db);
        return 1;
    });
}

RW_EXPORT RwList* Get_bm_data()
{
    return listOrEmpty([](Connection& db) { return rw::emp::departments(db); });
}

RW_EXPORT RwList* Get_gw_data(const char* departmentId)
{
    const std::string id = arg(departmentId);
    return listOrEmpty([&](Connection& db) { return rw::emp::postsOfDepartment(db, id); });
}

RW_EXPORT RwList* Get_emp_data(const char* postId)
{
    const std::string id = arg(postId);
    return listOrEmpty([&](Connection& db) { return rw::emp::employeesOfPost(db, id); });
}

RW_EXPORT RwList* Get_all_gw_data()
{
    return listOrEmpty([](Connection& db) { return rw::emp::allPosts(db); });
}

RW_EXPORT RwList* Get_all_emp_data()
{
    return listOrEmpty([](Connection& db) { return rw::emp::allEmployees(db); });
}

RW_EXPORT RwList* GetregBydata(const char* departmentId, const char* secondId, const char* kind)
{
    const std::string department = arg(departmentId);
    const std::string second = arg(secondId);
    const std::string which = arg(kind);
    return listOrEmpty([&](Connection& db) { return rw::emp::registerRows(db, department, second, which); });
}

RW_EXPORT void SzCboList(const RwCombo* combo, const char* sql, int mode)
{
    if (!combo)
        return;
    const std::string statement = arg(sql);
    if (!rw::acceptable({}, {statement}))
        return;
    // The rows are read first and the lock is released before the client's
    // control is touched; a refused or failed statement leaves "请选择" alone.
    const auto rows = staffDatabase().runOr(std::vector<std::pair<std::string, std::string>>{},
                                            [&](Connection& db) { return rw::emp::comboRows(db, statement); });
    try {
        if (combo->clear)
            combo->clear(combo->ctx);
        if (combo->add_item) {
            combo->add_item(combo->ctx, "请选择", nullptr);
            for (const auto& [text, id] : rows)
                combo->add_item(combo->ctx, text.c_str(), id.c_str());
        }
        if (combo->set_index) {
            if (mode == 0)
                combo->set_index(combo->ctx, static_cast<int>(rows.size()));
            else if (mode == 1)
                combo->set_index(combo->ctx, 0);
        }
    } catch (...) {
    }
}

RW_EXPORT int Load_emp_gw_Excel(const RwProgress* progress, const RwGrid* grid, const char* fileName,
                                const char* kind)
{
    (void)grid; // the caller's grid is not read
    const std::string file = arg(fileName);
    const std::string which = arg(kind);
    if (!rw::acceptable({which}, {file}))
        return 0;
    rw::sheet::Table table;
    if (!rw::sheet::readFirstSheet(file, table))
        return 0;
    return staffDatabase().runOr(0, [&](Connection& db) {
        rw::db::keepSafetyCopyOfDatabase("staff-import");
        return rw::emp::importRows(db, table, which, progress) ? 1 : 0;
    });
}

// The import's merge for rows given in a list, four texts a row as the
// sheet's columns (for tools that build an organisation); new employees take
// `password` as their first password when one is given.  1 when every row
// was merged, 0 otherwise (the rows before a failing one stay, as in the
// import).
RW_EXPORT int Load_emp_rows(const RwProgress* progress, const RwList* cells, const char* kind, const char* password)
{
    const std::string which = arg(kind);
    const std::string first = arg(password);
    const std::vector<std::string> items = rw::listItems(cells);
    if (!rw::acceptable({which, first}) || items.size() % 4 != 0 || (which != "1" && which != "2"))
        return 0;
    std::vector<rw::emp::StaffRow> rows;
    rows.reserve(items.size() / 4);
    for (size_t at = 0; at < items.size(); at += 4)
        rows.push_back({items[at], items[at + 1], items[at + 2], items[at + 3]});
    return staffDatabase().runOr(0, [&](Connection& db) {
        return rw::emp::mergeRows(db, rows, which, first, progress) ? 1 : 0;
    });
}

RW_EXPORT int dc_excel(const RwGrid* grid, const char* fileName, const char* kind)
{
    try {
        const std::string file = arg(fileName);
        const std::string which = arg(kind);
        if (!rw::acceptable({which}, {file}))
            return 0;
        return rw::emp::exportGrid(grid, file, which) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// [kind ("1" a file, "2" a server), the file or the server's URL without
// its password, the folder of the automatic safety copies].
RW_EXPORT RwList* Get_db_place()
{
    try {
        const rw::emp::DatabasePlace place = rw::emp::databasePlace();
        return rw::makeList({place.server ? "2" : "1", place.shown, place.safetyFolder});
    } catch (...) {
        return rw::makeList({});
    }
}

// [problem, notice]: why the database's files cannot be used, naming the
// path ("" when they can), and which files of the user's others could read
// and now cannot ("" when none).  Programs ask before they start working.
RW_EXPORT RwList* Get_db_check()
{
    try {
        const rw::db::DataCheck check = rw::db::checkDataFiles(rw::db::databaseLocation());
        return rw::makeList({check.problem, check.notice()});
    } catch (...) {
        return rw::makeList({"无法检查数据库文件", ""});
    }
}

// [the backup's path] once written into the folder; empty on failure.
RW_EXPORT RwList* I_backup_db(const char* folder)
{
    const std::string where = arg(folder);
    if (!rw::acceptable({}, {where}))
        return rw::makeList({});
    try {
        return rw::makeList({rw::emp::backupInto(where)});
    } catch (...) {
        return rw::makeList({});
    }
}

// [why the file cannot replace the database], an empty text when it can.
RW_EXPORT RwList* Get_backup_problem(const char* file)
{
    const std::string chosen = arg(file);
    if (!rw::acceptable({}, {chosen}))
        return rw::makeList({"不是文件"});
    try {
        return rw::makeList({rw::db::backupProblem(chosen)});
    } catch (...) {
        return rw::makeList({"不是本程序的数据库"});
    }
}

// ["1", the safety copy of the replaced data] once the backup is in place,
// ["0", why not] otherwise.
RW_EXPORT RwList* I_restore_db(const char* file)
{
    const std::string chosen = arg(file);
    if (!rw::acceptable({}, {chosen}))
        return rw::makeList({"0", "不是文件"});
    // Held under the library's lock: no staff call runs meanwhile.
    const rw::emp::Restored restored = staffDatabase().runOr(
        rw::emp::Restored{false, {}}, [&](Connection&) { return rw::emp::restoreFrom(chosen); });
    return rw::makeList({restored.done ? "1" : "0", restored.text});
}

} // extern "C"
