/*
 * Measures the scoring library against the raw engine's floor: saving one object's choices, that
 * save's exchanges with a server, the scoring sheet's first page, and an import of judges' result
 * files. build sets up posts, a judge panel, a ten-element template and one project in each file,
 * the raw one first. It records the ids and each element's first level in a Setup. rawSave and
 * rawImport replay the library's checks and writes directly with those ids. writeResultFile
 * produces the sheets that both imports read.
 */
#include "sco_workloads.h"

#include "abi/list_arg.h"
#include "copy_floor.h"
#include "raw_engine.h"
#include "sheet/reader.h"
#include "sheet/workbook.h"

#include <cstdio>
#include <map>
#include <set>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace rwbench {

namespace {

using Strings = std::vector<std::string>;

// Ids are kept as the text the library answers with; the raw code converts them with stoll.
struct Setup {
    std::string project, templateId;
    Strings objects, judges;              // ids
    std::vector<std::pair<std::string, std::string>> levels; // per element: (element id, level id)
};

using rw::ListArg;

// Posts judged by a panel of employees, and a template of ten elements
// of two levels.
Setup build(int objects, int judges, int elements)
{
    Setup s;
    auto& emp = library("emp");
    auto* addPost = emp.fn<int(const char*, const char*, const char*, const char*, const char*, const char*)>("I_add_gw");
    auto* addEmployee = emp.fn<int(const char*, const char*, const char*, const char*, const char*, const char*,
                                   const char*)>("I_add_emp");
    // All posts share one department, and every judge is put on the first post.
    for (int p = 0; p < objects; ++p)
        addPost("部门", ("岗位" + std::to_string(p)).c_str(), "类", "职责说明", "", "add");
    for (int j = 0; j < judges; ++j)
        addEmployee("部门", "岗位0", ("评委" + std::to_string(j)).c_str(), "", "1", "", "add");
    const Strings posts = emp.take(emp.fn<RwList*()>("Get_all_gw_data")());
    const Strings staff = emp.take(emp.fn<RwList*()>("Get_all_emp_data")());
    // The Get_all_* lists are flat triples, and only the first of each, the id, is kept.
    for (size_t i = 0; i + 2 < posts.size(); i += 3)
        s.objects.push_back(posts[i]);
    for (size_t i = 0; i + 2 < staff.size(); i += 3)
        s.judges.push_back(staff[i]);

    struct Grid {
        std::vector<Strings> rows;
        RwGrid ref{this, [](void* ctx) { return static_cast<int>(static_cast<Grid*>(ctx)->rows.size()); },
                   [](void*) { return 8; },
                   [](void* ctx, int col, int row) -> const char* {
                       return static_cast<Grid*>(ctx)->rows[size_t(row)][size_t(col)].c_str();
                   }};
    } grid;
    // Row 0 is blank. Then come two rows per element, for levels 1 and 2 with points 5 and 10,
    // each with the weight 1000/elements, e.g. 100 for ten elements.
    grid.rows.push_back(Strings(8));
    for (int e = 0; e < elements; ++e)
        for (int l = 1; l <= 2; ++l)
            grid.rows.push_back({"", "维度", "要素" + std::to_string(e), std::to_string(1000 / elements),
                                 std::to_string(l), "定义", std::to_string(l * 5), ""});
    auto& tpl = library("tpl");
    if (tpl.fn<int(const char*, const char*, const char*, const RwGrid*)>("I_add_tpl")("模板", "", "1", &grid.ref) != 1)
        throw std::runtime_error("cannot add the template");
    s.templateId = tpl.take(tpl.fn<RwList*(const char*, const char*)>("Get_tpl_Bydata")("", "1")).at(1);

    Strings entries;
    for (const std::string& object : s.objects) {
        std::string entry = object + "=";
        for (size_t j = 0; j < s.judges.size(); ++j)
            entry += (j ? "," : "") + std::string("评委|") + s.judges[j] + "|" + std::to_string(100 / judges);
        entries.push_back(entry);
    }
    ListArg list(entries);
    auto& prj = library("prj");
    if (prj.fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_prj")(
            "项目", s.templateId.c_str(), "", "1", list.get()) != 1)
        throw std::runtime_error("cannot add the project");
    // The project id is the first string of the project list.
    s.project = prj.take(prj.fn<RwList*(const char*, const char*)>("Get_prj_Bydata")("", "1")).at(0);

