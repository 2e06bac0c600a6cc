// The indicator libraries: dimensions, elements and their levels, one
// library per kind, kept in wd, ys and gw_srl_Data.
#pragma once

#include "db/driver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rw::kpi {

using Id = std::int64_t;
using FlatList = std::vector<std::string>;

// Answers of a save.
enum SaveResult { kSaveFailed = -1, kLevelExists = 0, kSaved = 1 };

// What the numbers of an indicator may be.
inline constexpr std::int64_t kLargestWeight = 1000;
inline constexpr std::int64_t kLargestLevel = 999'999;
inline constexpr std::int64_t kLargestPoints = 999'999;

struct Indicator {
    int kind = 0; // 1 or 2
    std::string dimension, element, summary, definition;
    std::int64_t weight = 100, level = 0, points = 0;
};

// Records of a kind: id, dimension, element, weight, level, definition,
// point value, element id, and (kind 2) the element summary.  In the order
// the dimensions and elements were created, levels as numbers.  A dimension
// or element id of "" or "0" does not filter.
FlatList indicators(db::Connection& db, const std::string& dimensionId, const std::string& elementId, int kind);
inline size_t strideOf(int kind) { return kind == 2 ? 9 : 8; }

// Adds a level (no id) or changes the level with that id, finding or
// creating its dimension and element by name, in one transaction.  A level
// added to an element that exists takes the element's weight; the element's
// summary becomes the one given (kind 2).  kLevelExists when another level
// of that element has the number; kSaveFailed for an unknown id.
int saveIndicator(db::Connection& db, const Indicator& indicator, std::optional<Id> editedId);

// True when a level was deleted.
bool deleteLevel(db::Connection& db, Id id);

// Removes the kind's elements without levels, then its dimensions without
// elements.
void tidy(db::Connection& db, int kind);

// The steps a save and an import share; each runs in the caller's
// transaction.
namespace steps {
Id dimensionFor(db::Connection& db, int kind, const std::string& name);
// The element of that name in the dimension; created with the weight and
// summary when missing.  Answers its id.
Id elementFor(db::Connection& db, Id dimension, const std::string& name, std::int64_t weight,
              const std::string& summary);
void setElementWeight(db::Connection& db, Id element, std::int64_t weight);
void setElementSummary(db::Connection& db, Id element, const std::string& summary);
// The level of that number in the element, 0 when there is none.
Id levelOf(db::Connection& db, Id element, std::int64_t level);
void addLevel(db::Connection& db, const Indicator& indicator, Id dimension, Id element);
void changeLevel(db::Connection& db, Id id, const Indicator& indicator, Id dimension, Id element);
} // namespace steps

} // namespace rw::kpi
