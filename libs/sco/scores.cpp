/*
 * Reads and stores judges' scoring choices for projects: which projects and objects each judge is
 * assigned, the template's elements and levels, and each judge's chosen level per element per
 * object. Progress is read per project into maps of assigned objects and counts of chosen rows.
 * Each judge's state and saved-object count are derived from those maps. Every save takes one
 * path. Its grounds are read (one statement for a lone save, a few per project for a batch),
 * checkSave validates them and builds the answer, and writeChoices queues a delete and an insert
 * that run with the transaction's commit. In a batch, each save is checked against grounds updated
 * by the saves stored before it.
 */
#include "scores.h"

#include "db/present_ids.h"
#include "db/transaction.h"
#include "stats/figures.h"
#include "util/text.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace rw::sco {

using db::Connection;

namespace {

// True when a project row has this id and its column bs equals the kind; false for a missing
// project or one of another kind.
bool projectExists(Connection& db, Id project, int kind)
{
    auto query = db.prepare("SELECT id FROM prj WHERE id = ? AND bs = ?");
    query->bindAll(project, kind);
    return query->step();
}

// A dimension's id within a template: its first element's id, so that the
// dimension and element ids of choices and of the template agree.
const char* const kDimensionId =
    "(SELECT MIN(d.id) FROM tpl_ys d WHERE d.tplid = e.tplid AND d.wdname = e.wdname)";

// Elements of the template, and the project's choices of each judge per
// object: enough to tell every judge's state in one pass per project.
struct Progress {
    // Built from prj_judge; a judge with assignments but no choices still has an entry, and a
    // repeated assignment collapses into one set member.
    std::map<Id, std::set<Id>> objectsOf;               // judge -> objects
    // Counts sco rows per pair, so a pair with no choices has no key at all rather than a zero.
    std::map<std::pair<Id, Id>, int> chosen;            // (judge, object) -> elements chosen
    // Joined through prj, so this stays 0 when the project does not exist or its template has no
    // elements.
    int elements = 0;
};

// The whole project's progress, or only one judge's (read through the
// indexes that start with the judge, so it stays cheap in a large project).
Progress progressOf(Connection& db, Id project, std::optional<Id> judge = std::nullopt)
{
    Progress p;
    auto elements = db.prepare("SELECT COUNT(*) FROM tpl_ys e INNER JOIN prj p ON p.tplid = e.tplid WHERE p.id = ?");
    elements->bindAll(project);
    p.elements = elements->step() ? static_cast<int>(elements->integer(0)) : 0;
    std::unique_ptr<db::Statement> assigned, chosen;
    // With a judge, both statements filter on empid, so only that judge's keys exist in the maps;
    // callers may then ask only about him.
    if (judge) {
        assigned = db.prepare("SELECT empid, objid FROM prj_judge WHERE empid = ? AND prjid = ?");
        assigned->bindAll(*judge, project);
        chosen = db.prepare("SELECT empid, objid, COUNT(*) FROM sco WHERE prjid = ? AND empid = ? GROUP BY empid, objid");
        chosen->bindAll(project, *judge);
    } else {
        assigned = db.prepare("SELECT empid, objid FROM prj_judge WHERE prjid = ?");
        assigned->bindAll(project);
        chosen = db.prepare("SELECT empid, objid, COUNT(*) FROM sco WHERE prjid = ? GROUP BY empid, objid");
        chosen->bindAll(project);
    }
    while (assigned->step())
        p.objectsOf[assigned->integer(0)].insert(assigned->integer(1));
    while (chosen->step())
        p.chosen[{chosen->integer(0), chosen->integer(1)}] = static_cast<int>(chosen->integer(2));
    return p;
}

// Counts the judge's assigned objects whose choice count reaches the element count, ignoring
// choices on unassigned objects. Example: elements 3, objects {7, 8}, chosen (j,7)=3 and (j,8)=2
// gives 1. An empty template gives 0, so no object counts as saved.
int savedObjects(const Progress& p, Id judge)
{
    const auto objects = p.objectsOf.find(judge);
    if (objects == p.objectsOf.end() || p.elements == 0)
        return 0;
    int saved = 0;
    for (const Id object : objects->second) {
        const auto found = p.chosen.find({judge, object});
        saved += found != p.chosen.end() && found->second >= p.elements ? 1 : 0;
    }
    return saved;
}

// Needs at least one assigned object and every one saved, so a judge without assignments is never
// finished.
bool finished(const Progress& p, Id judge)
{
    const auto objects = p.objectsOf.find(judge);
    return objects != p.objectsOf.end() && !objects->second.empty() &&
           savedObjects(p, judge) == static_cast<int>(objects->second.size());
}

// Any choice row counts, on any object; the scan covers the whole map, so its cost grows with the
// pairs read.
bool started(const Progress& p, Id judge)
{
    for (const auto& [key, count] : p.chosen)
        if (key.first == judge && count > 0)
            return true;
    return false;
}

} // namespace

