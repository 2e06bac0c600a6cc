// The scoring library's C boundary: a thin layer over the stored choices
// and the result files.  One connection serves every call, guarded by one
// process-wide lock; no error crosses the boundary.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"
#include "db/backup.h"
#include "db/shared_connection.h"
#include "result_export.h"
#include "result_import.h"
#include "scores.h"
#include "util/text.h"

#include <optional>
#include <vector>

using rw::arg;
using rw::db::Connection;
using rw::sco::Id;

namespace {

rw::db::SharedConnection& scoreDatabase()
{
    static rw::db::SharedConnection connection;
    return connection;
}

template <typename Work>
RwList* listOrEmpty(Work&& work) noexcept
{
    return rw::makeList(scoreDatabase().runOr(rw::sco::FlatList{}, std::forward<Work>(work)));
}

std::optional<Id> number(const char* text)
{
    const std::string value = arg(text);
    return rw::acceptable({value}) ? rw::parseInteger(value) : std::nullopt;
}

int kindOf(const char* text)
{
    const std::string value = arg(text);
    return rw::acceptable({value}) ? rw::parseKind(value) : 0;
}

// What a save names, as the library reads it; nothing when one of them is
// not what it should be.
struct SaveArguments {
    Id project = 0, object = 0, judge = 0;
    std::vector<Id> levels;
};

std::optional<SaveArguments> saveArguments(const char* projectId, const char* userId, const char* objectId,
                                           const std::vector<std::string>& levelIds)
{
    const auto project = number(projectId), object = number(objectId);
    const std::string user = rw::trimmed(arg(userId));
    if (!project || !object || user.empty() || !rw::acceptable({user}))
        return std::nullopt;
    SaveArguments out{*project, *object, 0, {}};
    for (const std::string& text : levelIds) {
        const auto level = rw::acceptable({text}) ? rw::parseInteger(text) : std::nullopt;
        if (!level)
            return std::nullopt;
        out.levels.push_back(*level);
    }
    // Whether the account is an employee's is checked with the rest, in the
    // storing transaction.
    const auto judge = rw::parseInteger(user);
    if (!judge)
        return std::nullopt;
    out.judge = *judge;
    return out;
}

// An object's choices replaced as a whole: 1 stored, 0 refused, -3 the
// project changed since the revision given (when one is).
int saveChoices(const char* projectId, const char* userId, const char* objectId, const char* kind,
                const RwList* levelIds, std::optional<int> revision)
{
    const int which = kindOf(kind);
    const auto save = saveArguments(projectId, userId, objectId, rw::listItems(levelIds));
    if (!save || which == 0)
        return 0;
    return scoreDatabase().runOr(0, [&](Connection& db) {
        if (!revision)
            return rw::sco::replaceChoices(db, save->project, save->judge, save->object, which, save->levels) ? 1 : 0;
        switch (rw::sco::replaceChoicesAt(db, save->project, save->judge, save->object, which, save->levels,
                                          *revision)) {
        case rw::sco::Save::Stored:
            return 1;
        case rw::sco::Save::Changed:
            return -3;
        case rw::sco::Save::Refused:
            break;
        }
        return 0;
    });
}

} // namespace

extern "C" {

RW_EXPORT RwList* Get_sco_Bydata(const char* kind, const char* userId)
{
    const int which = kindOf(kind);
    const std::string user = rw::trimmed(arg(userId));
    if (which == 0 || !rw::acceptable({user}))
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) {
        if (user.empty())
            return rw::sco::tasks(db, which, std::nullopt);
        const auto judge = rw::sco::judgeOf(db, user);
        return judge ? rw::sco::tasks(db, which, judge) : rw::sco::FlatList{};
    });
}

RW_EXPORT RwList* Get_pg_gw_Bydata(const char* userId, const char* kind)
{
    const int which = kindOf(kind);
    const std::string user = rw::trimmed(arg(userId));
    if (which == 0 || !rw::acceptable({user}))
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) {
        if (user.empty())
            return rw::sco::taskObjects(db, which, std::nullopt);
        const auto judge = rw::sco::judgeOf(db, user);
        return judge ? rw::sco::taskObjects(db, which, judge) : rw::sco::FlatList{};
    });
}

RW_EXPORT RwList* Get_pg_w_y_Bydata(const char* templateId)
{
    const auto id = number(templateId);
    if (!id)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::sco::templateElements(db, *id); });
}

RW_EXPORT RwList* Get_pg_mx_Bydata(const char* templateId, const char* kind)
{
    const auto id = number(templateId);
    const int which = kindOf(kind);
    if (!id || which == 0)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::sco::templateLevels(db, *id, which); });
}

// Level id, points and element id of each level of a template, in no order.
RW_EXPORT RwList* Get_sco_points(const char* templateId)
{
    const auto id = number(templateId);
    if (!id)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::sco::levelPoints(db, *id); });
}

