/*
 * Measures the project library against the raw engine's floor in three ways: saving a project of
 * many objects with ten judges each, listing many projects, and the staff picker's tree.
 * runProjectWorkloads builds the same organisation and template, first in the raw file and then in
 * the library's database through useDatabase. It then times three saves on each side, keeping the
 * fastest. assignments builds the "object=name|id|weight,..." entries that both I_save_prj and
 * rawSave consume, and rawSave replays the save's statements one by one. The list answers are
 * checked against the same rows read directly.
 */
#include "prj_workloads.h"

#include "copy_floor.h"
#include "raw_engine.h"
#include "sheet/workbook.h"

#include <cstdio>
#include <stdexcept>

namespace rwbench {

namespace {

using Strings = std::vector<std::string>;

// Counts of posts, judges per post, projects to list and employees; a quick run uses 20, 10, 3 and
// 200.
struct Sizes {
    int objects, judges, projects, staff;
};

// Posts of ten departments, and the staff of a sheet on them.
void buildOrganisation(const Sizes& sizes, const std::string& sheet)
{
    // Post p goes to department p % 10, and employee i is put on post i % objects. For example,
    // with 20 posts, employee 23 goes on post 3 in department 3. Staff rows start at row 2, under
    // a heading in row 0, and any answer other than 1 throws.
    auto& emp = library("emp");
    auto* addPost = emp.fn<int(const char*, const char*, const char*, const char*, const char*, const char*)>("I_add_gw");
    for (int p = 0; p < sizes.objects; ++p)
        if (addPost(("部门" + std::to_string(p % 10)).c_str(), ("岗位" + std::to_string(p)).c_str(), "类", "职责", "",
                    "add") != 1)
            throw std::runtime_error("cannot add the posts");
    rw::sheet::Workbook book;
    book.setText(0, 0, "人员设置");
    for (int i = 0; i < sizes.staff; ++i) {
        const int p = i % sizes.objects;
        book.setText(i + 2, 0, "部门" + std::to_string(p % 10));
        book.setText(i + 2, 1, "岗位" + std::to_string(p));
        book.setText(i + 2, 2, "员工" + std::to_string(i));
    }
    if (!rw::sheet::saveXls(book, sheet))
        throw std::runtime_error("cannot write the staff sheet");
    if (emp.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_emp_gw_Excel")(
            nullptr, nullptr, sheet.c_str(), "2") != 1)
        throw std::runtime_error("cannot import the staff");
}

std::string makeTemplate()
{
    // Adapts a table of strings to RwGrid's callbacks: a row count, a fixed eight columns, and a
    // cell looked up by column then row. Row 0 is blank and row 1 holds one element with one
    // level. The ref captures this, so the Grid is built in place and passed only by address.
    struct Grid {
        std::vector<Strings> rows{{"", "", "", "", "", "", "", ""}, {"", "维", "要素", "1000", "1", "定义", "1", ""}};
        RwGrid ref{this, [](void* ctx) { return static_cast<int>(static_cast<Grid*>(ctx)->rows.size()); },
                   [](void*) { return 8; },
                   [](void* ctx, int col, int row) -> const char* {
                       return static_cast<Grid*>(ctx)->rows[size_t(row)][size_t(col)].c_str();
                   }};
    } grid;
    auto& tpl = library("tpl");
    if (tpl.fn<int(const char*, const char*, const char*, const RwGrid*)>("I_add_tpl")("模板", "", "1", &grid.ref) != 1)
        throw std::runtime_error("cannot add the template");
    // The template list is taken into owned strings, and its second string is returned and used as
    // the template id; at() throws if the list is shorter.
    const Strings pairs = tpl.take(tpl.fn<RwList*(const char*, const char*)>("Get_tpl_Bydata")("", "1"));
    return pairs.at(1);
}

// Object i judged by ten employees of weight 10 each.
Strings assignments(const Sizes& sizes, const Strings& posts, const Strings& staff)
{
    // Object o takes employees o*judges to o*judges+judges-1, counted modulo the staff size. posts
    // and staff are flat id,name pairs, so e is an id and e+1 its name. For example, with 10
    // judges and 200 staff, object 25 takes employees 50 to 59 (250 to 259 mod 200), each of
    // weight 100/10 = 10.
    Strings out;
    for (int o = 0; o < sizes.objects; ++o) {
        std::string entry = posts[size_t(o) * 2] + "=";
        for (int j = 0; j < sizes.judges; ++j) {
            const size_t e = size_t((o * sizes.judges + j) % sizes.staff) * 2;
            entry += (j ? "," : "") + staff[e + 1] + "|" + staff[e] + "|" + std::to_string(100 / sizes.judges);
        }
        out.push_back(entry);
    }
    return out;
}

// A project's save, statement for statement (a new project).
void rawSave(RawDatabase& db, const std::string& name, std::int64_t templateId, const Strings& entries,
             const Sizes& sizes)
{
    // Steps a check at most once and ignores the answer; only the statement's cost is reproduced.
    auto existsStatement = [&](const char* sql, std::int64_t id, std::int64_t kind = -1) {
        sqlite3_stmt* s = db.statement(sql);
        bindInteger(s, 1, id);
        if (kind >= 0)
            bindInteger(s, 2, kind);
        return stepRow(s);
    };
    // BEGIN IMMEDIATE takes the write lock at once, so the checks and writes form one transaction
    // that ends with the COMMIT below.
    db.run("BEGIN IMMEDIATE");
    existsStatement("SELECT id FROM tpl WHERE id = ? AND bs = ?", templateId, 1);
    std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> parsed;
    for (const std::string& entry : entries) {
        // The object id is the text before '='. A judge id is the text after the first '|' in its
        // comma-separated piece, read by stoll up to the next non-digit, so "name|42|10" gives 42
        // and the weight is not kept.
        const std::int64_t object = std::stoll(entry.substr(0, entry.find('=')));
        std::vector<std::int64_t> judges;
        size_t at = entry.find('=') + 1;
        while (at < entry.size()) {
            const size_t end = std::min(entry.find(',', at), entry.size());
            const std::string judge = entry.substr(at, end - at);
            judges.push_back(std::stoll(judge.substr(judge.find('|') + 1)));
            at = end + 1;
        }
        existsStatement("SELECT id FROM gangwei WHERE id = ?", object);
        for (const std::int64_t judge : judges)
            existsStatement("SELECT id FROM yuangong WHERE id = ?", judge);
        parsed.emplace_back(object, std::move(judges));
    }
    // Looks for another project of the same name. The id 0 is the one excluded, since this project
    // is new.
    sqlite3_stmt* s = db.statement("SELECT id FROM prj WHERE bs = ? AND prjname = ? AND id <> ?");
    bindInteger(s, 1, 1);
    bindText(s, 2, name);
    bindInteger(s, 3, 0);
    stepRow(s);
    s = db.statement("INSERT INTO prj (bs, prjname, tplid) VALUES (?, ?, ?)");
    bindInteger(s, 1, 1);
    bindText(s, 2, name);
    bindInteger(s, 3, templateId);
    stepRow(s);
    // The new project's id is read back by its name.
    s = db.statement("SELECT id FROM prj WHERE bs = ? AND prjname = ?");
    bindInteger(s, 1, 1);
    bindText(s, 2, name);
    const std::int64_t project = db.integer(s);
    // For a new project these deletes match no rows; they still run, so the statement count
    // follows the save being copied.
    for (const char* sql : {"DELETE FROM prj_judge WHERE prjid = ?", "DELETE FROM prj_obj WHERE prjid = ?"}) {
        s = db.statement(sql);
        bindInteger(s, 1, project);
        stepRow(s);
    }
    // Objects, and the judges within each object, are numbered from 1 in entry order. These px
    // values are what the list queries sort by.
    std::int64_t objectOrder = 0;
    for (const auto& [object, judges] : parsed) {
        s = db.statement("INSERT INTO prj_obj (prjid, objid, px) VALUES (?, ?, ?)");
        bindInteger(s, 1, project);
        bindInteger(s, 2, object);
        bindInteger(s, 3, ++objectOrder);
        stepRow(s);
        std::int64_t judgeOrder = 0;
        for (const std::int64_t judge : judges) {
            s = db.statement("INSERT INTO prj_judge (prjid, objid, empid, qz, px) VALUES (?, ?, ?, ?, ?)");
            bindInteger(s, 1, project);
            bindInteger(s, 2, object);
            bindInteger(s, 3, judge);
            // The weight is integer division, e.g. 10 for 10 judges.
            bindInteger(s, 4, 100 / sizes.judges);
            bindInteger(s, 5, ++judgeOrder);
            stepRow(s);
        }
    }
    // Drops the scores of any judge who is no longer on that object in this project.
    s = db.statement("DELETE FROM sco WHERE prjid = ? AND NOT EXISTS (SELECT 1 FROM prj_judge j"
                     " WHERE j.prjid = sco.prjid AND j.objid = sco.objid AND j.empid = sco.empid)");
    bindInteger(s, 1, project);
    stepRow(s);
    db.run("COMMIT");
}

// Binds 1 to the first parameter, the bs value every list query filters on, and returns all rows
// flattened.
Strings rawRows(RawDatabase& db, const char* sql, int columns)
{
    sqlite3_stmt* s = db.statement(sql);
    bindInteger(s, 1, 1);
    return readRows(s, columns);
}

// The three queries are expected to give the library's object, judge and scorer lists in the same
// columns and order, since any difference throws below.
const char* const kObjects = "SELECT o.prjid, n.gwname AS objname, o.objid FROM prj p INNER JOIN prj_obj o ON o.prjid = p.id"
                             " INNER JOIN gangwei n ON n.id = o.objid WHERE p.bs = ? ORDER BY p.id, o.px";
const char* const kJudges = "SELECT j.prjid, e.empname, j.empid, j.qz, j.objid FROM prj p"
                            " INNER JOIN prj_obj o ON o.prjid = p.id"
                            " INNER JOIN prj_judge j ON j.prjid = p.id AND j.objid = o.objid"
                            " INNER JOIN yuangong e ON e.id = j.empid WHERE p.bs = ? ORDER BY p.id, o.px, j.px";
const char* const kScorers = "SELECT j.prjid, e.empname, j.empid, MIN(o.px * 100000 + j.px) AS firstat FROM prj p"
                             " INNER JOIN prj_obj o ON o.prjid = p.id"
                             " INNER JOIN prj_judge j ON j.prjid = p.id AND j.objid = o.objid"
                             " INNER JOIN yuangong e ON e.id = j.empid WHERE p.bs = ?"
                             " GROUP BY j.prjid, e.empname, j.empid ORDER BY j.prjid, firstat";


} // namespace

