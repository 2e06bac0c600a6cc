// A site's shared data directory: what the program creates in a folder its
// group may write to is group-writable, so that the next user of the PC can
// go on writing the database, its journal and the safety copies; elsewhere
// files keep the rights the user's umask gives.
#include "db/backup.h"
#include "db/driver.h"
#include "fresh_database.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST(SharedFiles, AGroupWritableFolderGetsGroupWritableFiles)
{
    RW_EMBEDDED_ONLY("files of the embedded database");
    rwtest::FreshDatabase scratch;
    const mode_t previous = umask(022);
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared folder" : "private folder");
        const std::string site = (scratch.directory() / (shared ? "site" : "own")).string();
        std::filesystem::create_directory(site);
        chmod(site.c_str(), shared ? 02775 : 0755);
        const std::string file = site + "/database/Gw_db.db";
        {
            auto db = rw::db::openDatabase(file);
            db->execute("INSERT INTO bumen (bmname, px) VALUES ('部', 1)");
            const std::string copy = rw::db::keepSafetyCopy(file, site + "/database/safety", "staff-import");
            for (const std::string& path : {site + "/database", file, file + "-wal", file + "-shm",
                                            site + "/database/safety", copy}) {
                SCOPED_TRACE(path);
                ASSERT_NE(modeOf(path), 0u);
                EXPECT_EQ((modeOf(path) & S_IWGRP) != 0, shared);
                EXPECT_EQ(modeOf(path) & S_IWOTH, 0u) << "never writable by everyone";
            }
        }
    }
    umask(previous);
}

} // namespace
