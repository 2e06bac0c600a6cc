// The project library's C boundary: a thin layer over projects.  One
// connection serves every call, guarded by one process-wide lock; no error
// crosses the boundary.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"
#include "assignments.h"
#include "db/shared_connection.h"
#include "projects.h"
#include "util/text.h"

#include <cstdint>
#include <optional>
#include <set>

using rw::arg;
using rw::db::Connection;

namespace {

rw::db::SharedConnection& projectDatabase()
{
    static rw::db::SharedConnection connection;
    return connection;
}

// Runs the work under the project connection and turns its flat list into a caller list; when
// runOr falls back, the list is empty.
template <typename Work>
RwList* listOrEmpty(Work&& work) noexcept
{
    return rw::makeList(projectDatabase().runOr(rw::prj::FlatList{}, std::forward<Work>(work)));
}

int kindOf(const std::string& text)
{
    // Answers 0 for an unfit text; callers take 0 as a refusal.
    return rw::acceptable({text}) ? rw::parseKind(text) : 0;
}

// What a save request carries, read and checked before the database is
// touched; nothing when any of it is unfit.
struct SaveRequest {
    std::string name;
    rw::prj::Id templateId = 0;
    std::optional<rw::prj::Id> id;
    int kind = 0;
    std::vector<rw::prj::Assignment> assignments;
};

std::optional<SaveRequest> saveRequest(const char* name, const char* templateId, const char* projectId,
                                       const char* kind, const RwList* assignments)
{
    SaveRequest request;
    // The name is checked first, and a name that cleanName rejects ends the request.
    const auto cleanName = rw::cleanName(arg(name));
    if (!cleanName)
        return std::nullopt;
    request.name = *cleanName;
    const std::string templateText = arg(templateId), idText = rw::trimmed(arg(projectId)), kindText = arg(kind);
    const std::vector<std::string> entries = rw::listItems(assignments);
    // Each entry is checked on its own, in acceptable's second list, before it is parsed.
    for (const std::string& entry : entries)
        if (!rw::acceptable({}, {entry}))
            return std::nullopt;
    // An unfit template or project id leaves the kind at 0, which refuses the request below.
    request.kind = rw::acceptable({templateText, idText}) ? kindOf(kindText) : 0;
    const auto templateNumber = rw::parseInteger(templateText);
    // An empty project id means a new project; a non-empty one must be an integer.
    if (!idText.empty()) {
        request.id = rw::parseInteger(idText);
        if (!request.id)
            return std::nullopt;
    }
    auto parsed = rw::prj::parseAssignments(entries);
    // The parse results are checked together here, after every field has been read.
    if (request.kind == 0 || request.name.empty() || !templateNumber || !parsed)
        return std::nullopt;
    request.templateId = *templateNumber;
    request.assignments = std::move(*parsed);
    return request;
}

// Entries "object id|judge id"; nothing when one is unfit.
std::optional<std::set<rw::prj::Place>> places(const RwList* list)
{
    std::set<rw::prj::Place> out;
    for (const std::string& entry : rw::listItems(list)) {
        const size_t bar = entry.find('|');
        // An entry without a bar, or one that acceptable rejects, refuses the whole list.
        if (bar == std::string::npos || !rw::acceptable({entry}))
            return std::nullopt;
        const auto object = rw::parseInteger(entry.substr(0, bar)), judge = rw::parseInteger(entry.substr(bar + 1));
        if (!object || !judge)
            return std::nullopt;
        // A set, so an entry repeated in the list counts once.
        out.insert({*object, *judge});
    }
    return out;
}

int save(const std::optional<SaveRequest>& request, const rw::prj::SaveGuard& guard)
{
    // An unfit request answers kFailed without taking the lock.
    if (!request)
        return rw::prj::kFailed;
    return projectDatabase().runOr(int(rw::prj::kFailed), [&](Connection& db) {
        return rw::prj::saveProject(db, request->name, request->templateId, request->id, request->kind,
                                    request->assignments, guard);
    });
}

} // namespace

extern "C" {

RW_EXPORT RwList* Get_prj_Bydata(const char* nameFilter, const char* kind)
{
    const std::string filter = arg(nameFilter);
    // An unfit filter answers an empty list, just as an unknown kind does.
    const int which = rw::acceptable({filter}) ? kindOf(arg(kind)) : 0;
    if (which == 0)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::prj::projects(db, filter, which); });
}

