// The statistics library's C boundary: a thin layer over the stored
// results.  One connection serves every call, guarded by one process-wide
// lock; no error crosses the boundary.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"
#include "db/shared_connection.h"
#include "result_sheet.h"
#include "results.h"
#include "util/text.h"

using rw::arg;
using rw::db::Connection;

namespace {

rw::db::SharedConnection& resultDatabase()
{
    static rw::db::SharedConnection connection;
    return connection;
}

template <typename Work>
RwList* listFor(const char* projectId, const char* kind, Work&& work) noexcept
{
    const std::string idText = arg(projectId), kindText = arg(kind);
    if (!rw::acceptable({idText, kindText}))
        return rw::makeList({});
    const auto project = rw::parseInteger(idText);
    const int which = rw::parseKind(kindText);
    if (!project || which == 0)
        return rw::makeList({});
    return rw::makeList(resultDatabase().runOr(rw::iquery::FlatList{},
                                               [&](Connection& db) { return work(db, *project, which); }));
}

} // namespace

extern "C" {

RW_EXPORT RwList* Get_s_gw_reg(const char* projectId, int query, const char* kind)
{
    return listFor(projectId, kind,
                   [&](Connection& db, rw::iquery::Id p, int k) { return rw::iquery::objects(db, p, query, k); });
}

RW_EXPORT RwList* Get_s_emp_reg(const char* projectId, int query, const char* kind)
{
    return listFor(projectId, kind,
                   [&](Connection& db, rw::iquery::Id p, int k) { return rw::iquery::judges(db, p, query, k); });
}

RW_EXPORT RwList* Get_s_wd_ys_reg(const char* projectId)
{
    return listFor(projectId, "1", [](Connection& db, rw::iquery::Id p, int) { return rw::iquery::elements(db, p); });
}

RW_EXPORT RwList* Get_s_mx_reg(const char* projectId, const char* kind)
{
    return listFor(projectId, kind,
                   [](Connection& db, rw::iquery::Id p, int k) { return rw::iquery::details(db, p, k); });
}

RW_EXPORT RwList* Get_s_hz_reg(const char* projectId, const char* kind)
{
    return listFor(projectId, kind,
                   [](Connection& db, rw::iquery::Id p, int k) { return rw::iquery::totals(db, p, k); });
}

RW_EXPORT int pg_dc_excel(const RwGrid* grid, const char* fileName, const char* title, const char* view, int rule,
                          const char* kind)
{
    try {
        const std::string file = arg(fileName), titleText = arg(title), viewText = rw::trimmed(arg(view));
        const std::string kindText = arg(kind);
        if (!grid || !rw::acceptable({viewText, kindText}, {file, titleText}))
            return 0;
        const int which = rw::parseKind(kindText);
        if (which == 0 || (viewText != "1" && viewText != "2" && viewText != "3"))
            return 0;
        return rw::iquery::writeResultGrid(*grid, file, titleText, viewText, rule, which) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
