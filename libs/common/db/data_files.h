// The program's own files: the database, its journals, the safety copies,
// backups and the copies a restore works on.  Because the database key is
// built into the program, their rights are what keeps one user of a PC out
// of another's data.  They are private to the user (files 0600, folders
// 0700), or, in a site's shared folder (one its group may write to and
// others may not), shared with the site's group (files 0660, folders 0770,
// keeping the folder's set-group-id bit).  Each is created with its rights;
// none is ever widened beyond them.
#pragma once

#include <string>

#include <sys/types.h>

namespace rw::db {

struct FileModes {
    mode_t file;
    mode_t folder;
};

// The rights of what is created in `folder`.
FileModes modesIn(const std::string& folder);

// Creates the folder and whatever parents it lacks, each with the rights of
// the folder it is made in.  Throws Error naming the path that could not be
// made.
void makeFolders(const std::string& folder);

// Creates `file` empty, with the rights of its folder.  False when it exists
// already (a file that exists, perhaps another user's, is never touched);
// throws Error when it cannot be made.
bool createFile(const std::string& file);

} // namespace rw::db
