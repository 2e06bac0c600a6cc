// The staff library's exports as the client calls them.  Each call binds
// the export by name (see library_binding.h) and may throw AbortRequest.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QProgressBar;

namespace rw::client {
class GridSnapshot;
}

namespace Iemp1 {

int I_Check_Login(const QString& account, const QString& password);
QStringList Get_user_logid(const QString& account);
bool Update_pass(const QString& password, const QString& account);
int Get_userid();

QStringList Get_bm_data();
QStringList Get_gw_data(const QString& departmentId);
QStringList Get_emp_data(const QString& postId);
QStringList Get_all_gw_data();
QStringList Get_all_emp_data();
QStringList GetregBydata(const QString& departmentId, const QString& secondId, const QString& kind);
// Fills the combo box (on the user-interface thread) from a select with the
// columns id and sname.
void SzCboList(QComboBox* combo, const QString& sql, int mode);

int I_add_gw(const QString& department, const QString& post, const QString& category, const QString& duty,
             const QString& postId, const QString& mode);
int I_add_emp(const QString& department, const QString& post, const QString& name, const QString& remark,
              const QString& password, const QString& employeeId, const QString& mode);
// 1 deleted, -2 kept because a project uses it, anything else failure.
int I_del_gw_emp(const QString& kind, const QString& id);
// The projects that keep a post ("1") or an employee ("2") from going.
QStringList Get_gw_emp_prj(const QString& kind, const QString& id);
bool I_del_bm_and_lb();

// Merges a workbook of posts or staff into the organisation, reporting to
// the bar on the user-interface thread; true when every row was taken.
bool Load_emp_gw_Excel(QPointer<QProgressBar> bar, const QString& fileName, const QString& kind);
// Writes the grid (taken when the request started) to a workbook.
bool dc_excel(const rw::client::GridSnapshot& grid, const QString& fileName, const QString& kind);

// Backups of the database: [kind ("1" a file, "2" a server), where it is,
// the folder of the safety copies]; empty when the library failed.
QStringList Get_db_place();
// 1 while the administrator's password is the initial one, 0 once changed,
// anything else unknown.
int Get_admin_state();
// 1 changed, 0 the old password is wrong, -1 the new one is refused.
int Update_admin_pass(const QString& oldPassword, const QString& newPassword);
// Seconds the account's logins are still refused after too many failures.
int Get_login_lock(const QString& account);
// [problem, notice]: why the database's files cannot be used (empty when
// they can), and what of the user's was made private (empty when nothing).
QStringList Get_db_check();
// The path of the backup written into the folder; empty on failure.
QString I_backup_db(const QString& folder);
// [why the file cannot replace the database, empty when it can].
QStringList Get_backup_problem(const QString& file);
// ["1", the safety copy of the replaced data] or ["0", why not].
QStringList I_restore_db(const QString& file);

} // namespace Iemp1
