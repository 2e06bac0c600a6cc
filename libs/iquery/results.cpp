/*
 * Reads a project's stored results into flat string lists. Each record's fields sit end to end in
 * a fixed count, so the caller splits them by position. Each reader except elements first checks
 * that the project exists with the requested kind and returns an empty list if it does not. Order
 * comes from the px columns of objects and judge assignments. Choices are joined to the current
 * prj_judge rows, so choices from judges no longer assigned are never read.
 */
#include "results.h"

#include "sheet/reader.h"
#include "stats/figures.h"

#include <map>

namespace rw::iquery {

using db::Connection;

namespace {

bool projectOfKind(Connection& db, Id project, int kind)
{
    // step reports whether a row came back, so true means the project exists and has this kind.
    auto query = db.prepare("SELECT id FROM prj WHERE id = ? AND bs = ?");
    query->bindAll(project, kind);
    return query->step();
}

// The dimension id of an element within its template: the first element
// id of that dimension name, as the scoring library answers it too.
const char* const kDimensionId =
    "(SELECT MIN(d.id) FROM tpl_ys d WHERE d.tplid = e.tplid AND d.wdname = e.wdname)";

} // namespace

FlatList objects(Connection& db, Id project, int query, int kind)
{
    FlatList out;
    if (!projectOfKind(db, project, kind))
        return out;
    const bool perJudge = query == 1;
    // For kind 1 the object is read from gangwei with an empty post. For kind 2 it is read from
    // yuangong, with its post name taken from gangwei.
    std::string sql = kind == 1 ? "SELECT o.objid, g.gwname, b.bmname, '' AS post" + std::string(perJudge ? ", j.empid" : "") +
                                      " FROM prj_obj o INNER JOIN gangwei g ON g.id = o.objid INNER JOIN bumen b ON b.id = g.bmid"
                                : "SELECT o.objid, y.empname, b.bmname, g.gwname AS post" + std::string(perJudge ? ", j.empid" : "") +
                                      " FROM prj_obj o INNER JOIN yuangong y ON y.id = o.objid"
                                      " INNER JOIN gangwei g ON g.id = y.gwid INNER JOIN bumen b ON b.id = y.bmid";
    if (perJudge)
        sql += " INNER JOIN prj_judge j ON j.prjid = o.prjid AND j.objid = o.objid";
    sql += " WHERE o.prjid = ? ORDER BY o.px";
    if (perJudge)
        sql += ", j.px";
    auto q = db.prepare(sql);
    q->bindAll(project);
    while (q->step()) {
        out.push_back(q->text(0));
        out.push_back(q->text(1));
        out.push_back(q->text(2));
        // The judge id comes before the post, so a kind 2 record from query 1 has five fields and
        // one from query 0 has four.
        if (perJudge)
            out.push_back(q->text(4));
        if (kind == 2)
            out.push_back(q->text(3));
    }
    return out;
}

FlatList judges(Connection& db, Id project, int query, int kind)
{
    FlatList out;
    if (!projectOfKind(db, project, kind))
        return out;
    if (query == 1) {
        // firstat ranks each judge by their first assignment. For example, object px 2 with judge
        // px 3 gives 200003, and this order holds while j.px stays below 100000.
        auto q = db.prepare("SELECT j.empid, e.empname, MIN(o.px * 100000 + j.px) AS firstat FROM prj_judge j"
                            " INNER JOIN prj_obj o ON o.prjid = j.prjid AND o.objid = j.objid"
                            " INNER JOIN yuangong e ON e.id = j.empid WHERE j.prjid = ?"
                            " GROUP BY j.empid, e.empname ORDER BY firstat");
        q->bindAll(project);
        while (q->step()) {
            out.push_back(q->text(0));
            out.push_back(q->text(1));
        }
        return out;
    }
    // One record for each object and judge assignment, carrying that assignment's weight j.qz.
    auto q = db.prepare("SELECT j.empid, j.qz, e.empname, j.objid FROM prj_judge j"
                        " INNER JOIN prj_obj o ON o.prjid = j.prjid AND o.objid = j.objid"
                        " INNER JOIN yuangong e ON e.id = j.empid WHERE j.prjid = ? ORDER BY o.px, j.px");
    q->bindAll(project);
    while (q->step())
        for (int c = 0; c < 4; ++c)
            out.push_back(q->text(c));
    return out;
}

FlatList elements(Connection& db, Id project)
{
    // No kind check here: an unknown project id matches no prj row, so the list comes back empty.
    auto q = db.prepare(std::string("SELECT ") + kDimensionId +
                        " AS wdid, e.id, e.wdname, e.ysname FROM tpl_ys e INNER JOIN prj p ON p.tplid = e.tplid"
                        " WHERE p.id = ? ORDER BY e.px, e.id");
    q->bindAll(project);
    FlatList out;
    while (q->step())
        for (int c = 0; c < 4; ++c)
            out.push_back(q->text(c));
    return out;
}

FlatList details(Connection& db, Id project, int kind)
{
    FlatList out;
    if (!projectOfKind(db, project, kind))
        return out;
    // Nine fields per choice, read in the order of object, judge, then element.
    auto q = db.prepare(std::string("SELECT ") + kDimensionId +
                        " AS wdid, e.id, e.qz, i.jb, i.id AS itemid, i.dz, e.wdname, s.empid, s.objid FROM sco s"
                        " INNER JOIN tpl_item i ON i.id = s.itemid INNER JOIN tpl_ys e ON e.id = i.ysid"
                        " INNER JOIN prj_judge j ON j.prjid = s.prjid AND j.objid = s.objid AND j.empid = s.empid"
                        " INNER JOIN prj_obj o ON o.prjid = s.prjid AND o.objid = s.objid"
                        " WHERE s.prjid = ? ORDER BY o.px, j.px, e.px, e.id");
    q->bindAll(project);
    while (q->step())
        for (int c = 0; c < 9; ++c)
            out.push_back(q->text(c));
    return out;
}

FlatList totals(Connection& db, Id project, int kind)
{
    FlatList out;
    if (!projectOfKind(db, project, kind))
        return out;
    // Derived from the choices, so that they always agree with the details,
    // and added by the one rule for a judge's total.
    auto q = db.prepare("SELECT s.empid, s.objid, i.dz FROM sco s INNER JOIN tpl_item i ON i.id = s.itemid"
                        " INNER JOIN prj_judge j ON j.prjid = s.prjid AND j.objid = s.objid AND j.empid = s.empid"
                        " INNER JOIN prj_obj o ON o.prjid = s.prjid AND o.objid = s.objid"
                        " WHERE s.prjid = ? ORDER BY o.px, s.objid, j.px, s.empid");
    q->bindAll(project);
    // The ORDER BY keeps each judge and object pair's rows adjacent, so one running total is
    // enough. When the pair changes, the previous pair is written out and the total is reset.
    std::string judge, object;
    stats::JudgeTotal total;
    const auto flush = [&] {
        // Nothing is written while the total is empty, so the first change of pair before any
        // points have been added writes no record.
        if (total.empty())
            return;
        out.push_back(judge);
        out.push_back(object);
        out.push_back(total.text());
        total = {};
    };
    while (q->step()) {
        std::string nextJudge = q->text(0), nextObject = q->text(1);
        if (nextJudge != judge || nextObject != object) {
            flush();
            judge = std::move(nextJudge);
            object = std::move(nextObject);
        }
        total.add(q->text(2));
    }
    // The last pair has no following change of pair, so it is written here.
    flush();
    return out;
}

} // namespace rw::iquery
