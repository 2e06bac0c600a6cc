// The scoring library's C boundary: a thin layer over the stored choices.
// One connection serves every call, guarded by one process-wide lock; no
// error crosses the boundary.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"
#include "db/shared_connection.h"
#include "scores.h"
#include "util/text.h"

using rw::arg;
using rw::db::Connection;

namespace {

rw::db::SharedConnection& scoreDatabase()
{
    static rw::db::SharedConnection connection;
    return connection;
}

// A project id and a kind as the exports take them; false when unfit.
bool projectArguments(const char* projectId, const char* kind, rw::sco::Id& project, int& which)
{
    const std::string idText = arg(projectId), kindText = arg(kind);
    if (!rw::acceptable({idText, kindText}))
        return false;
    const auto id = rw::parseInteger(idText);
    which = rw::parseKind(kindText);
    if (!id || which == 0)
        return false;
    project = *id;
    return true;
}

} // namespace

extern "C" {

RW_EXPORT int del_sco_prjid(const char* projectId, const char* kind)
{
    rw::sco::Id project = 0;
    int which = 0;
    if (!projectArguments(projectId, kind, project, which))
        return 0;
    return scoreDatabase().runOr(
        0, [&](Connection& db) { return rw::sco::deleteProjectChoices(db, project, which) ? 1 : 0; });
}

RW_EXPORT int del_sco_hz(const char* projectId, const char* kind)
{
    rw::sco::Id project = 0;
    int which = 0;
    if (!projectArguments(projectId, kind, project, which))
        return 0;
    return scoreDatabase().runOr(
        0, [&](Connection& db) { return rw::sco::deleteProjectTotals(db, project, which) ? 1 : 0; });
}

} // extern "C"