    auto& sco = library("sco");
    const Strings levels = sco.take(sco.fn<RwList*(const char*, const char*)>("Get_pg_mx_Bydata")(s.templateId.c_str(), "1"));
    // Stepping 14 strings at a time takes every other level row, reading the element id at offset
    // 1 and the level id at offset 6. That gives each element's first level only while each
    // element has exactly two levels, in order.
    for (size_t i = 0; i + 6 < levels.size(); i += 14) // the first level of each element
        s.levels.emplace_back(levels[i + 1], levels[i + 6]);
    return s;
}

// A judge's result file in the scoring library's layout.
void writeResultFile(const std::string& path, const Setup& s, const std::string& judge)
{
    // Rows 0 to 2 hold titles and the 14 headings. From row 3 there is one row per object and
    // recorded level, with ids in columns 9 to 13, and every row claims level 1 worth 5 points.
    rw::sheet::Workbook book("评估结果");
    book.setText(0, 0, "岗位评估结果");
    book.setText(1, 0, "评估项目");
    const char* headings[] = {"序号", "被评估对象", "评估纬度", "评估要素", "级别", "分级定义说明", "点值",
                              "合计", "类别", "项目编号", "评估人编号", "对象编号", "要素编号", "级别编号"};
    for (int c = 0; c < 14; ++c)
        book.setText(2, c, headings[c]);
    int row = 3;
    for (size_t o = 0; o < s.objects.size(); ++o)
        for (const auto& [element, level] : s.levels) {
            const std::string cells[] = {std::to_string(o + 1), "岗位", "维度", "要素", "1", "定义", "5", "",
                                         "1", s.project, judge, s.objects[o], element, level};
            for (int c = 0; c < 14; ++c)
                book.setText(row, c, cells[c]);
            ++row;
        }
    if (!rw::sheet::saveXls(book, path))
        throw std::runtime_error("cannot write a result file");
}

// The import's checks and writes, statement for statement.
void rawImport(RawDatabase& db, const Strings& files, const Setup& s)
{
    // Maps each level id of the project's template to its element id. It is used to reject a level
    // filed under the wrong element and to fill ysid.
    std::map<std::int64_t, std::int64_t> elementOf;
    sqlite3_stmt* st = db.statement("SELECT i.id, i.ysid FROM tpl_item i INNER JOIN prj p ON p.tplid = i.tplid WHERE p.id = ?");
    bindInteger(st, 1, std::stoll(s.project));
    while (stepRow(st))
        elementOf[sqlite3_column_int64(st, 0)] = sqlite3_column_int64(st, 1);
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::int64_t>> levels;
    for (const std::string& file : files) {
        rw::sheet::Table table;
        if (!rw::sheet::readFirstSheet(file, table))
            throw std::runtime_error("cannot read a result file");
        std::int64_t judge = 0;
        std::set<std::int64_t> objects;
        // judge is set from each row, so a file's judge is the one on its last row; a file with no
        // data rows leaves it 0.
        for (size_t r = 3; r < table.rowCount(); ++r) {
            judge = std::stoll(table.cell(r, 10));
            const std::int64_t object = std::stoll(table.cell(r, 11)), level = std::stoll(table.cell(r, 13));
            // at() throws out_of_range for a level outside the template before the element is
            // compared.
            if (elementOf.at(level) != std::stoll(table.cell(r, 12)))
                throw std::runtime_error("a foreign level");
            objects.insert(object);
            // Levels are grouped by judge and object across all files, so a pair that appears in
            // two files collects both sets.
            levels[{judge, object}].push_back(level);
        }
        st = db.statement("SELECT id FROM prj_judge WHERE prjid = ? AND empid = ? LIMIT 1");
        bindInteger(st, 1, std::stoll(s.project));
        bindInteger(st, 2, judge);
        stepRow(st);
        // Each object in a file must be one this judge scores in a project with bs 1; otherwise
        // the import throws before any write.
        for (const std::int64_t object : objects) {
            st = db.statement("SELECT j.id FROM prj_judge j INNER JOIN prj p ON p.id = j.prjid"
                              " WHERE j.prjid = ? AND j.empid = ? AND j.objid = ? AND p.bs = ?");
            bindInteger(st, 1, std::stoll(s.project));
            bindInteger(st, 2, judge);
            bindInteger(st, 3, object);
            bindInteger(st, 4, 1);
            if (!stepRow(st))
                throw std::runtime_error("an object not the judge's");
        }
    }
    // All writes come after every file has been checked, in one transaction. Each judge and object
    // pair loses its old scores and gets the chosen levels.
    db.run("BEGIN IMMEDIATE");
    for (const auto& [key, chosen] : levels) {
        st = db.statement("DELETE FROM sco WHERE prjid = ? AND empid = ? AND objid = ?");
        bindInteger(st, 1, std::stoll(s.project));
        bindInteger(st, 2, key.first);
        bindInteger(st, 3, key.second);
        stepRow(st);
        for (const std::int64_t level : chosen) {
            st = db.statement("INSERT INTO sco (prjid, empid, objid, ysid, itemid) VALUES (?, ?, ?, ?, ?)");
            bindInteger(st, 1, std::stoll(s.project));
            bindInteger(st, 2, key.first);
            bindInteger(st, 3, key.second);
            bindInteger(st, 4, elementOf.at(level));
            bindInteger(st, 5, level);
            stepRow(st);
        }
    }
    db.run("COMMIT");
}