// Accepts the id only if it parses as an integer and names a yuangong row; the parsed id is
// returned, not the text.
std::optional<Id> judgeOf(Connection& db, const std::string& userId)
{
    const auto id = parseInteger(userId);
    if (!id)
        return std::nullopt;
    auto query = db.prepare("SELECT id FROM yuangong WHERE id = ?");
    query->bindAll(*id);
    if (!query->step())
        return std::nullopt;
    return *id;
}

// Projects of a kind, as four strings each: id, name, template id and a state. With a judge, only
// projects where he holds an assignment are listed, and the state is his own.
FlatList tasks(Connection& db, int kind, std::optional<Id> judge)
{
    std::unique_ptr<db::Statement> query;
    if (judge) {
        query = db.prepare("SELECT p.id, p.prjname, p.tplid FROM prj p WHERE p.bs = ?"
                           " AND EXISTS (SELECT 1 FROM prj_judge j WHERE j.prjid = p.id AND j.empid = ?) ORDER BY p.id");
        query->bindAll(kind, *judge);
    } else {
        query = db.prepare("SELECT p.id, p.prjname, p.tplid FROM prj p WHERE p.bs = ? ORDER BY p.id");
        query->bindAll(kind);
    }
    // Project rows are read in full before any progress statements are prepared for them.
    std::vector<std::array<std::string, 3>> rows;
    std::vector<Id> ids;
    while (query->step()) {
        rows.push_back({query->text(0), query->text(1), query->text(2)});
        ids.push_back(query->integer(0));
    }
    FlatList out;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Reads every judge's progress, one set of statements per project listed.
        const Progress p = progressOf(db, ids[i]);
        std::string state;
        if (judge) {
            state = finished(p, *judge) ? kFinished : started(p, *judge) ? kStarted : kNotStarted;
        } else {
            // Without a judge the state counts finished judges over judges with assignments,
            // followed by a fixed suffix. Example: three judges, two finished, gives "2/3" plus
            // the suffix.
            int done = 0;
            for (const auto& [who, objects] : p.objectsOf)
                done += finished(p, who) ? 1 : 0;
            state = std::to_string(done) + "/" + std::to_string(p.objectsOf.size()) + "人已完成";
        }
        out.insert(out.end(), rows[i].begin(), rows[i].end());
        out.push_back(std::move(state));
    }
    return out;
}

// Objects of projects of a kind. For kind 1 the objects are gangwei rows and five strings are
// copied: project, position name, object id, mx, department. For other kinds they are yuangong
// rows with six strings: project, employee name, object id, mx, position, department.
FlatList taskObjects(Connection& db, int kind, std::optional<Id> judge)
{
    std::string sql =
        kind == 1 ? "SELECT o.prjid, g.gwname, o.objid, g.mx, b.bmname, '' AS extra FROM prj p"
                    " INNER JOIN prj_obj o ON o.prjid = p.id INNER JOIN gangwei g ON g.id = o.objid"
                    " INNER JOIN bumen b ON b.id = g.bmid"
                  : "SELECT o.prjid, y.empname, o.objid, g.mx, g.gwname, b.bmname AS extra FROM prj p"
                    " INNER JOIN prj_obj o ON o.prjid = p.id INNER JOIN yuangong y ON y.id = o.objid"
                    " INNER JOIN gangwei g ON g.id = y.gwid INNER JOIN bumen b ON b.id = y.bmid";
    sql += " WHERE p.bs = ?";
    if (judge)
        sql += " AND EXISTS (SELECT 1 FROM prj_judge j WHERE j.prjid = o.prjid AND j.objid = o.objid AND j.empid = ?)";
    sql += " ORDER BY p.id, o.px";
    auto query = db.prepare(sql);
    // Placeholders are numbered in the order the text was built: 1 is the kind, 2 the judge when
    // given.
    query->bind(1, std::int64_t(kind));
    if (judge)
        query->bind(2, *judge);
    FlatList out;
    const int fields = kind == 1 ? 5 : 6;
    while (query->step())
        for (int c = 0; c < fields; ++c)
            out.push_back(query->text(c));
    return out;
}

