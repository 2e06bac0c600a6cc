/*
 * Reads and writes the projects of one kind. A project is a prj row with name, template and
 * revision, and it owns objects in prj_obj ordered by px, the judges of each object with weight qz
 * in prj_judge, and stored choices in sco. The readers answer flat lists of texts in fixed
 * strides. saveProject checks everything inside one transaction: the revision, the template, that
 * every object and judge exists, that the name is free, and which choices are at risk. Only then
 * does it rewrite objects and judges and remove the choices agreed to go. scoredPlacesLeaving
 * serves both that check and scoresLost, so the editor is warned of the same places a save weighs
 * against mayDrop.
 */
#include "projects.h"

#include "db/present_ids.h"
#include "db/row_batch.h"
#include "db/transaction.h"
#include "util/text.h"

#include <set>

namespace rw::prj {

using db::Connection;

namespace {

// The name of an evaluated object: a post for kind 1, an employee for 2.
const char* objectJoin(int kind)
{
    // Any kind other than 1 joins employees, as kind 2 does.
    return kind == 1 ? " INNER JOIN gangwei n ON n.id = o.objid" : " INNER JOIN yuangong n ON n.id = o.objid";
}
const char* objectName(int kind)
{
    return kind == 1 ? "n.gwname" : "n.empname";
}

// Binds the id at index 1 and, when given, the kind at index 2; true when the query gives a row.
bool exists(Connection& db, const char* sql, Id id, std::optional<int> kind = std::nullopt)
{
    auto query = db.prepare(sql);
    query->bind(1, id);
    if (kind)
        query->bind(2, std::int64_t(*kind));
    return query->step();
}

} // namespace

FlatList projects(Connection& db, const std::string& filter, int kind)
{
    auto query = db.prepare("SELECT id, prjname, tplid FROM prj WHERE bs = ? ORDER BY id");
    query->bindAll(kind);
    const std::string wanted = trimmed(filter);
    FlatList out;
    while (query->step()) {
        std::string name = query->text(1);
        // The filter is a plain substring match on the stored name, done here rather than in SQL;
        // an empty or blank filter keeps every project.
        if (!wanted.empty() && name.find(wanted) == std::string::npos)
            continue;
        out.push_back(query->text(0));
        out.push_back(std::move(name));
        out.push_back(query->text(2));
    }
    return out;
}

FlatList projectObjects(Connection& db, int kind)
{
    // Answers triples of project id, object name and object id; the inner join leaves out an
    // object whose post or employee row is missing.
    auto query = db.prepare(std::string("SELECT o.prjid, ") + objectName(kind) +
                            " AS objname, o.objid FROM prj p INNER JOIN prj_obj o ON o.prjid = p.id" +
                            objectJoin(kind) + " WHERE p.bs = ? ORDER BY p.id, o.px");
    query->bindAll(kind);
    FlatList out;
    while (query->step())
        for (int c = 0; c < 3; ++c)
            out.push_back(query->text(c));
    return out;
}

FlatList projectJudges(Connection& db, int kind)
{
    // Answers five entries per judge: project, judge name, judge id, weight and object; the join
    // on prj_obj keeps only judges of objects the project lists.
    auto query = db.prepare("SELECT j.prjid, e.empname, j.empid, j.qz, j.objid FROM prj p"
                            " INNER JOIN prj_obj o ON o.prjid = p.id"
                            " INNER JOIN prj_judge j ON j.prjid = p.id AND j.objid = o.objid"
                            " INNER JOIN yuangong e ON e.id = j.empid WHERE p.bs = ? ORDER BY p.id, o.px, j.px");
    query->bindAll(kind);
    FlatList out;
    while (query->step())
        for (int c = 0; c < 5; ++c)
            out.push_back(query->text(c));
    return out;
}

// firstat ranks a judge's place as object px times 100000 plus judge px. For example, object 2
// with judge 3 gives 200003, so object order wins while judge px stays below 100000. Answers
// triples of project, name and id.
FlatList projectScorers(Connection& db, int kind)
{
    // Each judge once, where he first appears in the project.
    auto query = db.prepare("SELECT j.prjid, e.empname, j.empid, MIN(o.px * 100000 + j.px) AS firstat FROM prj p"
                            " INNER JOIN prj_obj o ON o.prjid = p.id"
                            " INNER JOIN prj_judge j ON j.prjid = p.id AND j.objid = o.objid"
                            " INNER JOIN yuangong e ON e.id = j.empid WHERE p.bs = ?"
                            " GROUP BY j.prjid, e.empname, j.empid ORDER BY j.prjid, firstat");
    query->bindAll(kind);
    FlatList out;
    while (query->step())
        for (int c = 0; c < 3; ++c)
            out.push_back(query->text(c));
    return out;
}

FlatList projectMembers(Connection& db, Id project, int selector, int kind)
{
    FlatList out;
    // A project of another kind, or no project at all, answers an empty list.
    if (!exists(db, "SELECT id FROM prj WHERE id = ? AND bs = ?", project, kind))
        return out;
    if (selector == 0) {
        auto query = db.prepare(std::string("SELECT o.objid, ") + objectName(kind) + " AS objname FROM prj_obj o" +
                                objectJoin(kind) + " WHERE o.prjid = ? ORDER BY o.px");
        query->bindAll(project);
        while (query->step()) {
            out.push_back(query->text(0));
            out.push_back(query->text(1));
        }
    } else if (selector == 1) {
        // Lists each judge once, ordered by first appearance as in projectScorers.
        auto query = db.prepare("SELECT j.empid, e.empname, MIN(o.px * 100000 + j.px) AS firstat FROM prj_judge j"
                                " INNER JOIN prj_obj o ON o.prjid = j.prjid AND o.objid = j.objid"
                                " INNER JOIN yuangong e ON e.id = j.empid WHERE j.prjid = ?"
                                " GROUP BY j.empid, e.empname ORDER BY firstat");
        query->bindAll(project);
        while (query->step()) {
            out.push_back(query->text(0));
            out.push_back(query->text(1));
        }
    }
    return out;
}

std::optional<std::int64_t> revision(Connection& db, Id project, int kind)
{
    auto query = db.prepare("SELECT rev FROM prj WHERE id = ? AND bs = ?");
    query->bindAll(project, kind);
    // Answers nullopt when the project does not exist in that kind; scoresLost uses this as its
    // existence check.
    if (!query->step())
        return std::nullopt;
    return query->integer(0);
}

namespace {

// The judges of objects that the project holds now and the assignments no
// longer do, and who have stored choices there.
std::vector<Place> scoredPlacesLeaving(Connection& db, Id project, const std::vector<Assignment>& assignments)
{
    std::set<Place> staying;
    // The places the new assignments keep, as object and judge id pairs.
    for (const Assignment& a : assignments)
        for (const Judge& judge : a.judges)
            staying.insert({a.object, judge.id});
    // Where choices are stored, read at once.
    std::set<Place> chosen;
    {
        auto stored = db.prepare("SELECT DISTINCT objid, empid FROM sco WHERE prjid = ?");
        stored->bindAll(project);
        while (stored->step())
            chosen.insert({stored->integer(0), stored->integer(1)});
    }
    std::vector<Place> scored;
    // Walks the current judges in id order and keeps a place when the new list drops it and sco
    // holds a choice for it.
    auto current = db.prepare("SELECT objid, empid FROM prj_judge WHERE prjid = ? ORDER BY id");
    current->bindAll(project);
    while (current->step()) {
        const Place place{current->integer(0), current->integer(1)};
        if (!staying.count(place) && chosen.count(place))
            scored.push_back(place);
    }
    return scored;
}

} // namespace

FlatList scoresLost(Connection& db, Id project, int kind, const std::vector<Assignment>& assignments)
{
    FlatList out;
    // An unknown project, or one of another kind, answers an empty list.
    if (!revision(db, project, kind))
        return out;
    const std::string objectName = kind == 1 ? "SELECT gwname FROM gangwei WHERE id = ?"
                                             : "SELECT empname FROM yuangong WHERE id = ?";
    for (const Place& place : scoredPlacesLeaving(db, project, assignments)) {
        auto object = db.prepare(objectName);
        object->bindAll(place.first);
        // An object or judge whose name row is missing is shown by its id.
        const std::string objectText = object->step() ? object->text(0) : std::to_string(place.first);
        auto judge = db.prepare("SELECT empname FROM yuangong WHERE id = ?");
        judge->bindAll(place.second);
        const std::string judgeText = judge->step() ? judge->text(0) : std::to_string(place.second);
        // Four entries per place: object id, judge id, object name and judge name.
        out.insert(out.end(), {std::to_string(place.first), std::to_string(place.second), objectText, judgeText});
    }
    return out;
}

int saveProject(Connection& db, const std::string& name, Id templateId, std::optional<Id> id, int kind,
                const std::vector<Assignment>& assignments, const SaveGuard& guard)
{
    db::Transaction transaction(db);
    Id oldTemplate = 0;
    if (id) {
        auto current = db.prepare("SELECT tplid, rev FROM prj WHERE id = ? AND bs = ?");
        current->bindAll(*id, kind);
        // An edited project that is gone counts as changed when the editor sent a revision, and as
        // a plain failure otherwise.
        if (!current->step())
            return guard.revision ? kChangedMeanwhile : kFailed;
        // The revision is compared only when the guard carries one; I_save_prj sends none.
        if (guard.revision && current->integer(1) != *guard.revision)
            return kChangedMeanwhile;
        oldTemplate = current->integer(0);
    }
    if (!exists(db, "SELECT id FROM tpl WHERE id = ? AND bs = ?", templateId, kind))
        return kFailed;
    // Every object and judge must exist: asked many ids at a time.
    std::set<Id> objects, judges;
    for (const Assignment& a : assignments) {
        objects.insert(a.object);
        for (const Judge& judge : a.judges)
            judges.insert(judge.id);
    }
    const std::vector<Id> objectIds(objects.begin(), objects.end()), judgeIds(judges.begin(), judges.end());
    // The save goes on only when presentIds answers as many ids as each set holds, and each set
    // holds every id once.
    if (db::presentIds(db, kind == 1 ? "gangwei" : "yuangong", objectIds).size() != objects.size() ||
        db::presentIds(db, "yuangong", judgeIds).size() != judges.size())
        return kFailed;
    {
        // For a new project the id is taken as 0, so every project of the kind with this name
        // counts.
        auto same = db.prepare("SELECT id FROM prj WHERE bs = ? AND prjname = ? AND id <> ?");
        same->bindAll(kind, name, id.value_or(0));
        if (same->step())
            return kNameTaken;
    }

    Id project = 0;
    std::vector<Place> dropped;
    if (id) {
        project = *id;
        const bool scored = exists(db, "SELECT id FROM sco WHERE prjid = ? LIMIT 1", project);
        // A template change is refused once any choice is stored for the project, whichever judge
        // made it.
        if (oldTemplate != templateId && scored)
            return kTemplateHasScores;
        if (scored) {
            dropped = scoredPlacesLeaving(db, project, assignments);
            // Every leaving place with stored choices must be named in mayDrop; a single missing
            // one refuses the whole save.
            for (const Place& place : dropped)
                if (!guard.mayDrop.count(place))
                    return kScoresWouldGo;
        }
        // Each update raises rev by one, so an editor still holding the old revision is refused on
        // its next save.
        db.prepare("UPDATE prj SET prjname = ?, tplid = ?, rev = rev + 1 WHERE id = ?")
            ->bindAll(name, templateId, project)
            .execute();
    } else {
        db.prepare("INSERT INTO prj (bs, prjname, tplid) VALUES (?, ?, ?)")
            ->bindAll(kind, name, templateId)
            .executeLater(); // goes with the read of its id
        // The name was just checked free in this kind, so this select finds the row just inserted.
        auto made = db.prepare("SELECT id FROM prj WHERE bs = ? AND prjname = ?");
        made->bindAll(kind, name);
        if (!made->step())
            return kFailed;
        project = made->integer(0);
    }

    // The objects and judges are written afresh in the order given; the
    // choices of a judge who leaves an object go only as agreed above.
    // All or nothing: the changes may travel with the commit.
    if (id) {
        // The old rows go before the new ones are added, so px restarts at 1 for objects and for
        // the judges of each object.
        db.prepare("DELETE FROM prj_judge WHERE prjid = ?")->bindAll(project).executeLater();
        db.prepare("DELETE FROM prj_obj WHERE prjid = ?")->bindAll(project).executeLater();
    }
    db::RowBatch objectRows(db, "prj_obj", {"prjid", "objid", "px"});
    db::RowBatch judgeRows(db, "prj_judge", {"prjid", "objid", "empid", "qz", "px"});
    std::int64_t objectOrder = 0;
    for (const Assignment& a : assignments) {
        // Example: objects 7 and then 4 get px 1 and 2, and the judges of each object count again
        // from 1.
        objectRows.add({project, a.object, ++objectOrder});
        std::int64_t judgeOrder = 0;
        for (const Judge& judge : a.judges)
            judgeRows.add({project, a.object, judge.id, std::int64_t(judge.weight), ++judgeOrder});
    }
    objectRows.write();
    judgeRows.write();
    // Only the places found above are cleared, and each of them was agreed in mayDrop.
    for (const Place& place : dropped)
        db.prepare("DELETE FROM sco WHERE prjid = ? AND empid = ? AND objid = ?")
            ->bindAll(project, place.second, place.first)
            .executeLater();
    transaction.commit();
    return kDone;
}

int deleteProject(Connection& db, Id id, int kind)
{
    db::Transaction transaction(db);
    // The kind check makes a project of another kind answer kFailed, and then nothing else is
    // deleted.
    if (db.prepare("DELETE FROM prj WHERE id = ? AND bs = ?")->bindAll(id, kind).execute() == 0)
        return kFailed;
    db.prepare("DELETE FROM prj_judge WHERE prjid = ?")->bindAll(id).execute();
    db.prepare("DELETE FROM prj_obj WHERE prjid = ?")->bindAll(id).execute();
    deleteChoices(db, id);
    transaction.commit();
    return kDone;
}

void deleteChoices(Connection& db, Id project)
{
    // Removes every stored choice of the project, whichever judge made it.
    db.prepare("DELETE FROM sco WHERE prjid = ?")->bindAll(project).execute();
}

} // namespace rw::prj
