/*
 * Thin wrappers over the staff library registered as "emp". Each function binds one export by name
 * and C signature, converts every QString argument with utf8, and calls the export at once.
 * Results come back in one of three forms: an int passed through unchanged, an int turned into
 * bool by testing for nonzero, or a list pointer that takeList, given the same library name, turns
 * into a QStringList. A combo box or progress bar is first wrapped in a ComboRef or ProgressRef,
 * and the library receives that wrapper's get() rather than the widget.
 */
#include "Iemp1.h"

#include "control_refs.h"
#include "library_binding.h"

using rw::client::bind;
using rw::client::takeList;
using rw::client::utf8;

namespace {
// The library name every bind and takeList call uses; the list must be taken back through the same
// library that produced it.
constexpr const char* kEmp = "emp";
using Text = const char*;
} // namespace

namespace Iemp1 {

int I_Check_Login(const QString& account, const QString& password)
{
    // The int is returned as the library gives it, and the caller reads its codes.
    return bind<int(Text, Text)>(kEmp, "I_Check_Login")(utf8(account), utf8(password));
}

QStringList Get_user_logid(const QString& account)
{
    // A list export: the pointer goes straight into takeList, so the raw list never escapes this
    // function.
    return takeList(kEmp, bind<RwList*(Text)>(kEmp, "Get_user_logid")(utf8(account)));
}

bool Update_pass(const QString& password, const QString& account)
{
    // The password comes before the account here, the reverse of I_Check_Login; any nonzero answer
    // counts as success.
    return bind<int(Text, Text)>(kEmp, "Update_pass")(utf8(password), utf8(account)) != 0;
}

int Get_userid()
{
    return bind<int()>(kEmp, "Get_userid")();
}

QStringList Get_bm_data()
{
    return takeList(kEmp, bind<RwList*()>(kEmp, "Get_bm_data")());
}

QStringList Get_gw_data(const QString& departmentId)
{
    return takeList(kEmp, bind<RwList*(Text)>(kEmp, "Get_gw_data")(utf8(departmentId)));
}

QStringList Get_emp_data(const QString& postId)
{
    return takeList(kEmp, bind<RwList*(Text)>(kEmp, "Get_emp_data")(utf8(postId)));
}

QStringList Get_all_gw_data()
{
    return takeList(kEmp, bind<RwList*()>(kEmp, "Get_all_gw_data")());
}

QStringList Get_all_emp_data()
{
    return takeList(kEmp, bind<RwList*()>(kEmp, "Get_all_emp_data")());
}

QStringList GetregBydata(const QString& departmentId, const QString& secondId, const QString& kind)
{
    // The three strings reach the export in this order: department, second id, kind.
    return takeList(kEmp, bind<RwList*(Text, Text, Text)>(kEmp, "GetregBydata")(utf8(departmentId), utf8(secondId),
                                                                                utf8(kind)));
}

void SzCboList(QComboBox* combo, const QString& sql, int mode)
{
    // The export is bound before the ComboRef is built, and the library fills the combo through
    // the wrapper's handle.
    auto* fill = bind<void(const RwCombo*, Text, int)>(kEmp, "SzCboList");
    rw::client::ComboRef ref(combo);
    fill(ref.get(), utf8(sql), mode);
}

int I_add_gw(const QString& department, const QString& post, const QString& category, const QString& duty,
             const QString& postId, const QString& mode)
{
    return bind<int(Text, Text, Text, Text, Text, Text)>(kEmp, "I_add_gw")(
        utf8(department), utf8(post), utf8(category), utf8(duty), utf8(postId), utf8(mode));
}

int I_add_emp(const QString& department, const QString& post, const QString& name, const QString& remark,
              const QString& password, const QString& employeeId, const QString& mode)
{
    return bind<int(Text, Text, Text, Text, Text, Text, Text)>(kEmp, "I_add_emp")(
        utf8(department), utf8(post), utf8(name), utf8(remark), utf8(password), utf8(employeeId), utf8(mode));
}

int I_del_gw_emp(const QString& kind, const QString& id)
{
    return bind<int(Text, Text)>(kEmp, "I_del_gw_emp")(utf8(kind), utf8(id));
}

QStringList Get_gw_emp_prj(const QString& kind, const QString& id)
{
    return takeList(kEmp, bind<RwList*(Text, Text)>(kEmp, "Get_gw_emp_prj")(utf8(kind), utf8(id)));
}

bool I_del_bm_and_lb()
{
    return bind<int()>(kEmp, "I_del_bm_and_lb")() != 0;
}

bool Load_emp_gw_Excel(QPointer<QProgressBar> bar, const QString& fileName, const QString& kind)
{
    auto* load = bind<int(const RwProgress*, const RwGrid*, Text, Text)>(kEmp, "Load_emp_gw_Excel");
    rw::client::ProgressRef progress(bar);
    // The library's grid parameter gets nullptr, so the import has only the progress handle and
    // the two strings; nonzero means success.
    return load(progress.get(), nullptr, utf8(fileName), utf8(kind)) != 0;
}

bool dc_excel(const rw::client::GridSnapshot& grid, const QString& fileName, const QString& kind)
{
    // The snapshot's handle is passed as it stands; nonzero means the workbook was written.
    return bind<int(const RwGrid*, Text, Text)>(kEmp, "dc_excel")(grid.get(), utf8(fileName), utf8(kind)) != 0;
}

QStringList Get_db_check()
{
    return takeList(kEmp, bind<RwList*()>(kEmp, "Get_db_check")());
}

int Get_admin_state()
{
    return bind<int()>(kEmp, "Get_admin_state")();
}

int Update_admin_pass(const QString& oldPassword, const QString& newPassword)
{
    return bind<int(Text, Text)>(kEmp, "Update_admin_pass")(utf8(oldPassword), utf8(newPassword));
}

int Get_login_lock(const QString& account)
{
    return bind<int(Text)>(kEmp, "Get_login_lock")(utf8(account));
}

QStringList Get_db_place()
{
    return takeList(kEmp, bind<RwList*()>(kEmp, "Get_db_place")());
}

QString I_backup_db(const QString& folder)
{
    // value(0) gives an empty QString when the library answers an empty list, which is how a
    // failed backup reaches the caller.
    return takeList(kEmp, bind<RwList*(Text)>(kEmp, "I_backup_db")(utf8(folder))).value(0);
}

QStringList Get_backup_problem(const QString& file)
{
    return takeList(kEmp, bind<RwList*(Text)>(kEmp, "Get_backup_problem")(utf8(file)));
}

QStringList I_restore_db(const QString& file)
{
    // The answer's first field is the success flag and the second is the detail, so callers must
    // check the size before indexing.
    return takeList(kEmp, bind<RwList*(Text)>(kEmp, "I_restore_db")(utf8(file)));
}

} // namespace Iemp1
