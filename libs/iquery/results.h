// Reading a project's stored results for the statistics window: objects,
// judges with their weights, the template's elements, every choice and
// every judge's total per object.
#pragma once

#include "db/driver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rw::iquery {

using Id = std::int64_t;
using FlatList = std::vector<std::string>;

// Query kind 0 or 2: object id, name, department [, post]; query kind 1:
// one record per object and judge: object id, name, department, judge id
// [, post].  Objects in the order added, judges in assignment order.
FlatList objects(db::Connection& db, Id project, int query, int kind);
// Query kind 0 or 2: judge id, weight, judge name, object id, per object
// and judge; query kind 1: judge id, judge name, each judge once.
FlatList judges(db::Connection& db, Id project, int query, int kind);
// Dimension id, element id, dimension name, element name.
FlatList elements(db::Connection& db, Id project);
// Dimension id, element id, element weight, level, level id, points,
// dimension name, judge id, object id: one per stored choice of a judge
// still assigned to the object.
FlatList details(db::Connection& db, Id project, int kind);
// Judge id, object id, total (the sum of the judge's points for it).
FlatList totals(db::Connection& db, Id project, int kind);

} // namespace rw::iquery
