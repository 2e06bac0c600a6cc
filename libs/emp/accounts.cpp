/*
 * Checks logins and keeps a per-account failure counter in rw_login_guard, so every PC sharing the
 * database counts together. The built-in administrator is checked against a hash in rw_admin;
 * employees are yuangong rows found by numeric userid, and a non-numeric account never matches
 * one. checkLogin reads the counter, verifies the password outside any transaction, then re-reads
 * the counter inside one before writing. loginStamps turns each account's stored password or hash
 * into a process-keyed digest.
 */
#include "accounts.h"

#include "db/present_ids.h"
#include "db/transaction.h"
#include "util/password.h"
#include "util/text.h"

#include <sodium.h>

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace rw::emp {

namespace {

bool isAdministrator(const std::string& account)
{
    return account == kAdministrator;
}

// Nothing when rw_admin has no administrator row; with several, the lowest id wins.
std::optional<std::string> administratorHash(db::Connection& db)
{
    auto query = db.prepare("SELECT pwhash FROM rw_admin WHERE account = ? ORDER BY id LIMIT 1");
    query->bindAll(std::string(kAdministrator));
    if (!query->step())
        return std::nullopt;
    return query->text(0);
}

bool accountExists(db::Connection& db, const std::string& account)
{
    // The administrator always exists here, whether or not its rw_admin row does.
    if (isAdministrator(account))
        return true;
    const auto number = parseInteger(account);
    if (!number)
        return false;
    auto query = db.prepare("SELECT id FROM yuangong WHERE userid = ? LIMIT 1");
    query->bindAll(*number);
    return query->step();
}

struct Guard {
    std::int64_t failures = 0, since = 0, lockedUntil = 0;
};

// Nothing when the account was never counted or a successful login cleared its count.
std::optional<Guard> guardOf(db::Connection& db, const std::string& account)
{
    auto query = db.prepare("SELECT failures, since, locked_until FROM rw_login_guard WHERE account = ?");
    query->bindAll(account);
    if (!query->step())
        return std::nullopt;
    return Guard{query->integer(0), query->integer(1), query->integer(2)};
}

} // namespace

Login checkLogin(db::Connection& db, const std::string& account, const std::string& password, std::int64_t now,
                 std::int64_t window)
{
    const auto earlier = guardOf(db, account);
    // A lock still running refuses even the right password, before any password is checked.
    if (earlier && earlier->lockedUntil > now)
        return Login::Locked;
    bool accepted = false;
    if (isAdministrator(account)) {
        // Slow on purpose, so outside the transaction that counts.
        const auto hash = administratorHash(db);
        // A missing administrator row refuses every password.
        accepted = hash && passwordMatches(*hash, password);
    } else {
        accepted = Check_user(db, account, password);
    }
    if (!accepted && !accountExists(db, account))
        return Login::Refused; // nothing to count for an account nobody has
    if (accepted && !earlier)
        return Login::Accepted; // no count to start again: nothing to write

    // The count is read again and written inside this one transaction.
    db::Transaction transaction(db);
    const auto guard = guardOf(db, account); // another PC may have counted meanwhile
    if (guard && guard->lockedUntil > now)
        return Login::Locked;
    // A right password clears the count even when one was seen, so the next failure starts from 1.
    if (accepted) {
        db.prepare("DELETE FROM rw_login_guard WHERE account = ?")->bindAll(account).execute();
        transaction.commit();
        return Login::Accepted;
    }
    Guard next;
    // Trace with window 300 and kFailuresAllowed 5: failures at 0, 10, 20 and 30 count 1 to 4 from
    // since = 0; the fifth at 40 locks until 340 and resets the count with since = 40. A failure
    // at 400 is 360 seconds past since and starts again at 1.
    const bool sameWindow = guard && now - guard->since < window;
    next.failures = sameWindow ? guard->failures + 1 : 1;
    next.since = sameWindow ? guard->since : now;
    if (next.failures >= kFailuresAllowed) {
        next.failures = 0;
        next.since = now;
        next.lockedUntil = now + window;
    }
    if (guard)
        db.prepare("UPDATE rw_login_guard SET failures = ?, since = ?, locked_until = ? WHERE account = ?")
            ->bindAll(next.failures, next.since, next.lockedUntil, account)
            .execute();
    else
        db.prepare("INSERT INTO rw_login_guard (account, failures, since, locked_until) VALUES (?, ?, ?, ?)")
            ->bindAll(account, next.failures, next.since, next.lockedUntil)
            .execute();
    transaction.commit();
    // Locked only when this failure reached the limit; otherwise it is counted and refused.
    return next.lockedUntil > now ? Login::Locked : Login::Refused;
}

std::int64_t lockedFor(db::Connection& db, const std::string& account, std::int64_t now)
{
    const auto guard = guardOf(db, account);
    // Example: locked until 340 and asked at 300 gives 40; at 340 or later it gives 0.
    return guard && guard->lockedUntil > now ? guard->lockedUntil - now : 0;
}

bool administratorPasswordIsInitial(db::Connection& db)
{
    auto query = db.prepare("SELECT initial FROM rw_admin WHERE account = ? ORDER BY id LIMIT 1");
    query->bindAll(std::string(kAdministrator));
    // A database without an administrator row counts as still having the initial password.
    return !query->step() || query->integer(0) != 0;
}

int changeAdministratorPassword(db::Connection& db, const std::string& oldPassword, const std::string& newPassword)
{
    // Surrounding blanks are dropped from the new password before the checks and the hash, while
    // the old password is compared as given.
    const std::string fresh = trimmed(newPassword);
    if (characterCount(fresh) < 8 || fresh == kAdministrator)
        return kPasswordRefused;
    // The slow hash is made before the transaction opens; a refused new password returns before
    // either.
    const std::string hash = hashPassword(fresh);
    db::Transaction transaction(db);
    const auto stored = administratorHash(db);
    // A missing administrator row answers kWrongOldPassword too.
    if (!stored || !passwordMatches(*stored, oldPassword))
        return kWrongOldPassword;
    db.prepare("UPDATE rw_admin SET pwhash = ?, initial = 0 WHERE account = ?")
        ->bindAll(hash, std::string(kAdministrator))
        .execute();
    transaction.commit();
    return kPasswordChanged;
}

bool Check_user(db::Connection& db, const std::string& account, const std::string& password)
{
    const auto number = parseInteger(account);
    // A non-numeric account is refused without a query.
    if (!number)
        return false;
    auto query = db.prepare("SELECT id FROM yuangong WHERE userid = ? AND userpwd = ? LIMIT 1");
    query->bindAll(*number, password);
    return query->step();
}

std::vector<std::string> loginRecord(db::Connection& db, const std::string& account)
{
    const auto number = parseInteger(account);
    // One empty entry, not an empty vector, marks no such account, whether it is non-numeric or
    // has no row.
    if (!number)
        return {""};
    auto query = db.prepare(
        "SELECT id, empname,"
        " (SELECT gwname FROM gangwei WHERE gangwei.id = yuangong.gwid) AS gwname,"
        " (SELECT bmname FROM bumen WHERE bumen.id = yuangong.bmid) AS bmname"
        " FROM yuangong WHERE userid = ? LIMIT 1");
    query->bindAll(*number);
    if (!query->step())
        return {""};
    // The account comes back as passed, not as stored, so " 8001 " keeps its blanks.
    return {query->text("id"), query->text("empname"), query->text("gwname"), query->text("bmname"), account};
}

void updatePassword(db::Connection& db, const std::string& password, const std::string& account)
{
    const auto number = parseInteger(account);
    if (!number)
        return; // no such account: nothing to change
    db.prepare("UPDATE yuangong SET userpwd = ? WHERE userid = ?")->bindAll(password, *number).execute();
}

namespace {

std::string keyedDigest(const std::string& kept)
{
    // The key is drawn once per process on first use; std::call_once lets a later call try again
    // if the first throws.
    static std::array<unsigned char, crypto_generichash_KEYBYTES> key;
    static std::once_flag keyMade;
    std::call_once(keyMade, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("no random bytes from the system");
        randombytes_buf(key.data(), key.size());
    });
    // 16 bytes of keyed BLAKE2b give 32 hex characters; hex has room for them and the terminating
    // NUL.
    constexpr size_t kDigestBytes = 16;
    std::array<unsigned char, kDigestBytes> digest;
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(kept.data()), kept.size(),
                       key.data(), key.size());
    char hex[2 * kDigestBytes + 1];
    // sodium_bin2hex answers hex itself, which is copied into the returned string before hex goes
    // out of scope.
    return sodium_bin2hex(hex, sizeof hex, digest.data(), digest.size());
}

} // namespace

