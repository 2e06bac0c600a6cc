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

// Keeps a copy of the database in `folder` named with the date and time and
// the reason, and removes the oldest so that at most `keep` remain.
// Answers the copy's path.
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

// Before a change that replaces much of the data (an import, a restore):
// keeps a safety copy of the database in use, when it is a file, beside it.
// Answers the copy's path, or empty for a server database.  Throws Error
// when no copy could be made.
std::string keepSafetyCopyOfDatabase(const std::string& reason);

// The safety copies in `folder`, oldest first.
std::vector<std::string> safetyCopies(const std::string& folder);

} // namespace rw::db
