// Copies of the embedded database: a consistent copy taken while programs
// write to it, the check a copy must pass before it may replace the
// database, and the rolling safety copies kept before risky changes.
#pragma once

#include <string>
#include <vector>

namespace rw::db {

// Writes a consistent copy of the database file to `target` (which must not
// exist) with the engine's online backup, while other connections may go
// on writing; the copy stays keyed.  Throws Error on failure, leaving no
// partial file.
void backupDatabase(const std::string& source, const std::string& target);

// Why a file cannot replace the database, or empty when it can: it opens
// with the key, passes the engine's integrity check and carries a schema
// version this program knows.
std::string backupProblem(const std::string& file);

// A safety copy of the database taken before a change, named with the date
// and time and the reason.  The change's owner says whether it went
// through: a kept copy stays, and the oldest copies beyond `keep` go (never
// the one just made); the copy of a change that failed, and so left the
// database as it was, is removed again, so failed attempts do not push out
// the copies that matter.
class SafetyCopy {
public:
    // Of the database file `source` into `folder`; throws Error when no
    // copy could be made.
    SafetyCopy(const std::string& source, const std::string& folder, const std::string& reason, int keep = 10);
    // Of the database in use, beside it; holds nothing for a server database.
    static SafetyCopy ofDatabaseInUse(const std::string& reason);
    SafetyCopy(SafetyCopy&& other) noexcept;
    SafetyCopy(const SafetyCopy&) = delete;
    SafetyCopy& operator=(const SafetyCopy&) = delete;
    SafetyCopy& operator=(SafetyCopy&&) = delete;
    ~SafetyCopy();

    const std::string& path() const { return m_path; } // empty for a server database
    void keep();

private:
    SafetyCopy() = default;
    std::string m_path, m_folder;
    int m_keep = 10;
    bool m_kept = false;
};

// A safety copy kept at once (the change may alter the data even when it
// fails).  Answers the copy's path.
std::string keepSafetyCopy(const std::string& source, const std::string& folder, const std::string& reason,
                           int keep = 10);

// Replaces the contents of `database` with those of `backup` through the
// engine's backup, so that the connections open on it (every library of a
// running program keeps one) read the restored data from their next
// statement on.  `backup` is brought up to the current schema first (it
// changes: pass a copy of the chosen file), after the caller has checked it
// with backupProblem().  Throws Error on failure, leaving the database as
// it was.
void restoreDatabase(const std::string& backup, const std::string& database);

// Before a change that replaces much of the data: keeps a safety copy of
// the database in use, when it is a file, beside it.  Answers the copy's
// path, or empty for a server database.  Throws Error when no copy could be
// made.
std::string keepSafetyCopyOfDatabase(const std::string& reason);

// The safety copies in `folder`, oldest first (by the time they were
// written, then by name).
std::vector<std::string> safetyCopies(const std::string& folder);

} // namespace rw::db
