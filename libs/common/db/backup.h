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

// The safety copies in `folder`, oldest first.
std::vector<std::string> safetyCopies(const std::string& folder);

} // namespace rw::db
