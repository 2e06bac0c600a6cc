/*
 * Times a backup and a restore of one seeded site database through the staff library's exports.
 * Beside each, it times the same work done directly with SQLite's online backup on SQLCipher-keyed
 * connections. Each timed body runs three times and the fastest run is kept. The backup left by
 * the last library call is the input to both restore timings, and both pairs go into the report,
 * judged as within three times the floor.
 */
#include "backup_workloads.h"

#include "db/sqlcipher_driver.h"
#include "raw_engine.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace rwbench {

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Opens the file with the caller's flags and keys the connection with the drivers' key before any
// statement runs, so the encrypted pages can be read; a failed open throws.
sqlite3* openKeyed(const std::string& file, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file);
    const std::string_view key = rw::db::kDatabaseKey;
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    return db;
}

// One copy by the engine's backup, as directly as it can be written.
void rawCopy(const std::string& from, const std::string& to, int toFlags)
{
    sqlite3* source = openKeyed(from, SQLITE_OPEN_READONLY);
    sqlite3* target = openKeyed(to, toFlags);
    // A page count of -1 copies every page in one step, so only a complete copy answers
    // SQLITE_DONE. A failed init becomes an error code, so the finish and both closes still run
    // before the throw.
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    const int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(backup);
    sqlite3_close_v2(target);
    sqlite3_close_v2(source);
    if (rc != SQLITE_DONE)
        throw std::runtime_error("the raw copy failed");
}

void rawIntegrityCheck(const std::string& file)
{
    sqlite3* db = openKeyed(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    const bool ok = sqlite3_step(check) == SQLITE_ROW &&
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    sqlite3_close_v2(db);
    if (!ok)
        throw std::runtime_error("the backup is damaged");
}

} // namespace

void runBackupWorkloads(const Options& options, Report& report)
{
    Scratch scratch;
    const std::string database = scratch.database("site");
    // The quick run seeds a far smaller site; what each flag sizes is up to the seeding program.
    const std::string size = options.quick ? "-d 2 -p 2 -s 5 -o 6 -j 3" : "-d 50 -p 20 -s 20 -o 200 -j 10";
    runBeside("rankwise-seed", size, database);
    // Every library export called below opens the database this sets.
    useDatabase(database);
    auto& emp = library("emp");
    const std::string folder = scratch.file("backups");
    fs::create_directories(folder);

    // A backup: the library's, then the engine's own copy of the same file.
    Strings written;
    auto* backup = emp.fn<RwList*(const char*)>("I_backup_db");
    const double backupTime = bestOf(3, [&] {
        // The library answers the files it wrote, and exactly one is expected; it is removed each
        // run so repeated backups do not pile up.
        written = emp.take(backup(folder.c_str()));
        if (written.size() != 1)
            throw std::runtime_error("the backup failed");
        fs::remove(written[0]);
    });
    // Shared by both floors so each raw copy writes a new name: raw-1 to raw-3, then staged-4 with
    // kept-4, and so on.
    int copies = 0;
    const double backupFloor = bestOf(3, [&] {
        rawCopy(database, folder + "/raw-" + std::to_string(++copies) + ".db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    });
    // One backup taken outside the clock: its size labels the table line, and it is the file every
    // restore below reads.
    written = emp.take(backup(folder.c_str()));
    const double megabytes = double(fs::file_size(written.at(0))) / (1024 * 1024);

    // A restore: checked, copied in, the replaced data kept, put back; the
    // floor does the same check and three copies directly.
    auto* restore = emp.fn<RwList*(const char*)>("I_restore_db");
    const double restoreTime = bestOf(3, [&] {
        const Strings answer = emp.take(restore(written[0].c_str()));
        // The restore's first answered string is 1 on success; an empty answer also counts as
        // failure.
        if (answer.empty() || answer[0] != "1")
            throw std::runtime_error("the restore failed");
    });
    // The floor checks the backup, stages a copy of it, keeps the live database aside, then copies
    // the staged file over the live one, opened without CREATE since it must already exist.
    const double restoreFloor = bestOf(3, [&] {
        const std::string staged = folder + "/staged-" + std::to_string(++copies) + ".db";
        rawIntegrityCheck(written[0]);
        rawCopy(written[0], staged, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        rawCopy(database, folder + "/kept-" + std::to_string(copies) + ".db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        rawCopy(staged, database, SQLITE_OPEN_READWRITE);
    });

    char what[64];
    // For example, 12.345 megabytes is shown as 12.3 MB in the workload's name.
    std::snprintf(what, sizeof what, "%.1f MB", megabytes);
    report.add({"back up the site's database (" + std::string(what) + ")", backupTime, backupFloor,
                "<= 3x the floor", backupTime <= 3 * backupFloor});
    report.add({"restore it, the replaced data kept", restoreTime, restoreFloor, "<= 3x the floor",
                restoreTime <= 3 * restoreFloor});
}

} // namespace rwbench
