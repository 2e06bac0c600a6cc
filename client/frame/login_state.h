// Who is logged in: process-wide, the one state the windows share.  The
// login window (TFrmlog) writes it; the shell, the password dialog, the
// task list and the scoring sheet read it.
#pragma once

#include <QString>
#include <QStringList>

namespace LoginState {

// Answer of the last account check: -1 not yet answered, 0 refused, 1
// accepted.  Written and read by the login window.
extern int login_ret;
// The login record: employee id, name, post name, department name, account.
// Read by the password dialog and the scoring sheet.
extern QStringList login_list;
// Employee id of the logged-in ordinary user; empty for the administrator.
// Read by the shell (which entries), the task list and the scoring sheet.
extern QString cur_userid;

} // namespace LoginState
