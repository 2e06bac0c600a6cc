// Login accounts: the check, the login record, password change, next account.
#pragma once

#include "db/driver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rw::emp {

// The first account handed out when no employee exists yet.
inline constexpr std::int64_t kFirstAccount = 8001;

bool Check_user(db::Connection& db, const std::string& account, const std::string& password);

// A login: the built-in administrator against the stored hash of its
// password, an employee against his account's password.  Failed logins of
// an account that exists are counted in the database (so every PC counts
// together): kFailuresAllowed of them within the window lock the account
// for the window.
enum class Login { Accepted, Refused, Locked };
inline constexpr int kFailuresAllowed = 5;
Login checkLogin(db::Connection& db, const std::string& account, const std::string& password, std::int64_t now,
                 std::int64_t window);
// Seconds the account's logins are still refused; 0 when they are not.
std::int64_t lockedFor(db::Connection& db, const std::string& account, std::int64_t now);

// Whether the administrator's password is still the initial one.
bool administratorPasswordIsInitial(db::Connection& db);
// Answers of a change of the administrator's password.
enum AdminPasswordChange { kPasswordRefused = -1, kWrongOldPassword = 0, kPasswordChanged = 1 };
// A new password of at least 8 characters other than the account, after
// the old one was checked, inside one transaction.
int changeAdministratorPassword(db::Connection& db, const std::string& oldPassword, const std::string& newPassword);

// id, name, post name, department name, account as passed; or one empty
// entry when there is no such account.
std::vector<std::string> loginRecord(db::Connection& db, const std::string& account);

void updatePassword(db::Connection& db, const std::string& password, const std::string& account);

// For each account, a digest of what its password is kept as, keyed for
// this process alone: it changes whenever the password changes, and says
// nothing of the password.  Empty for an account nobody has.  Read for all
// of them at once.
std::vector<std::string> loginStamps(db::Connection& db, const std::vector<std::string>& accounts);

std::int64_t nextAccount(db::Connection& db);

} // namespace rw::emp
