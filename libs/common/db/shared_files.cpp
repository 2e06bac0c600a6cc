/*
 * Keeps files in a group-writable folder writable by that group. shareLikeItsFolder adds group
 * read and write, and search for a folder, to an existing path when its parent folder grants group
 * write. createSharedWhenMissing makes the file with O_EXCL and then hands it to
 * shareLikeItsFolder. Both do nothing when the folder lacks group write.
 */
#include "db/shared_files.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rw::db {

namespace {

bool folderIsGroupWritable(const std::string& path)
{
    struct stat folder {};
    // A bare name such as "app.db" has an empty parent, so the current directory's mode is checked
    // instead.
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return stat(parent.empty() ? "." : parent.c_str(), &folder) == 0 && (folder.st_mode & S_IWGRP);
}

} // namespace

void shareLikeItsFolder(const std::string& path)
{
    if (!folderIsGroupWritable(path))
        return;
    struct stat own {};
    if (stat(path.c_str(), &own) != 0)
        return;
    mode_t wanted = own.st_mode | S_IRGRP | S_IWGRP;
    if (S_ISDIR(own.st_mode))
        wanted |= S_IXGRP;
    if (wanted != own.st_mode)
        chmod(path.c_str(), wanted & 07777);
}

void createSharedWhenMissing(const std::string& file)
{
    if (!folderIsGroupWritable(file))
        return;
    // O_EXCL: a file that exists, perhaps another user's, is never touched.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (fd < 0)
        return;
    close(fd);
    shareLikeItsFolder(file);
}

} // namespace rw::db
