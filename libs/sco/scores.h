// Stored choices: one level of a template element per project, judge and
// object; a judge's total for an object is the sum of its levels' points.
#pragma once

#include "db/driver.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rw::sco {

using Id = std::int64_t;
using FlatList = std::vector<std::string>;

inline constexpr const char* kNotStarted = "未评估";
inline constexpr const char* kStarted = "评估中";
inline constexpr const char* kFinished = "已完成";

// The employee with that id; nothing for an unknown one.
std::optional<Id> judgeOf(db::Connection& db, const std::string& userId);

// Task records (project id, name, template id, state) of the kind: a
// judge's projects with his state, or (no judge) every project with how
// many of its judges have finished.
FlatList tasks(db::Connection& db, int kind, std::optional<Id> judge);
// Object records of those projects: project id, name, object id, duty,
// then department (kind 1) or post and department (kind 2).
FlatList taskObjects(db::Connection& db, int kind, std::optional<Id> judge);
// Element records (dimension id, element id, dimension, element) and level
// records (dimension id, element id, template id, level, definition,
// points, level id, [summary]) of a template, in its order.
FlatList templateElements(db::Connection& db, Id templateId);
FlatList templateLevels(db::Connection& db, Id templateId, int kind);
// Level id, points and element id of every level of a template: what a
// total needs, and its rule of one level per element.
FlatList levelPoints(db::Connection& db, Id templateId);
// Choice records (object id, dimension id, element id, level id, points)
// of a judge in a project.
FlatList choices(db::Connection& db, Id project, Id judge, int kind);

// Whether the judge scores the object in that project of that kind.
bool judges(db::Connection& db, Id project, Id judge, Id object, int kind);

// The object's stored choices replaced by these levels, one of each element
// of the template, in one transaction; false (nothing changed) when the
// judge does not score the object, a level is not of the project's
// template, two levels share an element or an element has none.
bool replaceChoices(db::Connection& db, Id project, Id judge, Id object, int kind, const std::vector<Id>& levels);

// The same, on the project as it stood at this revision: a project changed
// since (or gone) stores nothing.  Checked in the storing transaction.
enum class Save { Stored, Refused, Changed };
Save replaceChoicesAt(db::Connection& db, Id project, Id judge, Id object, int kind, const std::vector<Id>& levels,
                      std::int64_t revision);

// A save at a revision for a page that shows what it stored: on Stored, the
// object's total and the judge's state of the project after it, read in
// the storing transaction.  The project is of either kind (its own).
struct SaveOrder {
    Id project = 0, judge = 0, object = 0;
    std::int64_t revision = 0;
    std::vector<Id> levels;
};
struct Saved {
    Save answer = Save::Refused;
    std::string total, state;
};
// Every order stored or refused on its own checks, in one transaction with
// one commit: the saves that arrive together from many judges.  Each
// order's checks see the orders before it.
std::vector<Saved> saveAtRevisions(db::Connection& db, const std::vector<SaveOrder>& orders);

// How far the judges of the kind's projects are: per project and judge,
// project id, project name, judge id, judge name, objects, objects saved
// (every element chosen).  No scores.
FlatList board(db::Connection& db, int kind);

// The judge's projects of both kinds, each with project id, name, kind,
// template id, revision, the judge's objects, those saved, and the judge's
// state ("未评估", "评估中", "已完成"); read through the judge's own rows.
// With a project, only that one (nothing when the judge has no part in it).
FlatList judgeTasks(db::Connection& db, Id judge, std::optional<Id> project = std::nullopt);

// The elements of a template in its order: element id, dimension, element,
// summary, weight.
FlatList elementsWithWeights(db::Connection& db, Id templateId);
// Removes the judge's choices for the object.
bool deleteChoices(db::Connection& db, Id project, Id judge, Id object, int kind);
// Stores one level, replacing the judge's choice for its element.
bool insertChoice(db::Connection& db, Id project, Id judge, Id level, Id object, int kind);

// True when the project of that kind exists; its choices are then gone.
bool deleteProjectChoices(db::Connection& db, Id project, int kind);
// The project's summary data: totals are derived from the choices, so
// there is nothing kept apart to remove; true when the project exists.
bool deleteProjectTotals(db::Connection& db, Id project, int kind);

// What a project's template holds now, for checking choices.
struct TemplateLevels {
    std::map<Id, Id> elementOf; // level id -> element id
    std::set<Id> elements;
};
TemplateLevels projectLevels(db::Connection& db, Id project);

} // namespace rw::sco
