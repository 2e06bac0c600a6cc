/*
 * Stores evaluation templates as a template row (tpl), element rows (tpl_ys) and level rows
 * (tpl_item), and reads them back for the editor. saveTemplate makes every check inside one
 * transaction before it writes anything. It checks the revision, then the name, and then, if a
 * project using the template has choices, compares the stored scoring (storedScoring) with the new
 * rows' scoring (scoringOf). It then matches existing elements by name and levels by level number,
 * updates the kept ones so their ids survive, batches the new ones and deletes the rest.
 * deleteTemplate refuses while any project points at the template.
 */
#include "templates.h"

#include "db/row_batch.h"
#include "db/transaction.h"
#include "util/text.h"

#include <map>
#include <set>
#include <tuple>

namespace rw::tpl {

using db::Connection;

namespace {

// What scores rest on: each element's weight and its levels' points, by
// dimension and element name and by level.
struct ElementScoring {
    std::int64_t weight = 0;
    std::map<std::int64_t, std::int64_t> points; // level -> points
    // Defaulted equality compares the weight and the whole level-to-points map. Adding, removing
    // or renumbering a level, or changing a weight or points, makes two scorings differ, while
    // definitions, summaries and order never do.
    bool operator==(const ElementScoring&) const = default;
};
using Scoring = std::map<std::pair<std::string, std::string>, ElementScoring>;

// Rows of one element overwrite its weight; readTemplateGrid has already made those rows agree, so
// the last weight equals the first.
Scoring scoringOf(const std::vector<TemplateRow>& rows)
{
    Scoring out;
    for (const TemplateRow& row : rows) {
        ElementScoring& element = out[{row.dimension, row.element}];
        element.weight = row.weight;
        element.points[row.level] = row.points;
    }
    return out;
}

// The LEFT JOIN keeps an element with no levels: it gets its weight and an empty points map, so it
// still counts when compared with the new rows.
Scoring storedScoring(Connection& db, Id templateId)
{
    Scoring out;
    auto query = db.prepare("SELECT e.wdname, e.ysname, e.qz, i.jb, i.dz FROM tpl_ys e"
                            " LEFT JOIN tpl_item i ON i.ysid = e.id WHERE e.tplid = ?");
    query->bindAll(templateId);
    while (query->step()) {
        ElementScoring& element = out[{query->text(0), query->text(1)}];
        element.weight = query->integer(2);
        if (!query->isNull(3))
            element.points[query->integer(3)] = query->integer(4);
    }
    return out;
}

// A project's choices are on its own template's levels only: a template has
// choices when a project that uses it has any.
bool hasChoices(Connection& db, Id templateId)
{
    // LIMIT 1 with a single step(): true as soon as one project on the template has a choice.
    auto query = db.prepare(
        "SELECT p.id FROM prj p WHERE p.tplid = ? AND EXISTS (SELECT 1 FROM sco s WHERE s.prjid = p.id) LIMIT 1");
    query->bindAll(templateId);
    return query->step();
}

} // namespace

// Returns name, then id, for each match, so callers read the list in pairs; a filter of only
// spaces trims to empty and matches every template.
FlatList templateNames(Connection& db, const std::string& filter, int kind)
{
    auto query = db.prepare("SELECT id, tplname FROM tpl WHERE bs = ? ORDER BY id");
    query->bindAll(kind);
    FlatList out;
    const std::string wanted = trimmed(filter);
    while (query->step()) {
        std::string name = query->text(1);
        // Matched here rather than with LIKE, whose wildcards and case rules
        // differ between engines.
        if (wanted.empty() || name.find(wanted) != std::string::npos) {
            out.push_back(std::move(name));
            out.push_back(query->text(0));
        }
    }
    return out;
}

FlatList templateItems(Connection& db, int kind, std::optional<Id> only)
{
    // Ten columns, read back as text in this order by the loop below; the inner joins leave out
    // elements without levels.
    std::string sql = "SELECT t.tplname, e.wdname, t.id AS tplid, e.ysname, e.id AS ysid, e.qz, i.jb, i.dy, i.dz, e.gs"
                      " FROM tpl t INNER JOIN tpl_item i ON i.tplid = t.id INNER JOIN tpl_ys e ON i.ysid = e.id"
                      " WHERE t.bs = ?";
    if (only)
        sql += " AND t.id = ?";
    // i.px is the row position saveTemplate writes; i.id breaks ties.
    sql += " ORDER BY t.id, i.px, i.id";
    auto query = db.prepare(sql);
    query->bind(1, std::int64_t(kind));
    if (only)
        query->bind(2, *only);
    FlatList out;
    while (query->step())
        for (int c = 0; c < 10; ++c)
            out.push_back(query->text(c));
    return out;
}

bool nameIsFree(Connection& db, const std::string& name, std::optional<Id> own, int kind)
{
    auto query = db.prepare("SELECT id FROM tpl WHERE bs = ? AND tplname = ? AND id <> ?");
    // With no own id, 0 is bound, so only a template whose id is 0 would be left out of the check.
    query->bindAll(kind, name, own.value_or(0));
    return !query->step();
}

std::optional<std::int64_t> revision(Connection& db, Id id)
{
    auto query = db.prepare("SELECT rev FROM tpl WHERE id = ?");
    query->bindAll(id);
    if (!query->step())
        return std::nullopt;
    return query->integer(0);
}

int saveTemplate(Connection& db, const std::string& name, std::optional<Id> id, int kind,
                 const std::vector<TemplateRow>& rows, std::optional<std::int64_t> loadedRevision)
{
    // Every check and write runs in this transaction, and no early return reaches the commit.
    db::Transaction transaction(db);
    if (id) {
        auto current = db.prepare("SELECT rev FROM tpl WHERE id = ? AND bs = ?");
        current->bindAll(*id, kind);
        // A missing template, or one of another kind, is reported as changed when the caller
        // loaded a revision, and as a plain failure otherwise.
        if (!current->step())
            return loadedRevision ? kChangedMeanwhile : kSaveFailed;
        if (loadedRevision && current->integer(0) != *loadedRevision)
            return kChangedMeanwhile;
    }
    if (!nameIsFree(db, name, id, kind))
        return kNameTaken;
    // Scores already given keep the template they were given on.
    if (id && hasChoices(db, *id) && storedScoring(db, *id) != scoringOf(rows))
        return kScoredOn;
    Id templateId = 0;
    if (id) {
        templateId = *id;
        db.prepare("UPDATE tpl SET tplname = ?, rev = rev + 1 WHERE id = ?")->bindAll(name, templateId).execute();
    } else {
        db.prepare("INSERT INTO tpl (bs, tplname) VALUES (?, ?)")->bindAll(kind, name).executeLater();
        // nameIsFree has just found no other template of this kind with this name, so the new row
        // is the only one that matches.
        auto made = db.prepare("SELECT id FROM tpl WHERE bs = ? AND tplname = ?");
        made->bindAll(kind, name);
        if (!made->step())
            return kSaveFailed;
        templateId = made->integer(0);
    }

    // What the template holds now, by name: its elements, and its levels.
    using ElementKey = std::pair<std::string, std::string>;
    std::map<ElementKey, Id> elements;
    std::map<std::pair<Id, std::int64_t>, Id> levels;
    // A new template leaves both maps empty, so every element and level below is added.
    if (id) {
        auto query = db.prepare("SELECT id, wdname, ysname FROM tpl_ys WHERE tplid = ?");
        query->bindAll(templateId);
        while (query->step())
            elements[{query->text(1), query->text(2)}] = query->integer(0);
        auto items = db.prepare("SELECT id, ysid, jb FROM tpl_item WHERE tplid = ?");
        items->bindAll(templateId);
        while (items->step())
            levels[{items->integer(1), items->integer(2)}] = items->integer(0);
    }

    // The elements first, in the order they first appear: kept ones take
    // their new place, weight and summary, new ones go out together and
    // their ids are read back at once.
    std::map<ElementKey, Id> keptElements;
    {
        db::RowBatch newElements(db, "tpl_ys", {"tplid", "px", "wdname", "ysname", "qz", "gs"});
        std::set<ElementKey> placed;
        std::int64_t elementOrder = 0;
        bool added = false;
        for (const TemplateRow& row : rows) {
            const ElementKey key{row.dimension, row.element};
            // Only an element's first row places it, so elementOrder counts distinct elements: for
            // rows A1, A2, B1, A gets 1 and B gets 2.
            if (!placed.insert(key).second)
                continue;
            ++elementOrder;
            if (const auto found = elements.find(key); found != elements.end()) {
                keptElements[key] = found->second;
                db.prepare("UPDATE tpl_ys SET px = ?, qz = ?, gs = ? WHERE id = ?")
                    ->bindAll(elementOrder, row.weight, row.summary, found->second)
                    .executeLater();
            } else {
                newElements.add({templateId, elementOrder, row.dimension, row.element, std::int64_t(row.weight),
                                 row.summary});
                added = true;
            }
        }
        newElements.write();
        // The read-back takes ids only for keys placed now and not held before, which are the
        // elements just written.
        if (added) {
            auto query = db.prepare("SELECT id, wdname, ysname FROM tpl_ys WHERE tplid = ?");
            query->bindAll(templateId);
            while (query->step()) {
                const ElementKey key{query->text(1), query->text(2)};
                if (placed.count(key) && !elements.count(key))
                    keptElements[key] = query->integer(0);
            }
        }
    }

    std::map<std::pair<Id, std::int64_t>, bool> keptLevels;
    db::RowBatch newLevels(db, "tpl_item", {"tplid", "ysid", "px", "jb", "dy", "dz", "kpiid"});
    std::int64_t order = 0;
    for (const TemplateRow& row : rows) {
        const auto madeElement = keptElements.find({row.dimension, row.element});
        // Each row's element should be in keptElements by now; if the read-back missed one, the
        // save stops without a commit.
        if (madeElement == keptElements.end())
            return kSaveFailed;
        const Id element = madeElement->second;
        // order counts rows, not elements, so px runs 1..N over the whole template in row order,
        // which is what templateItems sorts by.
        ++order;
        const auto levelKey = std::pair{element, row.level};
        // Marks each element and level the rows hold; levels left unmarked are deleted below,
        // including every level of an element the rows dropped.
        keptLevels[levelKey] = true;
        if (const auto found = levels.find(levelKey); found != levels.end()) {
            auto update = db.prepare("UPDATE tpl_item SET px = ?, dy = ?, dz = ?, kpiid = ? WHERE id = ?");
            // bindAll fills only the first three placeholders; the indicator may be null, so it
            // and the id are bound one by one.
            update->bindAll(order, row.definition, row.points);
            if (row.indicatorId)
                update->bind(4, *row.indicatorId);
            else
                update->bindNull(4);
            update->bind(5, found->second);
            update->executeLater();
        } else {
            newLevels.add({templateId, element, order, std::int64_t(row.level), row.definition,
                           std::int64_t(row.points),
                           row.indicatorId ? db::RowBatch::Value(std::int64_t(*row.indicatorId))
                                           : db::RowBatch::Value(std::monostate{})});
        }
    }
    newLevels.write();

    // Levels and elements the rows no longer hold; none of them carries a
    // choice, or the save was refused above.
    for (const auto& [key, level] : levels)
        if (!keptLevels.count(key))
            db.prepare("DELETE FROM tpl_item WHERE id = ?")->bindAll(level).executeLater();
    for (const auto& [key, element] : elements)
        if (!keptElements.count(key))
            db.prepare("DELETE FROM tpl_ys WHERE id = ?")->bindAll(element).executeLater();
    transaction.commit();
    return kSaved;
}

int deleteTemplate(Connection& db, Id id)
{
    db::Transaction transaction(db);
    // Projects score against it: it stays.
    auto used = db.prepare("SELECT id FROM prj WHERE tplid = ? LIMIT 1");
    used->bindAll(id);
    if (used->step())
        return kTemplateInUse;
    // The template row goes first: an unknown id returns before any element or level row is
    // touched.
    const int deleted = db.prepare("DELETE FROM tpl WHERE id = ?")->bindAll(id).execute();
    if (deleted == 0)
        return kDeleteFailed;
    db.prepare("DELETE FROM tpl_item WHERE tplid = ?")->bindAll(id).execute();
    db.prepare("DELETE FROM tpl_ys WHERE tplid = ?")->bindAll(id).execute();
    transaction.commit();
    return kDeleted;
}

FlatList dimensionsAndElements(Connection& db, int selector, const std::string& parentId, int kind)
{
    FlatList out;
    std::unique_ptr<db::Statement> query;
    // Dimensions of the kind that have at least one gw_srl_Data row with their id in msid and the
    // same bs.
    if (selector == 0) {
        query = db.prepare("SELECT w.id, w.wdname FROM wd w WHERE w.bs = ?"
                           " AND EXISTS (SELECT 1 FROM gw_srl_Data d WHERE d.msid = w.id AND d.bs = ?) ORDER BY w.id");
        query->bindAll(kind, kind);
    } else if (selector == 1) {
        // A non-numeric parent gives an empty list, as does any selector other than 0 or 1.
        const auto parent = parseInteger(parentId);
        if (!parent)
            return out;
        query = db.prepare("SELECT y.id, y.ysname FROM ys y INNER JOIN wd w ON y.wdid = w.id"
                           " WHERE y.wdid = ? AND w.bs = ?"
                           " AND EXISTS (SELECT 1 FROM gw_srl_Data d WHERE d.ysid = y.id) ORDER BY y.id");
        query->bindAll(*parent, kind);
    } else {
        return out;
    }
    while (query->step()) {
        out.push_back(query->text(0));
        out.push_back(query->text(1));
    }
    return out;
}

} // namespace rw::tpl