RW_EXPORT RwList* Get_pg_Lj_Bydata(const char* projectId, const char* userId, const char* kind)
{
    const auto project = number(projectId);
    const int which = kindOf(kind);
    const std::string user = rw::trimmed(arg(userId));
    if (!project || which == 0 || user.empty() || !rw::acceptable({user}))
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) {
        const auto judge = rw::sco::judgeOf(db, user);
        return judge ? rw::sco::choices(db, *project, *judge, which) : rw::sco::FlatList{};
    });
}

RW_EXPORT int del_sco_bygwid(const char* projectId, const char* userId, const char* objectId, const char* kind)
{
    const auto project = number(projectId), object = number(objectId);
    const int which = kindOf(kind);
    const std::string user = rw::trimmed(arg(userId));
    if (!project || !object || which == 0 || user.empty() || !rw::acceptable({user}))
        return 0;
    return scoreDatabase().runOr(0, [&](Connection& db) {
        const auto judge = rw::sco::judgeOf(db, user);
        return judge && rw::sco::deleteChoices(db, *project, *judge, *object, which) ? 1 : 0;
    });
}

RW_EXPORT int ins_sco(const char* projectId, const char* userId, const char* levelId, const char* objectId,
                      const char* kind)
{
    const auto project = number(projectId), level = number(levelId), object = number(objectId);
    const int which = kindOf(kind);
    const std::string user = rw::trimmed(arg(userId));
    if (!project || !level || !object || which == 0 || user.empty() || !rw::acceptable({user}))
        return 0;
    return scoreDatabase().runOr(0, [&](Connection& db) {
        const auto judge = rw::sco::judgeOf(db, user);
        return judge && rw::sco::insertChoice(db, *project, *judge, *level, *object, which) ? 1 : 0;
    });
}

// One object's choices replaced as a whole: 1 stored, 0 nothing changed.
RW_EXPORT int I_save_sco(const char* projectId, const char* userId, const char* objectId, const char* kind,
                         const RwList* levelIds)
{
    return saveChoices(projectId, userId, objectId, kind, levelIds, std::nullopt);
}

// The same on the project as it stood at the revision the sheet was loaded
// with: 1 stored, 0 refused (nothing changed), -3 the project was changed
// (or removed) since.
RW_EXPORT int I_save_sco_rev(const char* projectId, const char* userId, const char* objectId, const char* kind,
                             const RwList* levelIds, int revision)
{
    return saveChoices(projectId, userId, objectId, kind, levelIds, revision);
}

// Saves that arrive together, stored in one transaction with one commit.
// Each is given as project id, judge id, object id, revision, the count of
// its levels, then the level ids; each is answered with three entries: "1",
// the object's total and the judge's state of the project after it
// ("评估中" or "已完成"), all read in the storing transaction; or "0"
// refused, "-3" the project changed since that revision (then two empty
// entries).  Each save is checked on its own and sees the ones before it.
// Nothing at all when the list is malformed or the transaction failed:
// then nothing was stored.
RW_EXPORT RwList* I_save_sco_many(const RwList* saves)
{
    const std::vector<std::string> items = rw::listItems(saves);
    // Each save as the library reads it; nothing for one it cannot read,
    // which is refused without reaching the database.
    std::vector<std::optional<rw::sco::SaveOrder>> orders;
    for (size_t at = 0; at < items.size();) {
        const auto count = at + 5 <= items.size() ? rw::parseDigits(items[at + 4], 10'000) : std::nullopt;
        if (!count || at + 5 + static_cast<size_t>(*count) > items.size())
            return rw::makeList({});
        const auto first = items.begin() + static_cast<long>(at + 5);
        const auto save = saveArguments(items[at].c_str(), items[at + 1].c_str(), items[at + 2].c_str(),
                                        std::vector<std::string>(first, first + static_cast<long>(*count)));
        const auto revision = rw::acceptable({items[at + 3]}) ? rw::parseInteger(items[at + 3]) : std::nullopt;
        if (save && revision)
            orders.push_back(rw::sco::SaveOrder{save->project, save->judge, save->object, *revision, save->levels});
        else
            orders.push_back(std::nullopt);
        at += 5 + static_cast<size_t>(*count);
    }
    return rw::makeList(scoreDatabase().runOr(rw::sco::FlatList{}, [&](Connection& db) {
        std::vector<rw::sco::SaveOrder> readable;
        for (const auto& order : orders)
            if (order)
                readable.push_back(*order);
        const std::vector<rw::sco::Saved> saved = rw::sco::saveAtRevisions(db, readable);
        rw::sco::FlatList out;
        size_t next = 0;
        for (const auto& order : orders) {
            const rw::sco::Saved result = order ? saved[next++] : rw::sco::Saved{};
            const char* answer = result.answer == rw::sco::Save::Stored    ? "1"
                                 : result.answer == rw::sco::Save::Changed ? "-3"
                                                                           : "0";
            out.insert(out.end(), {answer, result.total, result.state});
        }
        return out;
    }));
}

// Per project of the kind and judge: project id, project name, judge id,
// judge name, objects, objects saved.
RW_EXPORT RwList* Get_sco_board(const char* kind)
{
    const int which = kindOf(kind);
    if (which == 0)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::sco::board(db, which); });
}