RW_EXPORT RwList* Get_prj_gw_Bydata(const char* kind)
{
    const int which = kindOf(arg(kind));
    if (which == 0)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::prj::projectObjects(db, which); });
}

RW_EXPORT RwList* Get_prj_emp_Bydata(const char* kind)
{
    const int which = kindOf(arg(kind));
    if (which == 0)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::prj::projectJudges(db, which); });
}

RW_EXPORT RwList* Get_bcf_emp_Bydata(const char* kind)
{
    const int which = kindOf(arg(kind));
    if (which == 0)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::prj::projectScorers(db, which); });
}

RW_EXPORT int I_save_prj(const char* name, const char* templateId, const char* projectId, const char* kind,
                         const RwList* assignments)
{
    try {
        // The guard is empty, so no revision is compared, and because mayDrop is empty,
        // saveProject refuses with kScoresWouldGo any save that would drop stored choices.
        return save(saveRequest(name, templateId, projectId, kind, assignments), {});
    } catch (...) {
        return rw::prj::kFailed;
    }
}

// The editor's save: refused (-3) unless the project is still at the
// revision the editor loaded, and (-4) when it would drop stored choices of
// a judge of an object not named in scoresToDrop ("object id|judge id").
RW_EXPORT int I_save_prj_rev(const char* name, const char* templateId, const char* projectId, const char* kind,
                             const RwList* assignments, int revision, const RwList* scoresToDrop)
{
    try {
        const auto drop = places(scoresToDrop);
        // A malformed drop list or a negative revision fails before the request is read.
        if (!drop || revision < 0)
            return rw::prj::kFailed;
        rw::prj::SaveGuard guard;
        guard.revision = revision;
        guard.mayDrop = *drop;
        return save(saveRequest(name, templateId, projectId, kind, assignments), guard);
    } catch (...) {
        return rw::prj::kFailed;
    }
}

// The project's revision for the editor to load with; -1 when there is no
// such project, -2 when it could not be read.
RW_EXPORT int Get_prj_rev(const char* projectId, const char* kind)
{
    const std::string idText = arg(projectId);
    const int which = kindOf(arg(kind));
    const auto id = rw::acceptable({idText}) ? rw::parseInteger(idText) : std::nullopt;
    if (which == 0 || !id)
        return -1;
    return projectDatabase().runOr(-2, [&](Connection& db) {
        const auto found = rw::prj::revision(db, *id, which);
        // A revision too large for int answers -2, as a read failure does.
        return !found ? -1 : *found <= INT32_MAX ? static_cast<int>(*found) : -2;
    });
}

// Object id, judge id, object name, judge name of each judge whose stored
// choices a save of these assignments would drop.
RW_EXPORT RwList* Get_prj_sco_lost(const char* projectId, const char* kind, const RwList* assignments)
{
    try {
        // The name and template are fixed texts here, since scoresLost reads only the request's
        // id, kind and assignments.
        const auto request = saveRequest("-", "0", projectId, kind, assignments);
        // A request without an id names a new project, which has no stored choices to lose.
        if (!request || !request->id)
            return rw::makeList({});
        return listOrEmpty([&](Connection& db) {
            return rw::prj::scoresLost(db, *request->id, request->kind, request->assignments);
        });
    } catch (...) {
        return rw::makeList({});
    }
}

RW_EXPORT int I_del_prj(const char* projectId, const char* kind)
{
    const std::string idText = arg(projectId);
    const int which = kindOf(arg(kind));
    const auto id = rw::acceptable({idText}) ? rw::parseInteger(idText) : std::nullopt;
    if (which == 0 || !id)
        return rw::prj::kFailed;
    return projectDatabase().runOr(int(rw::prj::kFailed),
                                   [&](Connection& db) { return rw::prj::deleteProject(db, *id, which); });
}

RW_EXPORT RwList* Get_prj_emp_prjid(const char* projectId, int selector, const char* kind)
{
    const std::string idText = arg(projectId);
    const int which = kindOf(arg(kind));
    const auto id = rw::acceptable({idText}) ? rw::parseInteger(idText) : std::nullopt;
    if (which == 0 || !id)
        return rw::makeList({});
    // Selector 0 lists objects and 1 lists judges; for any other selector projectMembers answers
    // an empty list.
    return listOrEmpty([&](Connection& db) { return rw::prj::projectMembers(db, *id, selector, which); });
}

} // extern "C"