FlatList templateElements(Connection& db, Id templateId)
{
    // Four strings per element: dimension id, element id, dimension name, element name. Ordering
    // by px then id keeps ties on px in a fixed order.
    auto query = db.prepare(std::string("SELECT ") + kDimensionId +
                            " AS wdid, e.id, e.wdname, e.ysname FROM tpl_ys e WHERE e.tplid = ? ORDER BY e.px, e.id");
    query->bindAll(templateId);
    FlatList out;
    while (query->step())
        for (int c = 0; c < 4; ++c)
            out.push_back(query->text(c));
    return out;
}

FlatList templateLevels(Connection& db, Id templateId, int kind)
{
    // One row per level of each element. Kind 1 copies seven fields and so drops the trailing
    // e.gs.
    auto query = db.prepare(std::string("SELECT ") + kDimensionId +
                            " AS wdid, e.id AS ysid, e.tplid, i.jb, i.dy, i.dz, i.id, e.gs FROM tpl_ys e"
                            " INNER JOIN tpl_item i ON i.ysid = e.id WHERE e.tplid = ? ORDER BY e.px, e.id, i.px, i.id");
    query->bindAll(templateId);
    FlatList out;
    const int fields = kind == 1 ? 7 : 8;
    while (query->step())
        for (int c = 0; c < fields; ++c)
            out.push_back(query->text(c));
    return out;
}

FlatList levelPoints(Connection& db, Id templateId)
{
    // Three strings per level: id, points, element. There is no ORDER BY, so the row order is
    // whatever the database returns.
    auto query = db.prepare("SELECT id, dz, ysid FROM tpl_item WHERE tplid = ?");
    query->bindAll(templateId);
    FlatList out;
    while (query->step())
        out.insert(out.end(), {query->text(0), query->text(1), query->text(2)});
    return out;
}

FlatList choices(Connection& db, Id project, Id judge, int kind)
{
    FlatList out;
    // An empty list both for a missing project or wrong kind and for a judge with no choices.
    if (!projectExists(db, project, kind))
        return out;
    // Five strings per choice: object, dimension id, element, level, points. The inner join on
    // prj_obj keeps only choices on objects still listed for the project, ordered by their px.
    auto query = db.prepare(std::string("SELECT s.objid, ") + kDimensionId +
                            " AS wdid, e.id, i.id AS itemid, i.dz FROM sco s INNER JOIN tpl_item i ON i.id = s.itemid"
                            " INNER JOIN tpl_ys e ON e.id = i.ysid"
                            " INNER JOIN prj_obj o ON o.prjid = s.prjid AND o.objid = s.objid"
                            " WHERE s.prjid = ? AND s.empid = ? ORDER BY o.px, e.px, e.id");
    query->bindAll(project, judge);
    while (query->step())
        for (int c = 0; c < 5; ++c)
            out.push_back(query->text(c));
    return out;
}

bool judges(Connection& db, Id project, Id judge, Id object, int kind)
{
    // True only when this exact assignment exists and the project also has the kind.
    auto query = db.prepare("SELECT j.id FROM prj_judge j INNER JOIN prj p ON p.id = j.prjid"
                            " WHERE j.prjid = ? AND j.empid = ? AND j.objid = ? AND p.bs = ?");
    query->bindAll(project, judge, object, kind);
    return query->step();
}

