// The project library's C boundary: a thin layer over projects.  One
// connection serves every call, guarded by one process-wide lock; no error
// crosses the boundary.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"
#include "assignments.h"
#include "db/shared_connection.h"
#include "projects.h"
#include "util/text.h"

using rw::arg;
using rw::db::Connection;

namespace {

rw::db::SharedConnection& projectDatabase()
{
    static rw::db::SharedConnection connection;
    return connection;
}

template <typename Work>
RwList* listOrEmpty(Work&& work) noexcept
{
    return rw::makeList(projectDatabase().runOr(rw::prj::FlatList{}, std::forward<Work>(work)));
}

int kindOf(const std::string& text)
{
    return rw::acceptable({text}) ? rw::parseKind(text) : 0;
}

} // namespace

extern "C" {

RW_EXPORT RwList* Get_prj_Bydata(const char* nameFilter, const char* kind)
{
    const std::string filter = arg(nameFilter);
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
        const std::string nameText = rw::trimmed(arg(name)), templateText = arg(templateId);
        const std::string idText = rw::trimmed(arg(projectId)), kindText = arg(kind);
        const std::vector<std::string> entries = rw::listItems(assignments);
        for (const std::string& entry : entries)
            if (!rw::acceptable({}, {entry}))
                return rw::prj::kFailed;
        const int which = rw::acceptable({nameText, templateText, idText}) ? kindOf(kindText) : 0;
        const auto templateNumber = rw::parseInteger(templateText);
        std::optional<rw::prj::Id> id;
        if (!idText.empty()) {
            id = rw::parseInteger(idText);
            if (!id)
                return rw::prj::kFailed;
        }
        const auto parsed = rw::prj::parseAssignments(entries);
        if (which == 0 || nameText.empty() || !templateNumber || !parsed)
            return rw::prj::kFailed;
        return projectDatabase().runOr(int(rw::prj::kFailed), [&](Connection& db) {
            return rw::prj::saveProject(db, nameText, *templateNumber, id, which, *parsed);
        });
    } catch (...) {
        return rw::prj::kFailed;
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
    return listOrEmpty([&](Connection& db) { return rw::prj::projectMembers(db, *id, selector, which); });
}

} // extern "C"
