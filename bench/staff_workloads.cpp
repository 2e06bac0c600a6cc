/*
 * Benchmarks the staff module: it sizes an organisation from the staff count, writes staff sheets,
 * and times the library's import against the same merge replayed on the raw engine. It then uses
 * the kept database to time the staff list, the grid exports, the logins, the seeding tool and the
 * client's memory. Each timing goes to the report with a floor and a pass rule, and the raw reads
 * are compared with the library's output so that both sides do the same work. The database string
 * set inside the import lambda is the state every later workload depends on.
 */
#include "staff_workloads.h"

#include "copy_floor.h"
#include "raw_engine.h"
#include "sheet/reader.h"
#include "sheet/workbook.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace rwbench {

namespace {

using Strings = std::vector<std::string>;

// The organisation every staff row refers to: departments of posts.
struct Organisation {
    // Number of departments, and the number of posts in each one; the sheet writer and addPosts
    // both take these values from organisationFor.
    int departments, postsEach;
};

// One post per twenty staff and one department per twenty posts, each at least 1. For staff=10000
// this gives posts=500, departments=25 and postsEach=20. For staff=900 it gives posts=45,
// departments=2 and postsEach=22, so integer division leaves 44 posts in all.
Organisation organisationFor(int staff)
{
    const int posts = std::max(1, staff / 20);
    const int departments = std::max(1, posts / 20);
    return {departments, std::max(1, posts / departments)};
}

// Numbers are 1-based and appended to a fixed prefix; the sheet writer and addPosts build names
// the same way, so the sheet's departments and posts match those already added.
std::string departmentName(int d) { return "部门" + std::to_string(d); }
std::string postName(int p) { return "岗位" + std::to_string(p); }

// Employees as the staff import stores them, for the server's COPY floor.
CopyTable staffRows(long rows)
{
    // Each cell call builds all seven values for row r and returns column c, so c must be below 7.
    // For r=401: bmid 2, gwid 2, name number 402, userid 8402, password "8402", remark suffix 2,
    // px 402.
    return {"yuangong", {"bmid", "gwid", "empname", "userid", "userpwd", "beizhu", "px"}, rows, [](long r, size_t c) {
                const std::string values[] = {std::to_string(r / 400 + 1), std::to_string(r % 400 + 1),
                                              "员工" + std::to_string(r + 1), std::to_string(8001 + r),
                                              std::to_string(8001 + r), "备注" + std::to_string(r % 7),
                                              std::to_string(r + 1)};
                return values[c];
            }};
}

void addPosts(const Organisation& org)
{
    // I_add_gw takes department, post, category label, duties text, an empty field and the action;
    // a result other than 1 stops the benchmark.
    auto* addPost = library("emp").fn<int(const char*, const char*, const char*, const char*, const char*,
                                          const char*)>("I_add_gw");
    // Adds every department and post pair; odd post numbers get one category label and even
    // numbers the other.
    for (int d = 1; d <= org.departments; ++d)
        for (int p = 1; p <= org.postsEach; ++p)
            if (addPost(departmentName(d).c_str(), postName(p).c_str(), p % 2 ? "管理类" : "技术类", "岗位职责说明",
                        "", "add") != 1)
                throw std::runtime_error("cannot add the organisation's posts");
}

// A staff sheet as the import reads it: title, headings, then the rows.
void writeStaffSheet(const std::string& path, const Organisation& org, int staff)
{
    // Row 0 holds the title and row 1 the headings, so data starts at row 2, which is where
    // rawImport starts reading.
    rw::sheet::Workbook book;
    book.setText(0, 0, "人员设置");
    const char* headings[] = {"部门", "岗位", "员工", "备注"};
    for (int c = 0; c < 4; ++c)
        book.setText(1, c, headings[c]);
    // The total post count, which may be less than staff/20 after the division in organisationFor.
    const int posts = org.departments * org.postsEach;
    for (int i = 0; i < staff; ++i) {
        // Employees cycle through the posts. With postsEach=20 and posts=500, employee i=45 gets
        // post 45, which is department 45/20+1=3 and post 45%20+1=6.
        const int post = i % posts;
        book.setText(i + 2, 0, departmentName(post / org.postsEach + 1));
        book.setText(i + 2, 1, postName(post % org.postsEach + 1));
        book.setText(i + 2, 2, "员工" + std::to_string(i + 1));
        book.setText(i + 2, 3, "备注" + std::to_string(i % 7));
    }
    // The reason saveXls reports is appended to the thrown message.
    std::string error;
    if (!rw::sheet::saveXls(book, path, &error))
        throw std::runtime_error("cannot write the staff sheet: " + error);
}

// The staff import's merge, statement for statement, directly on the engine.
void rawImport(RawDatabase& db, const std::string& sheet)
{
    // The whole sheet is read before the transaction opens, so a read failure leaves the database
    // untouched.
    rw::sheet::Table table;
    if (!rw::sheet::readFirstSheet(sheet, table))
        throw std::runtime_error("cannot read the staff sheet");
    // IMMEDIATE takes the write lock at once; all rows share one transaction, and each row gets
    // its own savepoint.
    db.run("BEGIN IMMEDIATE");
    for (size_t r = 2; r < table.rowCount(); ++r) {
        const std::string& department = table.cell(r, 0);
        const std::string& post = table.cell(r, 1);
        const std::string& name = table.cell(r, 2);
        const std::string& remark = table.cell(r, 3);
        // Rows missing a department, post or name are skipped; an empty remark is allowed.
        if (department.empty() || post.empty() || name.empty())
            continue;
        db.run("SAVEPOINT import_row");
        // One query returns both the first department id with this name and the table's highest
        // order. SQLite reads a NULL as 0, so "no such department" becomes departmentId 0, and an
        // empty table gives departmentOrder 1.
        auto* s = db.statement("SELECT (SELECT id FROM bumen WHERE bmname = ? ORDER BY id LIMIT 1) AS cnt,"
                               " MAX(px) AS tpx FROM bumen");
        bindText(s, 1, department);
        stepRow(s);
        std::int64_t departmentId = sqlite3_column_int64(s, 0);
        const std::int64_t departmentOrder = sqlite3_column_int64(s, 1) + 1;
        // This and the following lookups run for every row, whether or not their results are used
        // below.
        const std::int64_t categoryOrder = db.integer(db.statement("SELECT MAX(px) AS tpx FROM leibie")) + 1;
        // If the department is new, departmentId is still 0 here, and the later test postId == 0
        // is read as "no such post".
        s = db.statement("SELECT id FROM gangwei WHERE bmid = ? AND gwname = ? ORDER BY id LIMIT 1");
        bindInteger(s, 1, departmentId);
        bindText(s, 2, post);
        std::int64_t postId = db.integer(s);
        s = db.statement("SELECT MAX(px) AS tpx FROM gangwei WHERE bmid = ?");
        bindInteger(s, 1, departmentId);
        const std::int64_t postOrder = db.integer(s) + 1;
        // The new account is the highest userid plus one, or 8001 when the table has no userid
        // yet; later logins rely on accounts starting at 8001.
        s = db.statement("SELECT (SELECT MAX(px) FROM yuangong) AS tpx, (SELECT MAX(userid) FROM yuangong) AS logid");
        stepRow(s);
        const std::int64_t employeeOrder = sqlite3_column_int64(s, 0) + 1;
        const std::int64_t account =
            sqlite3_column_type(s, 1) == SQLITE_NULL ? 8001 : sqlite3_column_int64(s, 1) + 1;
        // A new department is inserted and then re-read by name; the lowest id with that name
        // becomes the row's department.
        if (departmentId == 0) {
            s = db.statement("INSERT INTO bumen (bmname, px) VALUES (?, ?)");
            bindText(s, 1, department);
            bindInteger(s, 2, departmentOrder);
            stepRow(s);
            s = db.statement("SELECT id FROM bumen WHERE bmname = ? ORDER BY id LIMIT 1");
            bindText(s, 1, department);
            departmentId = db.integer(s);
        }
        // Every new post inserts another category row with the same fixed label, but the re-select
        // takes the lowest id, so every new post links to the first such category.
        if (postId == 0) {
            s = db.statement("INSERT INTO leibie (lbname, px) VALUES (?, ?)");
            bindText(s, 1, "临时类别");
            bindInteger(s, 2, categoryOrder);
            stepRow(s);
            s = db.statement("SELECT id FROM leibie WHERE lbname = ? ORDER BY id LIMIT 1");
            bindText(s, 1, "临时类别");
            const std::int64_t category = db.integer(s);
            s = db.statement("INSERT INTO gangwei (bmid, lbid, gwname, mx, px) VALUES (?, ?, ?, ?, ?)");
            bindInteger(s, 1, departmentId);
            bindInteger(s, 2, category);
            bindText(s, 3, post);
            bindText(s, 4, "暂无");
            bindInteger(s, 5, postOrder);
            stepRow(s);
            s = db.statement("SELECT id FROM gangwei WHERE bmid = ? AND gwname = ? ORDER BY id LIMIT 1");
            bindInteger(s, 1, departmentId);
            bindText(s, 2, post);
            postId = db.integer(s);
        }
        // An employee matches on department, post and name; the first id found decides between
        // update and insert.
        s = db.statement("SELECT id FROM yuangong WHERE bmid = ? AND gwid = ? AND empname = ? ORDER BY id LIMIT 1");
        bindInteger(s, 1, departmentId);
        bindInteger(s, 2, postId);
        bindText(s, 3, name);
        // The update rewrites the matched keys unchanged and sets the remark from the sheet.
        if (const std::int64_t employeeId = db.integer(s)) {
            s = db.statement("UPDATE yuangong SET bmid = ?, gwid = ?, empname = ?, beizhu = ? WHERE id = ?");
            bindInteger(s, 1, departmentId);
            bindInteger(s, 2, postId);
            bindText(s, 3, name);
            bindText(s, 4, remark);
            bindInteger(s, 5, employeeId);
        } else {
            // The password is the account number as text, which is what the login check further
            // down passes for both fields.
            const std::string password = std::to_string(account);
            s = db.statement("INSERT INTO yuangong (bmid, gwid, empname, userid, userpwd, beizhu, px)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?)");
            bindInteger(s, 1, departmentId);
            bindInteger(s, 2, postId);
            bindText(s, 3, name);
            bindInteger(s, 4, account);
            bindText(s, 5, password);
            bindText(s, 6, remark);
            bindInteger(s, 7, employeeOrder);
        }
        // Steps whichever statement the branch above prepared.
        stepRow(s);
        // Releasing the savepoint folds the row's changes into the outer transaction, and the
        // COMMIT below makes them durable.
        db.run("RELEASE SAVEPOINT import_row");
    }
    db.run("COMMIT");
}

int importSheet(const std::string& sheet)
{
    // The import gets no progress object and no grid, only the sheet path and "2"; a result of 1
    // means success.
    return library("emp").fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_emp_gw_Excel")(
        nullptr, nullptr, sheet.c_str(), "2");
}