TemplateLevels projectLevels(Connection& db, Id project)
{
    TemplateLevels out;
    // Maps each level of the project's template to its element and gathers the element set; both
    // stay empty for a missing project.
    auto query = db.prepare("SELECT i.id, i.ysid FROM tpl_item i INNER JOIN prj p ON p.tplid = i.tplid WHERE p.id = ?");
    query->bindAll(project);
    while (query->step()) {
        out.elementOf[query->integer(0)] = query->integer(1);
        out.elements.insert(query->integer(1));
    }
    return out;
}

namespace {

// What every save of a project rests on, read once in the storing
// transaction however many saves it holds: the project's revision and kind,
// how many elements its template has, and the template's levels with their
// elements and points.
struct ProjectGround {
    // Set only when readProject sees a non-null project column, so a missing project keeps every
    // field at its default.
    bool exists = false;
    std::int64_t revision = 0, elements = 0;
    int kind = 0;
    // Keyed by level id; pointsOf holds the same keys as levels.elementOf because readProject
    // fills both from one row.
    TemplateLevels levels;
    std::map<Id, std::string> pointsOf;
};

// What one save rests on beyond its project: whether the judge is an
// employee and judges the object, how many objects he judges there, and how
// many others of them hold a level of every element (as the task list
// counts them): his state once this one is saved.
struct JudgeGround {
    bool known = false, judged = false;
    // objects is his assignment count in the project; othersFull counts his other objects whose
    // choice rows reach the element count.
    std::int64_t objects = 0, othersFull = 0;
};

// The judge's columns of a save's statement; `elements` is how the template's
// count of elements is given.  A judge's stored choices are on his own
// objects only (a project's save removes, or refuses to leave, any other),
// so his full objects are counted from his choices alone: one range of one
// index.
std::string judgeColumns(const std::string& elements)
{
    // Placeholders in textual order: employee id; project, judge, object; project, judge; project,
    // judge, object; then any that `elements` holds.
    return "(SELECT COUNT(*) FROM yuangong WHERE id = ?) AS known,"
           " (SELECT COUNT(*) FROM prj_judge WHERE prjid = ? AND empid = ? AND objid = ?) AS judged,"
           " (SELECT COUNT(*) FROM prj_judge WHERE prjid = ? AND empid = ?) AS objects,"
           " (SELECT COUNT(*) FROM (SELECT s.objid FROM sco s WHERE s.prjid = ? AND s.empid = ? AND s.objid <> ?"
           " GROUP BY s.objid HAVING COUNT(*) >= " +
           elements + ") AS f) AS others";
}

void readJudge(const db::Statement& row, JudgeGround& ground)
{
    // Columns 0 to 3 carry the same values on every row of a statement, so reading them from any
    // row gives the same ground.
    ground.known = row.integer(0) > 0;
    ground.judged = row.integer(1) > 0;
    ground.objects = row.integer(2);
    ground.othersFull = row.integer(3);
}

// A project's row and one of its levels, as the statements below give them
// from column `at` on: revision, kind, count of elements, level, element, points.
void readProject(const db::Statement& row, int at, ProjectGround& project)
{
    // A null revision means the LEFT JOIN found no project.
    if (row.isNull(at))
        return;
    project.exists = true;
    project.revision = row.integer(at);
    project.kind = static_cast<int>(row.integer(at + 1));
    project.elements = row.integer(at + 2);
    // A null level means the template has no levels; the project fields above are still kept.
    if (row.isNull(at + 3))
        return;
    // One level per row; a repeated row only rewrites the same values.
    project.levels.elementOf[row.integer(at + 3)] = row.integer(at + 4);
    project.levels.elements.insert(row.integer(at + 4));
    project.pointsOf[row.integer(at + 3)] = row.text(at + 5);
}

// A lone save's ground, its project's and its judge's, in one statement.
JudgeGround saveGround(Connection& db, Id projectId, Id judge, Id object, ProjectGround& project)
{
    // At least one row, whatever exists.
    static const std::string text =
        "SELECT " + judgeColumns("(SELECT COUNT(*) FROM tpl_ys e INNER JOIN prj q ON q.tplid = e.tplid WHERE q.id = ?)") +
        ", p.rev, p.bs, (SELECT COUNT(*) FROM tpl_ys e WHERE e.tplid = p.tplid) AS elements, i.id, i.ysid, i.dz"
        " FROM (SELECT 1 AS one) AS one LEFT JOIN prj p ON p.id = ? LEFT JOIN tpl_item i ON i.tplid = p.tplid";
    // The text is built once; the derived table "one" gives a row even when no project matches, so
    // the judge columns are always read.
    auto query = db.prepare(text);
    // Eleven values: nine for the judge columns, then the project for the element count subquery,
    // then the project for p.id.
    query->bindAll(judge, projectId, judge, object, projectId, judge, projectId, judge, object, projectId, projectId);
    JudgeGround ground;
    // One row per level of the template, each carrying the judge columns again.
    while (query->step()) {
        readJudge(*query, ground);
        readProject(*query, 4, project);
    }
    return ground;
}

// Many saves' grounds in a few statements whatever their number: per
// project its row and levels, which of the saves' judges are employees and
// what they judge there, and which of those objects hold a level of every
// element.  What the saves store is added as they are stored, so that each
// save sees the ones before it.
class BatchGround {
public:
    BatchGround(Connection& db, Id project, const std::set<Id>& judges)
    {
        // The project row with one row per template level; nothing is read when the project is
        // missing, so exists stays false.
        auto row = db.prepare("SELECT p.rev, p.bs, (SELECT COUNT(*) FROM tpl_ys e WHERE e.tplid = p.tplid) AS elements,"
                              " i.id, i.ysid, i.dz FROM prj p LEFT JOIN tpl_item i ON i.tplid = p.tplid WHERE p.id = ?");
        row->bindAll(project);
        while (row->step())
            readProject(*row, 0, m_project);
        // The judges' ids go through IdList; its condition() text follows y.id and empid. Each
        // statement runs once per part, with ids.bind filling that part's placeholders from
        // parameter 2.
        const db::IdList ids(db, std::vector<Id>(judges.begin(), judges.end()));
        // The LEFT JOIN keeps employees without assignments here as known with an empty set; ids
        // that are not employees get no row and stay unknown in of().
        const std::string assigned = "SELECT y.id, j.objid FROM yuangong y LEFT JOIN prj_judge j ON j.empid = y.id"
                                     " AND j.prjid = ? WHERE y.id" + ids.condition();
        const std::string full = "SELECT empid, objid FROM sco WHERE prjid = ? AND empid" + ids.condition() +
                                 " GROUP BY empid, objid HAVING COUNT(*) >= ?";
        for (size_t part = 0; part < ids.parts(); ++part) {
            auto query = db.prepare(assigned);
            query->bind(1, project);
            ids.bind(*query, 2, part);
            while (query->step()) {
                auto& objects = m_assigned[query->integer(0)];
                if (!query->isNull(1))
                    objects.insert(query->integer(1));
            }
            query = db.prepare(full);
            query->bind(1, project);
            ids.bind(*query, 2, part);
            // The element count placeholder follows the ids: it is parameter 3 when they bind as
            // one array, otherwise it comes after kIdsPerPart placeholders starting at 2.
            query->bind(ids.asArray() ? 3 : 2 + static_cast<int>(db::IdList::kIdsPerPart), m_project.elements);
            while (query->step())
                m_full[query->integer(0)].insert(query->integer(1));
        }
    }

