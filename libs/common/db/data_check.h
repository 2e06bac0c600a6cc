// The check a program makes of its database's files before it works with
// them: a permission problem is named with its path, not met later as an
// empty list; files of the user's that others could read are made private.
#pragma once

#include <string>
#include <vector>

namespace rw::db {

struct DataCheck {
    // Empty when the database can be used; otherwise what to tell the user:
    // "无法使用数据库文件：<path>（<why>）".
    std::string problem;
    // Files and folders of this user that others could read, now closed to
    // them.
    std::vector<std::string> tightened;
    // What to tell the user about them once; empty when nothing changed.
    std::string notice() const;
};

// For a database file at `location`: its folder (made when missing), the
// file and the folder of the safety copies must be readable and writable.
// Nothing to check for a server.
DataCheck checkDataFiles(const std::string& location);

} // namespace rw::db
