/*
 * Turns the scoring sheet's lists and object grid into a judge's result file and writes it. Choice
 * texts are indexed by object and element. Each grid row then yields one line per template
 * element, carrying the chosen level's name, definition and points, with the object's total on its
 * first line. Only after every object has proved complete is the judge identified in the database,
 * by name, by the objects judged and by the stored choices; then the file is written under the
 * sheet's export file name.
 */
#include "result_export.h"

#include "result_file.h"
#include "scores.h"
#include "sheet/list_sheet.h"
#include "stats/figures.h"
#include "sheet/reader.h"
#include "util/text.h"

#include <map>
#include <set>

namespace rw::sco {

namespace {

// Splits at commas, trims each piece and drops empty ones, so "1,,3" gives two fields, a trailing
// comma adds nothing and an empty text gives none.
std::vector<std::string> fieldsOf(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        std::string piece = trimmed(text.substr(start, end - start));
        if (!piece.empty())
            out.push_back(std::move(piece));
        start = end + 1;
    }
    return out;
}

// The judge the sheet belongs to: the project's judge of that name who
// scores every object of the sheet; of several such, the one whose stored
// choices are those of the sheet.
std::optional<Id> judgeOfSheet(db::Connection& db, const ExportRequest& r, const std::vector<Id>& objects,
                                const std::set<std::pair<Id, Id>>& sheetChoices)
{
    auto named = db.prepare("SELECT DISTINCT j.empid FROM prj_judge j INNER JOIN yuangong e ON e.id = j.empid"
                            " WHERE j.prjid = ? AND e.empname = ?");
    named->bindAll(r.project, r.judgeName);
    std::vector<Id> candidates;
    while (named->step()) {
        const Id judge = named->integer(0);
        // With no objects, every judge of that name stays a candidate.
        bool all = true;
        for (const Id object : objects)
            all = all && judges(db, r.project, judge, object, r.kind);
        if (all)
            candidates.push_back(judge);
    }
    // Two employees of the same name may both judge every object; only the stored (object, level)
    // pairs, read from positions 0 and 3 of each five-entry choice row, can then tell them apart.
    if (candidates.size() > 1) {
        std::vector<Id> matching;
        for (const Id judge : candidates) {
            std::set<std::pair<Id, Id>> stored;
            const FlatList list = choices(db, r.project, judge, r.kind);
            for (size_t i = 0; i + 4 < list.size(); i += 5)
                stored.insert({std::stoll(list[i]), std::stoll(list[i + 3])});
            if (stored == sheetChoices)
                matching.push_back(judge);
        }
        candidates = matching;
    }
    // If no candidate is left, or several still are, the sheet is attributed to nobody and the
    // export fails.
    if (candidates.size() != 1)
        return std::nullopt;
    return candidates.front();
}

} // namespace

bool exportResults(db::Connection& db, const ExportRequest& r)
{
    if (!r.grid || !r.grid->row_count)
        return false;
    // Level rows are seven entries long for kind 1 and eight otherwise; both carry the name,
    // definition and points at positions 3 to 5 and the level id at 6.
    const size_t levelStride = r.kind == 1 ? 7 : 8;
    struct Level {
        std::string name, definition, points;
    };
    std::map<std::string, Level> levelOf;
    for (size_t i = 0; i + levelStride <= r.levels.size(); i += levelStride)
        levelOf[trimmed(r.levels[i + 6])] = {r.levels[i + 3], r.levels[i + 4], trimmed(r.levels[i + 5])};
    // (object, element) -> level id
    std::map<std::pair<std::string, std::string>, std::string> chosen;
    std::set<std::pair<Id, Id>> sheetChoices;
    for (const std::string& text : r.choices) {
        const auto f = fieldsOf(text);
        // A choice needs exactly five non-empty fields, since empty ones are dropped: the object
        // id at 0, the element id at 2 and the level id at 3.
        if (f.size() != 5)
            return false;
        chosen[{f[0], f[2]}] = f[3];
        const auto object = parseInteger(f[0]), level = parseInteger(f[3]);
        if (!object || !level)
            return false;
        sheetChoices.insert({*object, *level});
    }

    ResultFile file;
    file.kind = r.kind;
    file.projectName = trimmed(r.projectName);
    file.judgeName = r.judgeName;
    file.projectId = std::to_string(r.project);
    std::vector<Id> objectIds;
    const int rows = r.grid->row_count(r.grid->ctx);
    // Row 0 of the grid is skipped; every later row must hold a numeric object id in column 3.
    for (int row = 1; row < rows; ++row) {
        const std::string object = trimmed(sheet::gridCell(*r.grid, 3, row));
        const auto id = parseInteger(object);
        if (!id)
            return false;
        objectIds.push_back(*id);
        stats::JudgeTotal total;
        const size_t first = file.lines.size();
        // Elements come four entries each: the element id at 1, the dimension at 2 and the element
        // name at 3.
        for (size_t e = 0; e + 4 <= r.elements.size(); e += 4) {
            const std::string element = trimmed(r.elements[e + 1]);
            const auto choice = chosen.find({object, element});
            if (choice == chosen.end())
                return false; // only complete results leave the sheet
            const auto level = levelOf.find(choice->second);
            if (level == levelOf.end())
                return false;
            ResultLine line;
            line.object = sheet::gridCell(*r.grid, 1, row);
            line.dimension = r.elements[e + 2];
            line.element = r.elements[e + 3];
            line.level = level->second.name;
            line.definition = level->second.definition;
            line.points = level->second.points;
            line.objectId = object;
            line.elementId = element;
            line.levelId = choice->second;
            total.add(line.points);
            file.lines.push_back(std::move(line));
        }
        // The total goes only on the object's first line, so the file shows it once per object.
        if (file.lines.size() > first)
            file.lines[first].total = total.text();
    }
    // A grid with no rows past the first, or no elements, leaves nothing to write.
    if (file.lines.empty())
        return false;
    // The judge is looked up last, once every object has proved complete.
    const auto judge = judgeOfSheet(db, r, objectIds, sheetChoices);
    if (!judge)
        return false;
    file.judgeId = std::to_string(*judge);
    return writeResultFile(file, sheet::exportFileName(r.file));
}

} // namespace rw::sco