    ProjectGround& project() { return m_project; }

    // othersFull leaves out the object being saved, so resaving a full object is not counted
    // twice. Example: full {4, 5} and object 5 gives 1.
    JudgeGround of(Id judge, Id object) const
    {
        JudgeGround ground;
        const auto assigned = m_assigned.find(judge);
        ground.known = assigned != m_assigned.end();
        ground.judged = ground.known && assigned->second.count(object) > 0;
        ground.objects = ground.known ? static_cast<std::int64_t>(assigned->second.size()) : 0;
        const auto full = m_full.find(judge);
        if (full != m_full.end())
            ground.othersFull = static_cast<std::int64_t>(full->second.size() - full->second.count(object));
        return ground;
    }

    // A stored save covers every element, so the object is now full for later saves by the same
    // judge.
    void stored(Id judge, Id object) { m_full[judge].insert(object); }

private:
    ProjectGround m_project;
    std::map<Id, std::set<Id>> m_assigned; // every employee among the judges, with his objects here
    // Judge to objects whose choice rows reach the element count, at construction and as saves are
    // stored.
    std::map<Id, std::set<Id>> m_full;
};

// A save once its checks passed on its grounds: its answer, and when
// stored the element and level of each choice it writes.
struct Checked {
    Saved saved;
    // (element, level) pairs in the order the levels were given; these are the rows writeChoices
    // inserts.
    std::vector<std::pair<Id, Id>> choices;
};

// Checks run in this order. An unknown judge gives a default answer. A given revision against a
// missing, wrong-kind or changed project gives Changed. An unassigned judge, an unknown level, two
// levels of one element, or a set of elements that is not exactly the template's all give a
// default answer.
Checked checkSave(const ProjectGround& ground, const JudgeGround& judgeOf, std::optional<int> kind,
                  const std::vector<Id>& levels, std::optional<std::int64_t> revision)
{
    // With no kind, as in batches, a project of any kind passes.
    const bool ofKind = ground.exists && (!kind || ground.kind == *kind);
    if (!judgeOf.known)
        return {};
    // The revision is checked before the assignment, so a stale revision reports Changed even for
    // a judge without this object.
    if (revision && (!ofKind || ground.revision != *revision))
        return {{Save::Changed, {}, {}}, {}};
    if (!ofKind || !judgeOf.judged)
        return {};
    Checked out;
    std::set<Id> elements;
    stats::JudgeTotal total;
    for (const Id level : levels) {
        const auto found = ground.levels.elementOf.find(level);
        if (found == ground.levels.elementOf.end() || !elements.insert(found->second).second)
            return {};
        out.choices.emplace_back(found->second, level);
        // Every level found in elementOf also has points, as readProject fills both maps together.
        total.add(ground.pointsOf.at(level));
    }
    // One level of every element: a save never leaves an object half
    // scored, nor erases it.
    if (elements.empty() || elements != ground.levels.elements)
        return {};
    // Finished when his other full objects plus this one reach his assignment count. Example:
    // objects 4, othersFull 3 gives 4 >= 4, finished; othersFull 2 gives started.
    const bool finishedNow = judgeOf.othersFull + 1 >= judgeOf.objects;
    out.saved = {Save::Stored, total.text(), finishedNow ? kFinished : kStarted};
    return out;
}

// The object's choices replaced by these, held back to go with the commit.
void writeChoices(Connection& db, Id project, Id judge, Id object, const std::vector<std::pair<Id, Id>>& choices)
{
    // The delete is queued before the insert, so the old choices go first when the queue runs at
    // commit.
    db.prepare("DELETE FROM sco WHERE prjid = ? AND empid = ? AND objid = ?")
        ->bindAll(project, judge, object)
        .executeLater();
    // As one statement, whatever their number.
    std::string insert = "INSERT INTO sco (prjid, empid, objid, ysid, itemid) VALUES ";
    // One group of five placeholders per choice; checkSave only passes saves that cover at least
    // one element, so the list is never empty.
    for (size_t i = 0; i < choices.size(); ++i)
        insert += i ? ", (?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?)";
    auto rows = db.prepare(insert);
    int at = 0;
    for (const auto& [element, level] : choices)
        for (const Id value : {project, judge, object, element, level})
            rows->bind(++at, value);
    rows->executeLater();
}

Saved storeChoices(Connection& db, Id project, Id judge, Id object, std::optional<int> kind,
                   const std::vector<Id>& levels, std::optional<std::int64_t> revision)
{
    // Grounds are read inside the transaction; a rejected save is never committed, so nothing is
    // written.
    db::Transaction transaction(db);
    ProjectGround ground;
    const JudgeGround judgeOf = saveGround(db, project, judge, object, ground);
    const Checked checked = checkSave(ground, judgeOf, kind, levels, revision);
    if (checked.saved.answer == Save::Stored) {
        writeChoices(db, project, judge, object, checked.choices);
        transaction.commit();
    }
    return checked.saved;
}

} // namespace