// One object's save, statement for statement.
void rawSave(RawDatabase& db, const Setup& s, const std::string& judge, const std::string& object)
{
    // The template's levels are reloaded inside each save's transaction, and the judge check's
    // answer is not used; only the statements' cost is copied.
    db.run("BEGIN IMMEDIATE");
    sqlite3_stmt* st = db.statement("SELECT j.id FROM prj_judge j INNER JOIN prj p ON p.id = j.prjid"
                                    " WHERE j.prjid = ? AND j.empid = ? AND j.objid = ? AND p.bs = ?");
    bindInteger(st, 1, std::stoll(s.project));
    bindInteger(st, 2, std::stoll(judge));
    bindInteger(st, 3, std::stoll(object));
    bindInteger(st, 4, 1);
    stepRow(st);
    std::map<std::int64_t, std::int64_t> elementOf;
    st = db.statement("SELECT i.id, i.ysid FROM tpl_item i INNER JOIN prj p ON p.tplid = i.tplid WHERE p.id = ?");
    bindInteger(st, 1, std::stoll(s.project));
    while (stepRow(st))
        elementOf[sqlite3_column_int64(st, 0)] = sqlite3_column_int64(st, 1);
    st = db.statement("DELETE FROM sco WHERE prjid = ? AND empid = ? AND objid = ?");
    bindInteger(st, 1, std::stoll(s.project));
    bindInteger(st, 2, std::stoll(judge));
    bindInteger(st, 3, std::stoll(object));
    stepRow(st);
    // Writes the same first-level choices for every object, one row per element.
    for (const auto& [element, level] : s.levels) {
        st = db.statement("INSERT INTO sco (prjid, empid, objid, ysid, itemid) VALUES (?, ?, ?, ?, ?)");
        bindInteger(st, 1, std::stoll(s.project));
        bindInteger(st, 2, std::stoll(judge));
        bindInteger(st, 3, std::stoll(object));
        bindInteger(st, 4, elementOf.at(std::stoll(level)));
        bindInteger(st, 5, std::stoll(level));
        stepRow(st);
    }
    db.run("COMMIT");
}

} // namespace