std::vector<std::string> loginStamps(db::Connection& db, const std::vector<std::string>& accounts)
{
    std::map<std::int64_t, std::string> keptOf; // employee account -> password as kept
    std::optional<std::string> administrator;
    std::vector<std::int64_t> numbers;
    for (const std::string& account : accounts) {
        if (isAdministrator(account))
            administrator = administrator ? administrator : administratorHash(db);
        else if (const auto number = parseInteger(account))
            numbers.push_back(*number);
    }
    // Employee passwords are read for all numeric accounts together, one query per part of the id
    // list.
    const db::IdList ids(db, numbers);
    const std::string sql = "SELECT userid, userpwd FROM yuangong WHERE userid" + ids.condition();
    for (size_t part = 0; part < ids.parts(); ++part) {
        auto query = db.prepare(sql);
        ids.bind(*query, 1, part);
        while (query->step())
            keptOf[query->integer(0)] = query->text(1);
    }
    // Answers follow the input order one for one, duplicates included; an unknown or non-numeric
    // account gets an empty string.
    std::vector<std::string> out;
    for (const std::string& account : accounts) {
        std::optional<std::string> kept;
        if (isAdministrator(account)) {
            kept = administrator;
        } else if (const auto number = parseInteger(account)) {
            if (const auto found = keptOf.find(*number); found != keptOf.end())
                kept = found->second;
        }
        // The administrator's stamp digests its stored hash, which is salted anew on every
        // password change.
        out.push_back(kept ? keyedDigest(*kept) : std::string());
    }
    return out;
}

std::int64_t nextAccount(db::Connection& db)
{
    auto query = db.prepare("SELECT MAX(userid) AS pid FROM yuangong");
    // MAX over an empty table is NULL, which gives kFirstAccount; otherwise one past the highest
    // account, so gaps are never reused.
    if (!query->step() || query->isNull("pid"))
        return kFirstAccount;
    return query->integer("pid") + 1;
}

} // namespace rw::emp