bool replaceChoices(Connection& db, Id project, Id judge, Id object, int kind, const std::vector<Id>& levels)
{
    // Without a revision, Changed cannot arise; true only when the choices were stored.
    return storeChoices(db, project, judge, object, kind, levels, std::nullopt).answer == Save::Stored;
}

Save replaceChoicesAt(Connection& db, Id project, Id judge, Id object, int kind, const std::vector<Id>& levels,
                      std::int64_t revision)
{
    return storeChoices(db, project, judge, object, kind, levels, revision).answer;
}

std::vector<Saved> saveAtRevisions(Connection& db, const std::vector<SaveOrder>& orders)
{
    // A lone order takes the single-statement path, in its own transaction.
    if (orders.size() == 1) {
        const SaveOrder& order = orders.front();
        return {storeChoices(db, order.project, order.judge, order.object, std::nullopt, order.levels, order.revision)};
    }
    std::vector<Saved> out;
    // No orders: no transaction is opened and nothing is read.
    if (orders.empty())
        return out;
    db::Transaction transaction(db);
    // The writer's lock keeps every project and template as read until the commit.
    std::map<Id, std::set<Id>> judgesOf;
    // Judges are grouped per project, so each BatchGround reads only the judges its saves name.
    for (const SaveOrder& order : orders)
        judgesOf[order.project].insert(order.judge);
    std::map<Id, BatchGround> grounds;
    for (const auto& [project, judges] : judgesOf)
        grounds.try_emplace(project, db, project, judges);
    // Each save is checked on the grounds and the saves before it; what it
    // stores goes with the commit, after what they store.
    for (const SaveOrder& order : orders) {
        BatchGround& ground = grounds.at(order.project);
        // No kind is passed, so batch saves are accepted for projects of any kind.
        const Checked checked = checkSave(ground.project(), ground.of(order.judge, order.object), std::nullopt,
                                          order.levels, order.revision);
        out.push_back(checked.saved);
        if (checked.saved.answer != Save::Stored)
            continue;
        ground.stored(order.judge, order.object);
        writeChoices(db, order.project, order.judge, order.object, checked.choices);
    }
    // Committed even when some saves were refused; only stored ones queued writes.
    transaction.commit();
    return out;
}

