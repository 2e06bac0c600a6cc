// Evaluation projects: a name and template per kind, the evaluated objects
// in order, each with its judges and their weights.
#pragma once

#include "assignments.h"
#include "db/driver.h"

#include <optional>
#include <string>
#include <vector>

namespace rw::prj {

using FlatList = std::vector<std::string>;

// Answers of a save and a delete.
enum Result { kFailed = -1, kNameTaken = 0, kDone = 1, kTemplateHasScores = -2 };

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

// Adds (no id) or replaces a project in one transaction.  Removing an
// object, or a judge of an object, removes that judge's choices for it;
// changing the template of a project with choices is refused.
int saveProject(db::Connection& db, const std::string& name, Id templateId, std::optional<Id> id, int kind,
                const std::vector<Assignment>& assignments);

// The project with its objects, judges and choices, in one transaction.
int deleteProject(db::Connection& db, Id id, int kind);

// Removes the choices stored for a project.
void deleteChoices(db::Connection& db, Id project);

} // namespace rw::prj
