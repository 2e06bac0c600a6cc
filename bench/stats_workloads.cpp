/*
 * Seeds one scoring project with the seeding tool, then times the Iquery library's summary lists,
 * detail lists and analysis for it. Off a server it runs the same statements on the raw engine as
 * floors and checks that the outputs match exactly. Finally it times the client tool drawing each
 * view. The project id comes from the prj library after useDatabase and is passed to every Iquery
 * call and raw statement.
 */
#include "stats_workloads.h"

#include "raw_engine.h"

#include <cstdlib>
#include <stdexcept>

namespace rwbench {

namespace {

using Strings = std::vector<std::string>;

// The library's statements for a posts project, each read as it reads it.
const char* const kKindCheck = "SELECT id FROM prj WHERE id = ? AND bs = ?";
// Three columns per object, in the project's object order: post id, post name, department name.
const char* const kObjects = "SELECT o.objid, g.gwname, b.bmname FROM prj_obj o INNER JOIN gangwei g ON g.id = o.objid"
                             " INNER JOIN bumen b ON b.id = g.bmid WHERE o.prjid = ? ORDER BY o.px";
// Four columns per judge assignment, ordered by object order and then judge order.
const char* const kJudges = "SELECT j.empid, j.qz, e.empname, j.objid FROM prj_judge j"
                            " INNER JOIN prj_obj o ON o.prjid = j.prjid AND o.objid = j.objid"
                            " INNER JOIN yuangong e ON e.id = j.empid WHERE j.prjid = ? ORDER BY o.px, j.px";
// Totals of item values per judge and object; the inner joins drop scores whose judge or object is
// not registered in the project.
const char* const kTotals = "SELECT s.empid, s.objid, SUM(i.dz) AS total FROM sco s INNER JOIN tpl_item i ON i.id = s.itemid"
                            " INNER JOIN prj_judge j ON j.prjid = s.prjid AND j.objid = s.objid AND j.empid = s.empid"
                            " INNER JOIN prj_obj o ON o.prjid = s.prjid AND o.objid = s.objid"
                            " WHERE s.prjid = ? GROUP BY s.empid, s.objid, o.px, j.px ORDER BY o.px, j.px";
// wdid is the lowest element id in the template with the same name, acting as a group key;
// elements 5, 6 and 7 sharing a name all get wdid 5.
const char* const kElements = "SELECT (SELECT MIN(d.id) FROM tpl_ys d WHERE d.tplid = e.tplid AND d.wdname = e.wdname)"
                              " AS wdid, e.id, e.wdname, e.ysname FROM tpl_ys e INNER JOIN prj p ON p.tplid = e.tplid"
                              " WHERE p.id = ? ORDER BY e.px, e.id";
// Nine columns per score, ordered by object, judge, then element.
const char* const kDetails = "SELECT (SELECT MIN(d.id) FROM tpl_ys d WHERE d.tplid = e.tplid AND d.wdname = e.wdname)"
                             " AS wdid, e.id, e.qz, i.jb, i.id AS itemid, i.dz, e.wdname, s.empid, s.objid FROM sco s"
                             " INNER JOIN tpl_item i ON i.id = s.itemid INNER JOIN tpl_ys e ON e.id = i.ysid"
                             " INNER JOIN prj_judge j ON j.prjid = s.prjid AND j.objid = s.objid AND j.empid = s.empid"
                             " INNER JOIN prj_obj o ON o.prjid = s.prjid AND o.objid = s.objid"
                             " WHERE s.prjid = ? ORDER BY o.px, j.px, e.px, e.id";

// Unless checkKind is false, first requires a prj row with this id and bs = 1 and throws
// otherwise; the rows come back flattened into `columns` strings each.
Strings rawList(RawDatabase& db, const char* sql, std::int64_t project, int columns, bool checkKind = true)
{
    if (checkKind) {
        sqlite3_stmt* check = db.statement(kKindCheck);
        bindInteger(check, 1, project);
        bindInteger(check, 2, 1);
        if (!stepRow(check))
            throw std::runtime_error("the project is not there");
    }
    sqlite3_stmt* s = db.statement(sql);
    bindInteger(s, 1, project);
    return readRows(s, columns);
}

} // namespace

void runStatisticsWorkloads(const Options& options, Report& report)
{
    Scratch scratch;
    // Quick mode seeds 20 posts and 4 judges instead of 500 and 10.
    const int objects = options.quick ? 20 : 500, judges = options.quick ? 4 : 10;
    const std::string database = scratch.database("stats");
    const std::string shape = std::to_string(objects) + " x " + std::to_string(judges);
    // The seeding tool's evaluation at scale: every judge but the last
    // scores every post; seven elements.
    runBeside("rankwise-seed",
              "-d " + std::to_string(objects / 20 + 1) + " -p 20 -s 1 -o " + std::to_string(objects) + " -j " +
                  std::to_string(judges),
              database);
    useDatabase(database);
    auto& prj = library("prj");
    // The first entry of the project list is taken as the project id and must parse as an integer.
    const Strings projects = prj.take(prj.fn<RwList*(const char*, const char*)>("Get_prj_Bydata")("", "1"));
    if (projects.empty())
        throw std::runtime_error("the seeded project is missing");
    const std::string project = projects.at(0);
    const std::int64_t projectNumber = std::stoll(project);

    auto& iquery = library("Iquery");
    auto* objectList = iquery.fn<RwList*(const char*, int, const char*)>("Get_s_gw_reg");
    auto* judgeList = iquery.fn<RwList*(const char*, int, const char*)>("Get_s_emp_reg");
    auto* elementList = iquery.fn<RwList*(const char*)>("Get_s_wd_ys_reg");
    auto* detailList = iquery.fn<RwList*(const char*, const char*)>("Get_s_mx_reg");
    auto* totalList = iquery.fn<RwList*(const char*, const char*)>("Get_s_hz_reg");
    const char* p = project.c_str();

    // The summary's three lists.
    Strings o, j, t;
    // The summary uses mode 2 for the object and judge lists; the kept results are compared with
    // the raw reads below.
    const double summaryTime = bestOf(3, [&] {
        o = iquery.take(objectList(p, 2, "1"));
        j = iquery.take(judgeList(p, 2, "1"));
        t = iquery.take(totalList(p, "1"));
    });
    // The detail views' four lists.
    Strings e, d;
    // The detail views use mode 0; those two lists are discarded, and only elements and details
    // are compared.
    const double detailTime = bestOf(3, [&] {
        iquery.take(objectList(p, 0, "1"));
        iquery.take(judgeList(p, 0, "1"));
        e = iquery.take(elementList(p));
        d = iquery.take(detailList(p, "1"));
    });
    double summaryFloor = 0, detailFloor = 0;
    if (!onServer()) {
        RawDatabase raw(database);
        Strings ro, rj, rt, re, rd;
        summaryFloor = bestOf(3, [&] {
            ro = rawList(raw, kObjects, projectNumber, 3);
            rj = rawList(raw, kJudges, projectNumber, 4);
            rt = rawList(raw, kTotals, projectNumber, 3);
        });
        detailFloor = bestOf(3, [&] {
            rawList(raw, kObjects, projectNumber, 3);
            rawList(raw, kJudges, projectNumber, 4);
            re = rawList(raw, kElements, projectNumber, 4, false);
            rd = rawList(raw, kDetails, projectNumber, 9);
        });
        // Besides equality, sizes are checked: 3 fields per object and 4 per judge per object. At
        // 500 × 10 that is 1500 and 20000, so every judge must be assigned to every object.
        if (ro != o || rj != j || rt != t || re != e || rd != d || o.size() != size_t(objects) * 3 ||
            j.size() != size_t(objects) * judges * 4)
            throw std::runtime_error("the statistics lists differ from the direct read");
    }
    report.add({"summary lists, project of " + shape, summaryTime, summaryFloor, "<= 3x the floor",
                summaryTime <= 3 * summaryFloor});
    // Nine fields per score, so d.size()/9 is the number of scores.
    report.add({"detail lists, " + withThousands(long(d.size() / 9)) + " choices", detailTime, detailFloor,
                "<= 3x the floor", detailTime <= 3 * detailFloor});

    // The analysis of the same project, all of it in one call as the
    // window asks for it.
    auto* analysis = iquery.fn<RwList*(const char*, const char*, int, int, const char*, const char*, const char*)>(
        "Get_s_fx_reg");
    Strings a;
    const double analysisTime = bestOf(3, [&] { a = iquery.take(analysis(p, "1", 2, 5, "", "", "")); });
    // The expected size is 2 + objects×19 + judges×6 + 4; at 500 × 10 that is 9566 entries.
    if (a.size() != 2 + size_t(objects) * (11 + 8) + size_t(judges) * 6 + 4)
        throw std::runtime_error("the analysis is incomplete");
    report.add({"analysis (agreement, W, 5 grades), " + shape, analysisTime, std::nullopt,
                "<= 2x the summary lists", analysisTime <= 2 * summaryTime});

    // The window, from "查询" to the grid on screen.
    const double summaryShown = std::atof(runBeside("rankwise-bench-client", "stats " + project + " 2", database).c_str());
    report.add({"summary on screen, " + shape, summaryShown, std::nullopt, "<= 0.5 s", summaryShown <= 0.5});
    const double postsShown = std::atof(runBeside("rankwise-bench-client", "stats " + project + " 0", database).c_str());
    report.add({"detail per post on screen, all " + std::to_string(objects) + " posts", postsShown, std::nullopt,
                "<= 2 s", postsShown <= 2});
    const double judgesShown = std::atof(runBeside("rankwise-bench-client", "stats " + project + " 1", database).c_str());
    report.add({"detail per judge on screen, all " + std::to_string(judges) + " judges", judgesShown, std::nullopt,
                "<= 2 s", judgesShown <= 2});
}

} // namespace rwbench