// One row of six strings per judge of each project of the kind: project id, name, judge id, judge
// name, assigned objects and saved objects.
FlatList board(Connection& db, int kind)
{
    auto projects = db.prepare("SELECT id, prjname FROM prj WHERE bs = ? ORDER BY id");
    projects->bindAll(kind);
    std::vector<std::pair<Id, std::string>> list;
    while (projects->step())
        list.emplace_back(projects->integer(0), projects->text(1));
    FlatList out;
    for (const auto& [project, name] : list) {
        const Progress p = progressOf(db, project);
        // Judges in the order of their first assignment.
        auto judgesOf = db.prepare("SELECT j.empid, y.empname, MIN(j.id) AS first FROM prj_judge j"
                                   " INNER JOIN yuangong y ON y.id = j.empid WHERE j.prjid = ?"
                                   " GROUP BY j.empid, y.empname ORDER BY first");
        judgesOf->bindAll(project);
        while (judgesOf->step()) {
            const Id judge = judgesOf->integer(0);
            const auto assigned = p.objectsOf.find(judge);
            // A judge found here but absent from the progress map reports 0 objects.
            const size_t objects = assigned == p.objectsOf.end() ? 0 : assigned->second.size();
            out.insert(out.end(), {std::to_string(project), name, judgesOf->text(0), judgesOf->text(1),
                                   std::to_string(objects), std::to_string(savedObjects(p, judge))});
        }
    }
    return out;
}

