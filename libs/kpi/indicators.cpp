/*
 * Keeps the indicator library in three tables: dimensions in wd, elements in ys under a dimension,
 * and numbered levels in gw_srl_Data under an element. The steps find or create a dimension and an
 * element by name, then add or change one level. saveIndicator runs these steps in one transaction
 * after checking that the level number is free. When a level moves to another element, the emptied
 * element and dimension are removed, and tidy does the same for a whole kind. indicators reads the
 * joined rows back as a flat list of texts.
 */
#include "indicators.h"

#include "db/transaction.h"
#include "util/text.h"

namespace rw::kpi {

using db::Connection;

namespace steps {

namespace {

Id firstId(db::Statement& query)
{
    // Answers the first column of the first row, or 0 when the query has no row; callers take 0 as
    // not found.
    return query.step() ? query.integer(0) : 0;
}

} // namespace

Id dimensionFor(Connection& db, int kind, const std::string& name)
{
    auto find = db.prepare("SELECT id FROM wd WHERE bs = ? AND wdname = ?");
    find->bindAll(kind, name);
    // An existing dimension of that kind and name is reused, so each name is stored once per kind.
    if (const Id found = firstId(*find))
        return found;
    db.prepare("INSERT INTO wd (bs, wdname) VALUES (?, ?)")->bindAll(kind, name).execute();
    // After the insert the lookup runs again, so the id answered is the one the SELECT finds.
    return dimensionFor(db, kind, name);
}

Id elementFor(Connection& db, Id dimension, const std::string& name, std::int64_t weight, const std::string& summary)
{
    auto find = db.prepare("SELECT id FROM ys WHERE wdid = ? AND ysname = ?");
    find->bindAll(dimension, name);
    // An existing element keeps its stored weight and summary; the values given are used only when
    // the element is created.
    if (const Id found = firstId(*find))
        return found;
    db.prepare("INSERT INTO ys (wdid, ysname, qz, gs) VALUES (?, ?, ?, ?)")
        ->bindAll(dimension, name, weight, summary)
        .execute();
    return elementFor(db, dimension, name, weight, summary);
}

void setElementWeight(Connection& db, Id element, std::int64_t weight)
{
    db.prepare("UPDATE ys SET qz = ? WHERE id = ?")->bindAll(weight, element).execute();
}

void setElementSummary(Connection& db, Id element, const std::string& summary)
{
    db.prepare("UPDATE ys SET gs = ? WHERE id = ?")->bindAll(summary, element).execute();
}

Id levelOf(Connection& db, Id element, std::int64_t level)
{
    auto find = db.prepare("SELECT id FROM gw_srl_Data WHERE ysid = ? AND jb = ?");
    find->bindAll(element, level);
    return firstId(*find);
}

void addLevel(Connection& db, const Indicator& in, Id dimension, Id element)
{
    db.prepare("INSERT INTO gw_srl_Data (bs, msid, ysid, jb, dy, dz) VALUES (?, ?, ?, ?, ?, ?)")
        ->bindAll(in.kind, dimension, element, in.level, in.definition, in.points)
        .execute();
}

void changeLevel(Connection& db, Id id, const Indicator& in, Id dimension, Id element)
{
    db.prepare("UPDATE gw_srl_Data SET msid = ?, ysid = ?, jb = ?, dy = ?, dz = ? WHERE id = ?")
        ->bindAll(dimension, element, in.level, in.definition, in.points, id)
        .execute();
}

} // namespace steps

namespace {

// Drops the element when no level is left in it, and its dimension when no
// element is left in that.
void dropIfEmpty(Connection& db, Id element)
{
    auto owner = db.prepare("SELECT wdid FROM ys WHERE id = ?");
    owner->bindAll(element);
    // An element id with no row ends the work, and nothing is deleted for it.
    if (!owner->step())
        return;
    const Id dimension = owner->integer(0);
    // Each delete carries its own NOT EXISTS check, so an element that still holds a level stays.
    db.prepare("DELETE FROM ys WHERE id = ? AND NOT EXISTS (SELECT 1 FROM gw_srl_Data WHERE ysid = ?)")
        ->bindAll(element, element)
        .execute();
    // Runs after the element delete, so a dimension whose last element was just removed goes too.
    db.prepare("DELETE FROM wd WHERE id = ? AND NOT EXISTS (SELECT 1 FROM ys WHERE wdid = ?)")
        ->bindAll(dimension, dimension)
        .execute();
}

} // namespace

FlatList indicators(Connection& db, const std::string& dimensionId, const std::string& elementId, int kind)
{
    // Only kinds 1 and 2 have a library; any other kind answers an empty list.
    if (kind != 1 && kind != 2)
        return {};
    std::string sql = "SELECT d.id, w.wdname, y.ysname, y.qz, d.jb, d.dy, d.dz, y.id AS ysid, y.gs"
                      " FROM gw_srl_Data d INNER JOIN ys y ON d.ysid = y.id INNER JOIN wd w ON y.wdid = w.id"
                      " WHERE w.bs = ?";
    std::vector<Id> filters;
    // The dimension filter comes before the element filter, so their ids are bound in that order
    // after the kind.
    for (const auto& [text, fragment] : {std::pair{&dimensionId, " AND w.id = ?"}, std::pair{&elementId, " AND y.id = ?"}}) {
        const std::string value = trimmed(*text);
        // Example: dimensionId " 5 " and elementId "0" add only " AND w.id = ?", and 5 is bound at
        // index 2, after the kind at index 1.
        if (value.empty() || value == "0")
            continue;
        const auto id = parseInteger(value);
        if (!id)
            return {}; // an id that is no number names no record
        sql += fragment;
        filters.push_back(*id);
    }
    sql += " ORDER BY w.id, y.id, d.jb, d.id";
    auto query = db.prepare(sql);
    int index = 0;
    query->bind(++index, std::int64_t(kind));
    for (const Id id : filters)
        query->bind(++index, id);
    FlatList out;
    // Kind 1 takes the first 8 columns and leaves out y.gs, while kind 2 takes all 9, so each
    // record fills one stride of the flat list.
    const size_t fields = strideOf(kind);
    while (query->step())
        for (size_t i = 0; i < fields; ++i)
            out.push_back(query->text(static_cast<int>(i)));
    return out;
}

int saveIndicator(Connection& db, const Indicator& in, std::optional<Id> editedId)
{
    db::Transaction transaction(db);
    Id oldElement = 0;
    if (editedId) {
        // The bs check makes the id of a level of the other kind count as unknown.
        auto edited = db.prepare("SELECT ysid FROM gw_srl_Data WHERE id = ? AND bs = ?");
        edited->bindAll(*editedId, in.kind);
        if (!edited->step())
            return kSaveFailed;
        // The old element is read before changeLevel moves the level, because dropIfEmpty needs it
        // afterwards.
        oldElement = edited->integer(0);
    }
    const Id dimension = steps::dimensionFor(db, in.kind, in.dimension);
    const Id element = steps::elementFor(db, dimension, in.element, in.weight, in.summary);
    const Id sameLevel = steps::levelOf(db, element, in.level);
    // A level edited without changing its number finds itself here, which is allowed; any other
    // level with that number refuses the save.
    if (sameLevel != 0 && (!editedId || sameLevel != *editedId))
        return kLevelExists; // the transaction rolls back what was created
    // Only kind 2 overwrites the summary of an existing element.
    if (in.kind == 2)
        steps::setElementSummary(db, element, in.summary);
    if (editedId) {
        steps::changeLevel(db, *editedId, in, dimension, element);
        if (oldElement != element)
            dropIfEmpty(db, oldElement);
    } else {
        steps::addLevel(db, in, dimension, element);
    }
    transaction.commit();
    return kSaved;
}

bool deleteLevel(Connection& db, Id id)
{
    // True only when a row with that id was removed; its element and dimension are left for tidy.
    return db.prepare("DELETE FROM gw_srl_Data WHERE id = ?")->bindAll(id).execute() > 0;
}

void tidy(Connection& db, int kind)
{
    db::Transaction transaction(db);
    // Elements go first, so the dimension delete that follows sees the elements just removed.
    db.prepare("DELETE FROM ys WHERE wdid IN (SELECT id FROM wd WHERE bs = ?)"
               " AND NOT EXISTS (SELECT 1 FROM gw_srl_Data WHERE gw_srl_Data.ysid = ys.id)")
        ->bindAll(kind)
        .execute();
    db.prepare("DELETE FROM wd WHERE bs = ? AND NOT EXISTS (SELECT 1 FROM ys WHERE ys.wdid = wd.id)")
        ->bindAll(kind)
        .execute();
    transaction.commit();
}

} // namespace rw::kpi
