#include "db/data_files.h"

#include "db/driver.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rw::db {

namespace {

constexpr mode_t kPrivateFile = 0600, kPrivateFolder = 0700;
constexpr mode_t kSiteFile = 0660, kSiteFolder = 0770;

std::string parentOf(const std::string& path)
{
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

} // namespace

FileModes modesIn(const std::string& folder)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return {kPrivateFile, kPrivateFolder};
    // A site's folder: its group writes there, everybody else does not.
    const bool site = (info.st_mode & S_IWGRP) && !(info.st_mode & S_IWOTH);
    if (!site)
        return {kPrivateFile, kPrivateFolder};
    return {kSiteFile, mode_t(kSiteFolder | (info.st_mode & S_ISGID))};
}

void makeFolders(const std::string& folder)
{
    std::filesystem::path path;
    for (const auto& part : std::filesystem::path(folder)) {
        path /= part;
        const std::string current = path.string();
        struct stat info {};
        if (stat(current.c_str(), &info) == 0)
            continue;
        const FileModes modes = modesIn(parentOf(current));
        if (mkdir(current.c_str(), modes.folder) != 0 && errno != EEXIST)
            throw Error("cannot make the folder " + current + ": " + std::strerror(errno));
        // The umask may have taken away what the site's group needs.
        if (stat(current.c_str(), &info) == 0 && (info.st_mode & 07777) != modes.folder && info.st_uid == geteuid())
            chmod(current.c_str(), modes.folder);
    }
}

bool createFile(const std::string& file)
{
    const FileModes modes = modesIn(parentOf(file));
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modes.file);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw Error("cannot make the file " + file + ": " + std::strerror(errno));
    }
    // Nobody else can have it open yet: its rights become exactly the
    // folder's, whatever the umask took away.
    fchmod(fd, modes.file);
    close(fd);
    return true;
}

} // namespace rw::db
