// Evaluation projects: a name and template per kind, the evaluated objects
// in order, each with its judges and their weights.
#pragma once

#include "assignments.h"
#include "db/driver.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rw::prj {

using FlatList = std::vector<std::string>;

// Answers of a save and a delete.
enum Result {
    kFailed = -1,
    kNameTaken = 0,
    kDone = 1,
    kTemplateHasScores = -2, // another template while choices are stored
    kChangedMeanwhile = -3,  // saved by someone else since it was loaded, or gone
    kScoresWouldGo = -4,     // it would drop stored choices nobody agreed to drop
};

// A judge of an object: (object id, judge id).
using Place = std::pair<Id, Id>;

// What a save of an existing project must find, checked where it writes.
struct SaveGuard {
    // The revision the editor loaded; nothing: not checked.
    std::optional<std::int64_t> revision;
    // The judges of objects whose stored choices may go with them.
    std::set<Place> mayDrop;
};

// Project id, name, template id of the kind's projects whose name contains
// the filter, in the order they were made.
FlatList projects(db::Connection& db, const std::string& filter, int kind);
// Project id, object name, object id: every project's objects in order.
FlatList projectObjects(db::Connection& db, int kind);
// Project id, judge name, judge id, weight, object id: every object's
// judges in order.
FlatList projectJudges(db::Connection& db, int kind);
// Project id, judge name, judge id: each project's judges once each.
FlatList projectScorers(db::Connection& db, int kind);
// Pairs of id and name: selector 0 the project's objects, 1 its judges.
FlatList projectMembers(db::Connection& db, Id project, int selector, int kind);

// The project's revision, raised by every save; nothing when the project
// of that kind does not exist.
std::optional<std::int64_t> revision(db::Connection& db, Id project, int kind);

// Object id, judge id, object name, judge name of each judge of an object
// who has stored choices there and whom these assignments no longer hold.
FlatList scoresLost(db::Connection& db, Id project, int kind, const std::vector<Assignment>& assignments);

// Adds (no id) or replaces a project in one transaction, with every check
// made inside it.  A judge who leaves an object takes his choices for it
// along only when the guard allows it; otherwise the save is refused
// (kScoresWouldGo).  Changing the template of a project with choices is
// refused.
int saveProject(db::Connection& db, const std::string& name, Id templateId, std::optional<Id> id, int kind,
                const std::vector<Assignment>& assignments, const SaveGuard& guard = {});

// The project with its objects, judges and choices, in one transaction.
int deleteProject(db::Connection& db, Id id, int kind);

// Removes the choices stored for a project.
void deleteChoices(db::Connection& db, Id project);

} // namespace rw::prj