// Inner joins drop any employee whose department or post row is missing; ordering is by
// department, post, order, then id.
const char* const kStaffList =
    "SELECT a.id, a.empname, a.userid, a.userpwd, a.beizhu, b.bmname, c.gwname, a.bmid, a.gwid"
    " FROM yuangong a INNER JOIN bumen b ON a.bmid = b.id INNER JOIN gangwei c ON a.gwid = c.id"
    " WHERE 1 = 1 ORDER BY a.bmid, a.gwid, a.px, a.id";

Strings rawStaffList(RawDatabase& db)
{
    Strings out;
    sqlite3_stmt* s = db.statement(kStaffList);
    // Output per employee, nine fields: id, account, department, post, name, remark, password,
    // department id, post id. A NULL column becomes an empty string.
    const int order[] = {0, 2, 5, 6, 1, 4, 3, 7, 8}; // the list's field order
    while (stepRow(s))
        for (int column : order) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            out.emplace_back(text ? text : "");
        }
    return out;
}

// The staff grid as the list window hands it to the export: headings, then
// account, department, post, name, remark, password and id.
struct Grid {
    std::vector<Strings> rows;
    // The callbacks get the Grid itself as ctx: row count, column count taken from row 0, and the
    // cell at (col, row). Row 0 must therefore exist, and staffGrid always pushes the heading row.
    RwGrid ref{this, [](void* ctx) { return static_cast<int>(static_cast<Grid*>(ctx)->rows.size()); },
               [](void* ctx) { return static_cast<int>(static_cast<Grid*>(ctx)->rows[0].size()); },
               [](void* ctx, int col, int row) -> const char* {
                   return static_cast<Grid*>(ctx)->rows[size_t(row)][size_t(col)].c_str();
               }};
};