// The judge's projects of both kinds: project id, name, kind, template id,
// revision, objects, objects saved, state.
RW_EXPORT RwList* Get_sco_tasks(const char* userId)
{
    const std::string user = rw::trimmed(arg(userId));
    if (user.empty() || !rw::acceptable({user}))
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) {
        const auto judge = rw::sco::judgeOf(db, user);
        return judge ? rw::sco::judgeTasks(db, *judge) : rw::sco::FlatList{};
    });
}

// One of the judge's projects, as Get_sco_tasks gives it; nothing for a
// project the judge has no part in.
RW_EXPORT RwList* Get_sco_task(const char* projectId, const char* userId)
{
    const auto project = number(projectId);
    const std::string user = rw::trimmed(arg(userId));
    if (!project || user.empty() || !rw::acceptable({user}))
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) {
        const auto judge = rw::sco::judgeOf(db, user);
        return judge ? rw::sco::judgeTasks(db, *judge, *project) : rw::sco::FlatList{};
    });
}

// The template's elements in order: element id, dimension, element,
// summary, weight.
RW_EXPORT RwList* Get_pg_ys_Bydata(const char* templateId)
{
    const auto id = number(templateId);
    if (!id)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::sco::elementsWithWeights(db, *id); });
}

RW_EXPORT int pg_dc_excel(const RwGrid* objectGrid, const RwList* elements, const RwList* levels,
                          const RwList* choiceTexts, const RwList* objects, const char* fileName,
                          const char* projectName, const char* judgeName, const char* projectId, const char* kind)
{
    try {
        rw::sco::ExportRequest request;
        request.grid = objectGrid;
        request.elements = rw::listItems(elements);
        request.levels = rw::listItems(levels);
        request.choices = rw::listItems(choiceTexts);
        request.objects = rw::listItems(objects);
        request.file = arg(fileName);
        request.projectName = arg(projectName);
        request.judgeName = rw::trimmed(arg(judgeName));
        const auto project = number(projectId);
        request.kind = kindOf(kind);
        if (!project || request.kind == 0 ||
            !rw::acceptable({request.projectName, request.judgeName}, {request.file}))
            return 0;
        request.project = *project;
        return scoreDatabase().runOr(0, [&](Connection& db) { return rw::sco::exportResults(db, request) ? 1 : 0; });
    } catch (...) {
        return 0;
    }
}

// [""] with the numbers of files and of results (one judge's scoring of one
// object) stored, or [why nothing was stored].
RW_EXPORT RwList* Load_result_Excel(const RwProgress* progress, const RwList* fileNames, const char* projectId,
                                    const char* kind)
{
    try {
        const std::vector<std::string> files = rw::listItems(fileNames);
        for (const std::string& file : files)
            if (!rw::acceptable({}, {file}))
                return rw::makeList({"导入失败：文件名不可用"});
        const auto project = number(projectId);
        const int which = kindOf(kind);
        if (!project || which == 0)
            return rw::makeList({"导入失败：请选择一个项目"});
        // The files first, with the library free for other calls: a file
        // that is slow to read holds up nobody else.
        std::vector<rw::sco::ReadResults> read;
        if (!files.empty())
            rw::sco::reportTotal(progress, static_cast<int>(files.size()));
        if (std::string refused = rw::sco::readResults(files, read, progress); !refused.empty())
            return rw::makeList({refused});
        std::optional<rw::db::SafetyCopy> copy;
        try {
            copy.emplace(rw::db::SafetyCopy::ofDatabaseInUse("result-import"));
        } catch (const std::exception&) {
            return rw::makeList({"导入失败：无法保留数据库的安全副本"});
        }
        const rw::sco::Stored stored =
            scoreDatabase().runOr(rw::sco::Stored{"导入失败：数据库不可用"}, [&](Connection& db) {
                return rw::sco::storeResults(db, read, *project, which);
            });
        // A refused import stored nothing: its copy goes again.
        if (!stored.refusal.empty())
            return rw::makeList({stored.refusal});
        copy->keep();
        rw::sco::reportStored(progress, static_cast<int>(files.size()));
        return rw::makeList({"", std::to_string(files.size()), std::to_string(stored.results)});
    } catch (...) {
        return rw::makeList({"导入失败"});
    }
}

RW_EXPORT int del_sco_prjid(const char* projectId, const char* kind)
{
    const auto project = number(projectId);
    const int which = kindOf(kind);
    if (!project || which == 0)
        return 0;
    return scoreDatabase().runOr(
        0, [&](Connection& db) { return rw::sco::deleteProjectChoices(db, *project, which) ? 1 : 0; });
}

RW_EXPORT int del_sco_hz(const char* projectId, const char* kind)
{
    const auto project = number(projectId);
    const int which = kindOf(kind);
    if (!project || which == 0)
        return 0;
    return scoreDatabase().runOr(
        0, [&](Connection& db) { return rw::sco::deleteProjectTotals(db, *project, which) ? 1 : 0; });
}

} // extern "C"
