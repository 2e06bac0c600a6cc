#include "db/data_check.h"

#include "db/data_files.h"
#include "db/driver.h"
#include "db/location.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rw::db {

namespace {

std::string why(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "没有读写权限";
    case EROFS:
        return "所在的文件系统只读";
    case ENOSPC:
    case EDQUOT:
        return "磁盘空间不足";
    case ENOTDIR:
        return "路径中有一项不是文件夹";
    case EISDIR:
        return "这是一个文件夹";
    case ENOENT:
        return "不存在";
    default:
        return std::strerror(error);
    }
}

std::string problemWith(const std::string& path, int error)
{
    return "无法使用数据库文件：" + path + "（" + why(error) + "）";
}

// 0 when the folder can be listed and written in, else why not: the answer
// of trying, which counts every rule (rights, lists, a read-only disk).
int folderProblem(const std::string& folder)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return errno;
    closedir(listing);
    const std::string probe = folder + "/.rankwise-check-" + std::to_string(getpid());
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? 0 : errno;
    close(fd);
    unlink(probe.c_str());
    return 0;
}

// Takes from a file or folder of ours the rights its place does not give;
// true when it had more.
bool tighten(const std::string& path, const FileModes& modes)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || info.st_uid != geteuid())
        return false;
    const bool folder = S_ISDIR(info.st_mode);
    if (!folder && !S_ISREG(info.st_mode))
        return false;
    const mode_t allowed = folder ? (modes.folder | S_ISGID) : modes.file;
    const mode_t current = info.st_mode & 07777;
    if ((current & ~allowed) == 0)
        return false;
    return chmod(path.c_str(), current & allowed) == 0;
}

} // namespace

std::string DataCheck::notice() const
{
    if (tightened.empty())
        return {};
    std::string text = "以下数据文件原来本机其他用户也能读取，现已改为只有您（或本站点的用户组）可以读写：";
    for (const std::string& path : tightened)
        text += "\n" + path;
    return text;
}

DataCheck checkDataFiles(const std::string& location)
{
    DataCheck check;
    if (isServerLocation(location))
        return check;
    const std::filesystem::path file(location);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");

    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        try {
            makeFolders(folder);
        } catch (const Error&) {
            // Name the deepest folder that is there: that is what refused.
            std::filesystem::path there = folder;
            while (there.has_parent_path() && there != there.parent_path() &&
                   stat(there.string().c_str(), &info) != 0)
                there = there.parent_path();
            const int error = folderProblem(there.string());
            check.problem = problemWith(there.string(), error ? error : EACCES);
            return check;
        }
    }
    if (const int error = folderProblem(folder)) {
        check.problem = problemWith(folder, error);
        return check;
    }
    if (stat(location.c_str(), &info) == 0) {
        const int fd = open(location.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            check.problem = problemWith(location, errno);
            return check;
        }
        close(fd);
        if (!S_ISREG(info.st_mode)) {
            check.problem = problemWith(location, EISDIR);
            return check;
        }
    }
    const std::string safety = safetyFolderFor(location);
    if (stat(safety.c_str(), &info) == 0) {
        if (const int error = folderProblem(safety)) {
            check.problem = problemWith(safety, error);
            return check;
        }
    }

    // What is ours and open to others is closed: the database and its
    // journals, the safety copies, and the program's own database folder
    // (not a folder the user named for a file elsewhere).
    // The program's folder has the rights of the place that holds it (the
    // user's data directory or the site's), and so has what is inside.
    std::vector<std::pair<std::string, FileModes>> places;
    FileModes here = modesIn(folder);
    if (std::filesystem::path(folder).filename() == "database") {
        here = modesIn(std::filesystem::path(folder).parent_path().string());
        places.push_back({folder, here});
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        places.push_back({location + suffix, here});
    places.push_back({safety, here});
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(safety, ignored))
        places.push_back({entry.path().string(), here});
    for (const auto& [path, modes] : places)
        if (tighten(path, modes))
            check.tightened.push_back(path);
    return check;
}

} // namespace rw::db