Grid staffGrid(const Strings& list)
{
    Grid grid;
    // The heading row has seven columns; the last two headings are empty.
    grid.rows.push_back({"\r登陆账号", "\r部门", "\r岗位", "\r员工", "\r备注", "", ""});
    // Reads nine fields per employee and ignores any incomplete group at the end; the two trailing
    // ids are dropped, and the id moves to the last column.
    for (size_t i = 0; i + 9 <= list.size(); i += 9)
        grid.rows.push_back({list[i + 1], list[i + 2], list[i + 3], list[i + 4], list[i + 5], list[i + 6], list[i]});
    return grid;
}

} // namespace

void runStaffWorkloads(const Options& options, Report& report)
{
    Scratch scratch;
    const int staff = options.staff;
    // Both sheets share the organisation sized for the base staff count, so the doubled sheet puts
    // twice as many employees on the same posts.
    const Organisation org = organisationFor(staff);
    const std::string sheet = scratch.file("staff.xls"), doubleSheet = scratch.file("staff2.xls");
    writeStaffSheet(sheet, org, staff);
    writeStaffSheet(doubleSheet, org, 2 * staff);

    // Each import and its floor start from the same organisation; the
    // better of two runs counts.  The library's import of the last run is
    // kept for the workloads that follow.
    std::string database; // the last import's, kept
    // Each of the two runs gets fresh databases on both sides. For the "one" calls, database ends
    // as the second run's library database, and the "two" calls leave it alone.
    auto importTimes = [&](const std::string& file, const std::string& name) {
        // Starting at 1e300 lets the first run's time always win the min.
        double time = 1e300, floor = 1e300;
        for (int run = 1; run <= 2; ++run) {
            const std::string suffix = "-" + std::to_string(run);
            const std::string ours = scratch.database(name + std::to_string(run));
            const std::string raw = scratch.file(name + suffix + "-raw.db");
            if (name == "one")
                database = ours;
            // useDatabase decides where addPosts writes, so each side gets the posts first, and
            // the library is left on its own database for importSheet.
            useDatabase(raw);
            addPosts(org);
            useDatabase(ours);
            addPosts(org);
            {
                // Opened (and keyed) before the clock starts, as the
                // library's connection is.
                RawDatabase rawDatabase(raw);
                // The inner block closes the raw connection before the library's import is timed.
                floor = std::min(floor, seconds([&] { rawImport(rawDatabase, file); }));
            }
            int answer = 0;
            time = std::min(time, seconds([&] { answer = importSheet(file); }));
            if (answer != 1)
                throw std::runtime_error("the staff import failed");
        }
        return std::pair{time, floor};
    };
    const auto [importOne, importOneFloor] = importTimes(sheet, "one");
    const auto [importTwo, importTwoFloor] = importTimes(doubleSheet, "two");
    // The doubled import must stay within 2.2 times the single one. For example, a 1.0 s import of
    // 10000 rows allows 2.2 s for 20000.
    report.add({"import " + withThousands(staff) + " staff rows (.xls)", importOne, importOneFloor,
                "<= 3x the floor", importOne <= 3 * importOneFloor});
    report.add({"import " + withThousands(2L * staff) + " staff rows (.xls)", importTwo, importTwoFloor,
                "<= 2.2x the " + withThousands(staff) + " import", importTwo <= 2.2 * importOne});
    // Adds a COPY-floor line for each size, with staffRows generating the same number of rows.
    for (const auto& [rows, time] : {std::pair{long(staff), importOne}, std::pair{2L * staff, importTwo}})
        addCopyLine(report, "import " + withThousands(rows) + " staff rows (.xls)", time, {staffRows(rows)});
    if (onServer()) {
        // Linear on the server too: against its own import of half the rows.
        Result linear{"import " + withThousands(2L * staff) + " staff rows (.xls) vs " + withThousands(staff),
                      importTwo, importOne, "<= 2.2x the " + withThousands(staff) + " import",
                      importTwo <= 2.2 * importOne};
        // On a server the floor of this line is the library's own single-size import, not a raw
        // run.
        linear.ownFloor = true;
        report.add(std::move(linear));
    }

    // The staff list of the first organisation.
    useDatabase(database);
    auto& emp = library("emp");
    auto* list = emp.fn<RwList*(const char*, const char*, const char*)>("GetregBydata");
    Strings staffList;
    // staffList keeps the last of the five runs' output, which the raw read and the grid below
    // use.
    const double listTime = bestOf(5, [&] { staffList = emp.take(list("", "", "2")); });
    double listFloor = 0;
    if (!onServer()) {
        RawDatabase raw(database);
        Strings direct;
        listFloor = bestOf(5, [&] { direct = rawStaffList(raw); });
        // The floor counts only if the raw query returns exactly the library's list, field for
        // field.
        if (direct != staffList)
            throw std::runtime_error("the staff list differs from the direct read");
    }
    report.add({"staff list, " + withThousands(staff) + " employees", listTime, listFloor, "<= 3x the floor",
                listTime <= 3 * listFloor});

    // Exports of the list's grid.
    Grid grid = staffGrid(staffList);
    auto* exportGrid = emp.fn<int(const RwGrid*, const char*, const char*)>("dc_excel");
    // Both formats are timed, but only .xls has a limit; an .xlsx export always passes.
    for (const char* extension : {"xls", "xlsx"}) {
        const std::string target = scratch.file(std::string("export.") + extension);
        int answer = 0;
        const double time = bestOf(3, [&] { answer = exportGrid(&grid.ref, target.c_str(), "2"); });
        if (answer != 1)
            throw std::runtime_error("the export failed");
        const bool xls = std::string(extension) == "xls";
        report.add({"export " + withThousands(staff) + " rows to ." + extension, time, std::nullopt,
                    xls ? "<= 0.5 s" : "", !xls || time <= 0.5});
    }

    // Logins: the check, then the user's record, for a thousand accounts.
    auto* check = emp.fn<int(const char*, const char*)>("I_Check_Login");
    auto* record = emp.fn<RwList*(const char*)>("Get_user_logid");
    // Accounts 8001 upward exist because the import numbers new accounts from 8001 with the
    // password equal to the account; the count is capped at 1000, or at the staff count if that is
    // smaller.
    const int logins = std::min(1000, staff);
    const double loginTime = bestOf(3, [&] {
        for (int i = 0; i < logins; ++i) {
            const std::string account = std::to_string(8001 + i);
            if (check(account.c_str(), account.c_str()) != 1)
                throw std::runtime_error("a login failed");
            // The record is fetched and released unread, so only the call itself is timed.
            emp.release(record(account.c_str()));
        }
    });
    double loginFloor = 0;
    if (!onServer()) {
        RawDatabase raw(database);
        loginFloor = bestOf(3, [&] {
            for (int i = 0; i < logins; ++i) {
                const std::string account = std::to_string(8001 + i);
                // The floor mirrors the check: userid is bound as an integer and the password as
                // text, and a missing row stops the benchmark.
                auto* s = raw.statement("SELECT id FROM yuangong WHERE userid = ? AND userpwd = ? LIMIT 1");
                bindInteger(s, 1, 8001 + i);
                bindText(s, 2, account);
                if (!stepRow(s))
                    throw std::runtime_error("a direct login failed");
                s = raw.statement("SELECT id, empname,"
                                  " (SELECT gwname FROM gangwei WHERE gangwei.id = yuangong.gwid) AS gwname,"
                                  " (SELECT bmname FROM bumen WHERE bumen.id = yuangong.bmid) AS bmname"
                                  " FROM yuangong WHERE userid = ? LIMIT 1");
                bindInteger(s, 1, 8001 + i);
                stepRow(s);
                // Builds the same four columns plus the account as the library's record, so the
                // floor pays for the copy too; the row is then discarded.
                Strings row;
                for (int c = 0; c < 4; ++c) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    row.emplace_back(text ? text : "");
                }
                row.push_back(account);
            }
        });
    }
    // The login line is reported with no rule and always passes.
    report.add({"login (check and record) x" + withThousands(logins), loginTime, loginFloor, "", true});

    // The demo seeding tool's organisation at the same size, into a
    // database made (and keyed) before the clock starts, as every
    // workload's is.  (Its demo evaluations are judges' saves, one
    // transaction each, timed with the scores.)  On a server its floor
    // copies every row the tool wrote.
    const std::string seedDatabase = scratch.database("seed");
    useDatabase(seedDatabase);
    // Lists the still-empty seed database once, untimed, and discards the result.
    emp.take(list("", "", "2"));
    // The seed size is departments × postsEach × 20 staff, e.g. 25 × 20 × 20 = 10000.
    const std::string seedArguments =
        "-d " + std::to_string(org.departments) + " -p " + std::to_string(org.postsEach) + " -s 20 -o 0";
    const double seedTime = seconds([&] { runBeside("rankwise-seed", seedArguments, seedDatabase); });
    // On a server the floor is a COPY of every row the tool left in the listed tables.
    if (onServer())
        addCopyLine(report, "seed " + withThousands(org.departments * org.postsEach * 20L) + " staff", seedTime,
                    rowsIn(seedDatabase, {"bumen", "leibie", "gangwei", "yuangong", "wd", "ys", "gw_srl_data", "tpl",
                                          "tpl_ys", "tpl_item", "prj", "prj_obj", "prj_judge", "sco"}));
    report.add({"seed " + withThousands(org.departments * org.postsEach * 20L) + " staff", seedTime, std::nullopt,
                "<= 3 s", seedTime <= 3});

    // The client's memory with the whole staff list shown.
    const double megabytes = std::atof(runBeside("rankwise-bench-client", "", database).c_str());
    report.add({"client memory, " + withThousands(staff) + "-row list", megabytes, std::nullopt, "<= 200 MB",
                megabytes <= 200, "MB"});
}

} // namespace rwbench
