/*
 * Measures the template library's save and list calls against hand-written SQLite statements run
 * on a separate database file. One grid of elements by five levels is built once: rawSave replays
 * a new template's statements through RawDatabase as the floor, and I_add_tpl reads the same grid
 * through its RwGrid callbacks. Each of three runs times both under a fresh name and keeps the
 * fastest. More templates are then saved, and the list call is timed and checked row for row
 * against rawItems, a direct join.
 */
#include "tpl_workloads.h"

#include "copy_floor.h"
#include "raw_engine.h"

#include <stdexcept>

namespace rwbench {

namespace {

using Strings = std::vector<std::string>;

// The editor's grid of a job-evaluation template: elements of five levels
// whose weights total 1000.
struct TemplateGrid {
    // Row 0 is the header and each later row is one level of one element, always 8 cells, so an
    // element owns five consecutive rows.
    std::vector<Strings> rows;
    // The callbacks take this grid as their context: the row count includes the header, the column
    // count is fixed at 8, and a cell is a pointer into the row's string, valid while rows is
    // unchanged.
    RwGrid ref{this, [](void* ctx) { return static_cast<int>(static_cast<TemplateGrid*>(ctx)->rows.size()); },
               [](void*) { return 8; },
               [](void* ctx, int col, int row) -> const char* {
                   // There is no range check, so callers must keep row below rows.size() and col
                   // below 8.
                   return static_cast<TemplateGrid*>(ctx)->rows[size_t(row)][size_t(col)].c_str();
               }};
};

// Builds the header plus elements × 5 rows.
TemplateGrid templateGrid(int elements)
{
    TemplateGrid grid;
    grid.rows.push_back({"", "评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值", ""});
    // Worked weights: for 7 elements, 1000 / 7 is 142 and 1000 % 7 is 6, so elements 0 to 5 get
    // 143 and element 6 gets 142, which gives 6 × 143 + 142 = 1000.
    for (int e = 0; e < elements; ++e) {
        // 1000 shared out; the first elements take what does not divide.
        const int weight = 1000 / elements + (e < 1000 % elements ? 1 : 0);
        // Ten elements share one dimension name (e / 10 + 1), and a level's point value is level ×
        // 10.
        for (int level = 1; level <= 5; ++level)
            grid.rows.push_back({"", "维度" + std::to_string(e / 10 + 1), "要素" + std::to_string(e + 1),
                                 std::to_string(weight), std::to_string(level),
                                 "第" + std::to_string(level) + "级的定义说明，可以很长。", std::to_string(level * 10),
                                 ""});
    }
    return grid;
}

// A new template's save, statement for statement.
void rawSave(RawDatabase& db, const std::string& name, const TemplateGrid& grid)
{
    // BEGIN IMMEDIATE takes the write lock up front, so the whole save is one transaction that
    // ends at COMMIT below.
    db.run("BEGIN IMMEDIATE");
    // The name lookup a new template makes, with id 0 standing for no template to exclude.
    sqlite3_stmt* s = db.statement("SELECT id FROM tpl WHERE bs = ? AND tplname = ? AND id <> ?");
    bindInteger(s, 1, 1);
    bindText(s, 2, name);
    bindInteger(s, 3, 0);
    stepRow(s);
    s = db.statement("INSERT INTO tpl (bs, tplname) VALUES (?, ?)");
    bindInteger(s, 1, 1);
    bindText(s, 2, name);
    stepRow(s);
    // The new id is read back by name rather than taken from the insert.
    s = db.statement("SELECT id FROM tpl WHERE bs = ? AND tplname = ?");
    bindInteger(s, 1, 1);
    bindText(s, 2, name);
    const std::int64_t id = db.integer(s);
    std::string lastElement;
    std::int64_t element = 0, order = 0, elementOrder = 0;
    // Starts at 1 to skip the header row.
    for (size_t r = 1; r < grid.rows.size(); ++r) {
        const Strings& row = grid.rows[r];
        // A new tpl_ys row is written whenever the element name changes, which relies on an
        // element's rows being adjacent, as templateGrid makes them.
        if (row[2] != lastElement) {
            lastElement = row[2];
            s = db.statement("INSERT INTO tpl_ys (tplid, px, wdname, ysname, qz, gs) VALUES (?, ?, ?, ?, ?, ?)");
            bindInteger(s, 1, id);
            // elementOrder numbers elements from 1, while order numbers items across the whole
            // template, not within each element.
            bindInteger(s, 2, ++elementOrder);
            bindText(s, 3, row[1]);
            bindText(s, 4, row[2]);
            bindInteger(s, 5, std::stoll(row[3]));
            bindText(s, 6, "");
            stepRow(s);
            s = db.statement("SELECT id FROM tpl_ys WHERE tplid = ? AND wdname = ? AND ysname = ?");
            bindInteger(s, 1, id);
            bindText(s, 2, row[1]);
            bindText(s, 3, row[2]);
            element = db.integer(s);
        }
        s = db.statement("INSERT INTO tpl_item (tplid, ysid, px, jb, dy, dz, kpiid) VALUES (?, ?, ?, ?, ?, ?, ?)");
        bindInteger(s, 1, id);
        bindInteger(s, 2, element);
        bindInteger(s, 3, ++order);
        bindInteger(s, 4, std::stoll(row[4]));
        bindText(s, 5, row[5]);
        bindInteger(s, 6, std::stoll(row[6]));
        // The item carries no kpiid.
        sqlite3_bind_null(s, 7);
        stepRow(s);
    }
    db.run("COMMIT");
}

// Flattens each joined row into 10 strings, with NULL read as "", in the column order the
// library's list uses, so the two lists compare as equal vectors.
Strings rawItems(RawDatabase& db)
{
    Strings out;
    sqlite3_stmt* s =
        db.statement("SELECT t.tplname, e.wdname, t.id AS tplid, e.ysname, e.id AS ysid, e.qz, i.jb, i.dy, i.dz, e.gs"
                     " FROM tpl t INNER JOIN tpl_item i ON i.tplid = t.id INNER JOIN tpl_ys e ON i.ysid = e.id"
                     " WHERE t.bs = ? ORDER BY t.id, i.px, i.id");
    bindInteger(s, 1, 1);
    while (stepRow(s))
        for (int c = 0; c < 10; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            out.emplace_back(text ? text : "");
        }
    return out;
}

} // namespace

void runTemplateWorkloads(const Options& options, Report& report)
{
    Scratch scratch;
    // A quick run uses 10 elements and 5 templates instead of 100 and 200.
    const int elements = options.quick ? 10 : 100;
    const int templates = options.quick ? 5 : 200;
    auto& tpl = library("tpl");
    auto* save = tpl.fn<int(const char*, const char*, const char*, const RwGrid*)>("I_add_tpl");
    auto* items = tpl.fn<RwList*(const char*, const char*)>("Get_tpl_Bydata1");
    const TemplateGrid grid = templateGrid(elements);

    // ours is the library's database and raw is the floor's own file, so neither save ever sees
    // the other's rows.
    const std::string ours = scratch.database("tpl"), raw = scratch.file("tpl-raw.db");
    useDatabase(raw);
    tpl.take(items("", "1")); // creates the file with its tables
    useDatabase(ours);
    tpl.take(items("", "1"));
    // Both start huge so the first timed run always replaces them through std::min.
    double time = 1e300, floor = 1e300;
    {
        RawDatabase rawDatabase(raw);
        for (int run = 1; run <= 3; ++run) {
            // Names 模板1 to 模板3 are new in both databases, so no save meets an existing name.
            const std::string name = "模板" + std::to_string(run);
            floor = std::min(floor, seconds([&] { rawSave(rawDatabase, name, grid); }));
            int answer = 0;
            time = std::min(time, seconds([&] { answer = save(name.c_str(), "", "1", &grid.ref); }));
            // The library answers 1 for a saved template; any other answer stops the benchmark.
            if (answer != 1)
                throw std::runtime_error("the template save failed");
        }
    }
    report.add({"save a template of " + std::to_string(elements) + " elements x 5 levels", time, floor,
                "<= 3x the floor", time <= 3 * floor});
    // The copy line's three tables hold 1 tpl row, elements tpl_ys rows and elements × 5 tpl_item
    // rows.
    addCopyLine(report, "save a template of " + std::to_string(elements) + " elements x 5 levels", time,
                {{"tpl", {"bs", "tplname"}, 1, [](long, size_t c) { return c ? std::string("模板") : std::string("1"); }},
                 {"tpl_ys", {"tplid", "px", "wdname", "ysname", "qz", "gs"}, long(elements),
                  [](long r, size_t c) {
                      const std::string values[] = {"1", std::to_string(r + 1), "维度" + std::to_string(r / 10 + 1),
                                                    "要素" + std::to_string(r + 1), "10", ""};
                      return values[c];
                  }},
                 {"tpl_item", {"tplid", "ysid", "px", "jb", "dy", "dz"}, long(elements) * 5, [](long r, size_t c) {
                      const std::string values[] = {"1", std::to_string(r / 5 + 1), std::to_string(r + 1),
                                                    std::to_string(r % 5 + 1), "分级定义", std::to_string(r % 5 * 2)};
                      return values[c];
                  }}});

    // Starts at 4 because templates 1 to 3 were saved in the timed runs, which brings the total to
    // templates.
    for (int t = 4; t <= templates; ++t)
        if (save(("模板" + std::to_string(t)).c_str(), "", "1", &grid.ref) != 1)
            throw std::runtime_error("the template save failed");
    Strings listed;
    const double listTime = bestOf(3, [&] { listed = tpl.take(items("", "1")); });
    double listFloor = 0;
    // Off the server the same file is read directly, and it must match the library's list exactly;
    // on the server listFloor stays 0.
    if (!onServer()) {
        RawDatabase rawDatabase(ours);
        Strings direct;
        listFloor = bestOf(3, [&] { direct = rawItems(rawDatabase); });
        if (direct != listed)
            throw std::runtime_error("the template list differs from the direct read");
    }
    // Each item is 10 strings, e.g. 200 templates × 100 elements × 5 levels × 10 = 1,000,000
    // strings, or 2,500 in a quick run.
    if (listed.size() != size_t(templates) * elements * 5 * 10)
        throw std::runtime_error("the template list is incomplete");
    report.add({"template items, " + std::to_string(templates) + " templates", listTime, listFloor, "<= 3x the floor",
                listTime <= 3 * listFloor});
}

} // namespace rwbench