void runScoringWorkloads(const Options& options, Report& report)
{
    Scratch scratch;
    const int objects = options.quick ? 20 : 500, judges = options.quick ? 4 : 20, elements = 10;
    const std::string ours = scratch.database("sco"), raw = scratch.file("sco-raw.db");
    Setup setup;
    // The raw file is built first and the library's database last, so setup holds the ids of the
    // library's database and the library is left on it.
    for (const std::string& file : {raw, ours}) {
        useDatabase(file);
        setup = build(objects, judges, elements);
    }
    auto& sco = library("sco");
    auto* save = sco.fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_sco");
    Strings levelIds;
    for (const auto& [element, level] : setup.levels)
        levelIds.push_back(level);
    const ListArg levels(levelIds);

    double time = 1e300, floor = 1e300;
    {
        RawDatabase rawDatabase(raw);
        // Five runs use the first five objects with the first judge, keeping each side's fastest
        // time; this needs at least five objects.
        for (int run = 0; run < 5; ++run) {
            const std::string& object = setup.objects[size_t(run)];
            floor = std::min(floor, seconds([&] { rawSave(rawDatabase, setup, setup.judges[0], object); }));
            int answer = 0;
            time = std::min(time, seconds([&] {
                                answer = save(setup.project.c_str(), setup.judges[0].c_str(), object.c_str(), "1",
                                              levels.get());
                            }));
            if (answer != 1)
                throw std::runtime_error("the save of choices failed");
        }
    }
    // The goal is both an absolute 20 ms and three times the floor.
    Result saveLine{"save one object's choices, 10 elements", time, floor, "<= 20 ms and <= 3x the floor",
                    time <= 0.02 && time <= 3 * floor};
    saveLine.serverJudgedBy = "its exchanges, below";
    report.add(std::move(saveLine));
    if (onServer()) {
        // The same save once more, its exchanges with the server traced.
        const std::string trace = scratch.file("exchanges.txt");
        // The trace variable is set only around this one save, on object 5, which the timed runs
        // on objects 0 to 4 did not touch.
        setenv("RANKWISE_DB_TRACE", trace.c_str(), 1);
        const int answer = save(setup.project.c_str(), setup.judges[0].c_str(), setup.objects[5].c_str(), "1",
                                levels.get());
        unsetenv("RANKWISE_DB_TRACE");
        if (answer != 1)
            throw std::runtime_error("the save of choices failed");
        std::ifstream lines(trace);
        int exchanges = 0, commits = 0;
        // Each line counts as one exchange, and a line ending in COMMIT counts as a commit. The
        // line passes with at most two exchanges and exactly one commit.
        for (std::string line; std::getline(lines, line); ++exchanges)
            commits += line.ends_with("COMMIT") ? 1 : 0;
        Result exchangeLine{"save one object's choices, exchanges", double(exchanges), std::nullopt,
                            "<= 2, one of them the commit", exchanges <= 2 && commits == 1, "n"};
        exchangeLine.ownFloor = true;
        report.add(std::move(exchangeLine));
    }

    // The sheet of a judge of every object, to its first page.
    const std::string opened = runBeside("rankwise-bench-client",
                                         "sheet " + setup.project + " " + setup.templateId + " " + setup.judges[0], ours);
    // The client prints seconds; atof gives 0 for text it cannot read.
    const double sheet = std::atof(opened.c_str());
    report.add({"scoring sheet of " + std::to_string(objects) + " objects, first page", sheet, std::nullopt, "<= 1 s",
                sheet <= 1});

    Strings files;
    // One result file per judge, named by the judge's id.
    for (const std::string& judge : setup.judges) {
        files.push_back(scratch.file("result-" + judge + ".xls"));
        writeResultFile(files.back(), setup, judge);
    }
    const ListArg fileList(files);
    auto* import = sco.fn<RwList*(const RwProgress*, const RwList*, const char*, const char*)>("Load_result_Excel");
    Strings answer;
    // Selects the library's database before the import is timed.
    useDatabase(ours);
    const double importTime =
        seconds([&] { answer = sco.take(import(nullptr, fileList.get(), setup.project.c_str(), "1")); });
    // An empty first string means success; any other first string is the failure text.
    if (answer.empty() || !answer[0].empty())
        throw std::runtime_error("the import failed: " + (answer.empty() ? std::string() : answer[0]));
    double importFloor = 0;
    {
        RawDatabase rawDatabase(raw);
        // The raw import reads the same files into the raw file.
        importFloor = seconds([&] { rawImport(rawDatabase, files, setup); });
    }
    report.add({"import " + std::to_string(judges) + " result files of " + std::to_string(objects) + " x 10",
                importTime, importFloor, "<= 3x the floor", importTime <= 3 * importFloor});
    addCopyLine(report, "import " + std::to_string(judges) + " result files of " + std::to_string(objects) + " x 10",
                importTime,
                {{"sco", {"prjid", "empid", "objid", "ysid", "itemid"}, long(judges) * objects * elements,
                  [objects, elements](long r, size_t c) {
                      const long judge = r / (long(objects) * elements), object = r / elements % objects,
                                 element = r % elements;
                      const std::string values[] = {"1", std::to_string(judge + 1), std::to_string(object + 1),
                                                    std::to_string(element + 1), std::to_string(element * 5 + 1)};
                      return values[c];
                  }}});
}

} // namespace rwbench
