// Files in a site's shared data directory: when the directory's group may
// write to it, what the program creates there is group-writable too, so
// that every user of the site can go on writing the database, its journal
// and the safety copies, whoever made them first.
#pragma once

#include <string>

namespace rw::db {

// Gives `path` its group's read and write rights (and search, for a folder)
// when the folder holding it is group-writable; otherwise leaves it alone.
void shareLikeItsFolder(const std::string& path);

// Creates an empty database file before the engine does, shared like its
// folder: the engine gives the journal files the database file's rights.
void createSharedWhenMissing(const std::string& file);

} // namespace rw::db