void runProjectWorkloads(const Options& options, Report& report)
{
    Scratch scratch;
    // A full run uses 500 posts, 10 judges each, 200 projects and the staff count from options.
    const Sizes sizes = options.quick ? Sizes{20, 10, 3, 200} : Sizes{500, 10, 200, options.staff};
    const std::string database = scratch.database("prj"), raw = scratch.file("prj-raw.db");
    std::string templateId;
    Strings posts, staff;
    // Both files get the same organisation and template, built in the same order. The library is
    // left on its own database, and the ids read from it below are also used on the raw file.
    for (const std::string& file : {raw, database}) {
        useDatabase(file);
        buildOrganisation(sizes, scratch.file("staff.xls"));
        templateId = makeTemplate();
    }
    auto& emp = library("emp");
    posts = emp.take(emp.fn<RwList*()>("Get_all_gw_data")());
    staff = emp.take(emp.fn<RwList*()>("Get_all_emp_data")());
    // Get_all_* answer triples; keep id and name pairs.
    auto pairsOf = [](const Strings& triples) {
        Strings out;
        for (size_t i = 0; i + 2 < triples.size(); i += 3) {
            out.push_back(triples[i]);
            out.push_back(triples[i + 1]);
        }
        return out;
    };
    posts = pairsOf(posts);
    staff = pairsOf(staff);
    const Strings entries = assignments(sizes, posts, staff);

    auto& prj = library("prj");
    auto* save = prj.fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_prj");
    std::vector<char*> items;
    for (const std::string& e : entries)
        items.push_back(const_cast<char*>(e.c_str()));
    // The list points into the strings of entries, so entries must outlive every save that uses
    // it.
    const RwList list{static_cast<int>(items.size()), items.data()};
    // Each side keeps its fastest of three runs; 1e300 starts the minimum.
    double time = 1e300, floor = 1e300;
    {
        RawDatabase rawDatabase(raw);
        // Runs 1 to 3 save fresh names on both files, so the later saves start at project 4.
        for (int run = 1; run <= 3; ++run) {
            const std::string name = "项目" + std::to_string(run);
            floor = std::min(floor, seconds([&] { rawSave(rawDatabase, name, std::stoll(templateId), entries, sizes); }));
            int answer = 0;
            time = std::min(time, seconds([&] { answer = save(name.c_str(), templateId.c_str(), "", "1", &list); }));
            if (answer != 1)
                throw std::runtime_error("the project save failed");
        }
    }
    const std::string shape = std::to_string(sizes.objects) + " objects x " + std::to_string(sizes.judges) + " judges";
    report.add({"save a project of " + shape, time, floor, "<= 3x the floor", time <= 3 * floor});
    {
        const long objects = sizes.objects, judges = sizes.judges;
        // Describes the rows the save writes, table by table, each with its columns, its row count
        // and a value for row r and column c. There is one prj row, one prj_obj row per object,
        // and objects*judges prj_judge rows, where row r is object r/judges+1 in order r%judges+1.
        // For example, with 10 judges, row 23 gives object 3, employee 24 and order 4.
        addCopyLine(report, "save a project of " + shape, time,
                    {{"prj", {"bs", "prjname", "tplid"}, 1,
                      [](long, size_t c) { return c == 1 ? std::string("项目") : std::string("1"); }},
                     {"prj_obj", {"prjid", "objid", "px"}, objects,
                      [](long r, size_t c) { return c ? std::to_string(r + 1) : std::string("1"); }},
                     {"prj_judge", {"prjid", "objid", "empid", "qz", "px"}, objects * judges,
                      [judges](long r, size_t c) {
                          const std::string values[] = {"1", std::to_string(r / judges + 1), std::to_string(r + 1),
                                                        std::to_string(100 / judges), std::to_string(r % judges + 1)};
                          return values[c];
                      }}});
    }

    // Fills the library's database up to sizes.projects projects for the list timing; the raw file
    // keeps only its three.
    for (int p = 4; p <= sizes.projects; ++p)
        if (save(("项目" + std::to_string(p)).c_str(), templateId.c_str(), "", "1", &list) != 1)
            throw std::runtime_error("the project save failed");
    auto* objects = prj.fn<RwList*(const char*)>("Get_prj_gw_Bydata");
    auto* judges = prj.fn<RwList*(const char*)>("Get_prj_emp_Bydata");
    auto* scorers = prj.fn<RwList*(const char*)>("Get_bcf_emp_Bydata");
    auto* projects = prj.fn<RwList*(const char*, const char*)>("Get_prj_Bydata");
    Strings o, j, s, p;
    // One timing covers all four list calls, each taken into owned strings.
    const double listTime = seconds([&] {
        p = prj.take(projects("", "1"));
        o = prj.take(objects("1"));
        j = prj.take(judges("1"));
        s = prj.take(scorers("1"));
    });
    double listFloor = 0;
    // The direct read opens the library's database as a file, so it runs only off a server; on a
    // server the floor stays 0.
    if (!onServer()) {
        RawDatabase rawDatabase(database);
        Strings ro, rj, rs;
        listFloor = seconds([&] {
            rawRows(rawDatabase, "SELECT id, prjname, tplid FROM prj WHERE bs = ? ORDER BY id", 3);
            ro = rawRows(rawDatabase, kObjects, 3);
            rj = rawRows(rawDatabase, kJudges, 5);
            rs = rawRows(rawDatabase, kScorers, 3);
        });
        // Besides matching the direct read, the judge list must hold five strings per judge of
        // every object of every project. A full run gives 200*500*10*5 = 5,000,000 strings.
        if (ro != o || rj != j || rs != s || j.size() != size_t(sizes.projects) * sizes.objects * sizes.judges * 5)
            throw std::runtime_error("the project lists differ from the direct read");
    }
    report.add({"project list, " + std::to_string(sizes.projects) + " projects of " + shape, listTime, listFloor,
                "<= 3x the floor", listTime <= 3 * listFloor});

    useDatabase(database);
    // The client runs as a process of its own against the library's database. atof reads its
    // printed seconds and gives 0 for text it cannot read.
    const double treeTime = std::atof(runBeside("rankwise-bench-client", "tree", database).c_str());
    report.add({"staff picker tree, " + withThousands(sizes.staff) + " employees", treeTime, std::nullopt, "<= 1 s",
                treeTime <= 1});
}

} // namespace rwbench
