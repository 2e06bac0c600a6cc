// The administrator's backups of the database: where it is, a copy written
// to a chosen folder while the program runs, and putting a copy back.
#pragma once

#include <string>

namespace rw::emp {

struct DatabasePlace {
    bool server = false;
    std::string shown;        // the file, or the server's URL without password
    std::string safetyFolder; // where the automatic copies go (files only)
};

DatabasePlace databasePlace();

// Writes a copy of the database to `folder` named with the date and time;
// answers its path.  Throws on failure (a server database has no such copy).
std::string backupInto(const std::string& folder);

struct Restored {
    bool done = false;
    std::string text; // when done the safety copy of the replaced data, otherwise why not
};

// Replaces the database with the backup `file` once it has passed the
// checks, keeping the replaced data as a safety copy first.
Restored restoreFrom(const std::string& file);

} // namespace rw::emp
