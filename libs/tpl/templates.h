// Evaluation templates: a name per kind and its rows, one per level of an
// element, each level with an id that stored choices point at.
#pragma once

#include "db/driver.h"
#include "template_grid.h"

#include <optional>
#include <string>
#include <vector>

namespace rw::tpl {

using Id = std::int64_t;
using FlatList = std::vector<std::string>;

// Answers of a save.
enum SaveResult {
    kSaveFailed = -1,
    kNameTaken = 0,
    kSaved = 1,
    kScoredOn = -2,         // it would change what stored choices were scored on
    kChangedMeanwhile = -3, // saved by someone else since it was loaded, or gone
};
// Answers of a delete.
enum DeleteResult { kDeleteFailed = -1, kTemplateInUse = 0, kDeleted = 1 };

// Pairs of name and id of the kind's templates whose name contains the
// filter (all for an empty one), in the order they were made.
FlatList templateNames(db::Connection& db, const std::string& filter, int kind);

// Item records (10 strings: template name, dimension, template id, element,
// element id, weight, level, definition, points, summary) of all templates
// of the kind, or of one template; templates in the order they were made,
// each one's rows in the editor's order.
FlatList templateItems(db::Connection& db, int kind, std::optional<Id> only);

// Whether no other template of the kind has the name.
bool nameIsFree(db::Connection& db, const std::string& name, std::optional<Id> own, int kind);

// The template's revision, raised by every save; nothing when there is no
// such template.
std::optional<std::int64_t> revision(db::Connection& db, Id id);

// Adds (no id) or replaces a template's name and rows in one transaction.
// Levels that stay (same dimension, element and level) keep their ids.
// Once choices are stored on a template, only its texts (name, definitions,
// summaries) and its order may change: a save that would change its
// elements, weights, levels or points is refused (kScoredOn).  With a
// revision, a save finding the template at another one is refused
// (kChangedMeanwhile).  Nothing changes when a save is refused.
int saveTemplate(db::Connection& db, const std::string& name, std::optional<Id> id, int kind,
                 const std::vector<TemplateRow>& rows, std::optional<std::int64_t> loadedRevision = std::nullopt);

// kTemplateInUse while a project uses it.
int deleteTemplate(db::Connection& db, Id id);

// Selector 0: the kind's dimensions that have indicator levels; selector 1:
// the elements of that dimension that have levels.  Pairs of id and name.
FlatList dimensionsAndElements(db::Connection& db, int selector, const std::string& parentId, int kind);

} // namespace rw::tpl