// Projects where the judge holds an assignment, or only the given one; eight strings each: id,
// name, kind, template, revision, his object count, saved count and state.
FlatList judgeTasks(Connection& db, Id judge, std::optional<Id> project)
{
    std::unique_ptr<db::Statement> projects;
    if (project) {
        projects = db.prepare("SELECT p.id, p.prjname, p.bs, p.tplid, p.rev FROM prj p WHERE p.id = ? AND EXISTS"
                              " (SELECT 1 FROM prj_judge j WHERE j.empid = ? AND j.prjid = p.id)");
        projects->bindAll(*project, judge);
    } else {
        projects = db.prepare("SELECT p.id, p.prjname, p.bs, p.tplid, p.rev FROM prj p WHERE EXISTS"
                              " (SELECT 1 FROM prj_judge j WHERE j.empid = ? AND j.prjid = p.id) ORDER BY p.bs, p.id");
        projects->bindAll(judge);
    }
    std::vector<std::array<std::string, 5>> rows;
    std::vector<Id> ids;
    while (projects->step()) {
        rows.push_back({projects->text(0), projects->text(1), projects->text(2), projects->text(3), projects->text(4)});
        ids.push_back(projects->integer(0));
    }
    FlatList out;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only this judge's rows are read, which is enough because every lookup below is for him.
        const Progress p = progressOf(db, ids[i], judge);
        const auto assigned = p.objectsOf.find(judge);
        const size_t objects = assigned == p.objectsOf.end() ? 0 : assigned->second.size();
        const std::string state = finished(p, judge) ? kFinished : started(p, judge) ? kStarted : kNotStarted;
        out.insert(out.end(), rows[i].begin(), rows[i].end());
        out.insert(out.end(), {std::to_string(objects), std::to_string(savedObjects(p, judge)), state});
    }
    return out;
}

FlatList elementsWithWeights(Connection& db, Id templateId)
{
    // Five strings per element: id, dimension name, element name, gs and qz.
    auto query = db.prepare("SELECT e.id, e.wdname, e.ysname, e.gs, e.qz FROM tpl_ys e WHERE e.tplid = ?"
                            " ORDER BY e.px, e.id");
    query->bindAll(templateId);
    FlatList out;
    while (query->step())
        for (int c = 0; c < 5; ++c)
            out.push_back(query->text(c));
    return out;
}

bool deleteChoices(Connection& db, Id project, Id judge, Id object, int kind)
{
    // Nothing is deleted unless the judge is assigned this object in a project of the kind.
    if (!judges(db, project, judge, object, kind))
        return false;
    // Runs at once and removes every choice of the judge on the object.
    db.prepare("DELETE FROM sco WHERE prjid = ? AND empid = ? AND objid = ?")->bindAll(project, judge, object).execute();
    return true;
}

// Replaces the judge's single choice for the level's element. The level must belong to the
// project's template; any refusal returns before commit, so nothing is written.
bool insertChoice(Connection& db, Id project, Id judge, Id level, Id object, int kind)
{
    db::Transaction transaction(db);
    if (!judges(db, project, judge, object, kind))
        return false;
    auto element = db.prepare("SELECT i.ysid FROM tpl_item i INNER JOIN prj p ON p.tplid = i.tplid"
                              " WHERE p.id = ? AND i.id = ?");
    element->bindAll(project, level);
    if (!element->step())
        return false;
    const Id elementId = element->integer(0);
    // Queued before the insert, so an earlier choice on the same element is removed first.
    db.prepare("DELETE FROM sco WHERE prjid = ? AND empid = ? AND objid = ? AND ysid = ?")
        ->bindAll(project, judge, object, elementId)
        .executeLater();
    db.prepare("INSERT INTO sco (prjid, empid, objid, ysid, itemid) VALUES (?, ?, ?, ?, ?)")
        ->bindAll(project, judge, object, elementId, level)
        .executeLater();
    transaction.commit();
    return true;
}

bool deleteProjectChoices(Connection& db, Id project, int kind)
{
    if (!projectExists(db, project, kind))
        return false;
    // Removes every judge's choices in the project once its kind is confirmed.
    db.prepare("DELETE FROM sco WHERE prjid = ?")->bindAll(project).execute();
    return true;
}

bool deleteProjectTotals(Connection& db, Id project, int kind)
{
    return projectExists(db, project, kind);
}

} // namespace rw::sco
