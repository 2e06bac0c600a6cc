// The statistics library's C boundary: a thin layer over the stored
// results.  One connection serves every call, guarded by one process-wide
// lock; no error crosses the boundary.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"
#include "analysis.h"
#include "db/shared_connection.h"
#include "result_sheet.h"
#include "results.h"
#include "stats/agreement.h"
#include "util/text.h"

#include <cstdlib>
#include <optional>
#include <vector>

using rw::arg;
using rw::db::Connection;

namespace {

// A function-local static, so the connection is built on the first call that needs it and then
// reused by every export in this file.
rw::db::SharedConnection& resultDatabase()
{
    static rw::db::SharedConnection connection;
    return connection;
}

// The shared path of the list exports. It checks the id and kind text, runs work on the shared
// connection and wraps the flat list it returns. Refused input gives an empty list, not an error,
// and runOr is given an empty FlatList as its fallback result.
template <typename Work>
RwList* listFor(const char* projectId, const char* kind, Work&& work) noexcept
{
    const std::string idText = arg(projectId), kindText = arg(kind);
    if (!rw::acceptable({idText, kindText}))
        return rw::makeList({});
    // The id must parse as an integer, and a kind that parseKind maps to 0 is unknown. Either
    // failure stops the call before any query runs.
    const auto project = rw::parseInteger(idText);
    const int which = rw::parseKind(kindText);
    if (!project || which == 0)
        return rw::makeList({});
    return rw::makeList(resultDatabase().runOr(rw::iquery::FlatList{},
                                               [&](Connection& db) { return work(db, *project, which); }));
}

// A threshold as typed: a plain decimal number, or the default when empty.
std::optional<double> threshold(const char* text, double byDefault)
{
    // Blanks are trimmed first, so text that is only spaces counts as empty and takes the default.
    const std::string typed = rw::trimmed(arg(text));
    if (typed.empty())
        return byDefault;
    // The character screen keeps out exponents, hex forms and words such as "inf" that strtod
    // would otherwise take. Texts like "1.2.3" or "5-" pass the screen but fail the end check
    // below.
    if (!rw::acceptable({typed}) || typed.find_first_not_of("0123456789.-") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(typed.c_str(), &end);
    // Only a number that fills the whole text counts. For example, "15" gives 15.0, while "1.5."
    // stops at the second point and is refused.
    if (end != typed.c_str() + typed.size())
        return std::nullopt;
    return value;
}

// Lower edges of grades 2..k, comma-separated, as typed; empty for none.
std::optional<std::vector<rw::stats::Edge>> edges(const char* text)
{
    const std::string typed = arg(text);
    if (!rw::acceptable({}, {typed}))
        return std::nullopt;
    return rw::stats::typedBoundaries(typed);
}

} // namespace

extern "C" {

RW_EXPORT RwList* Get_s_gw_reg(const char* projectId, int query, const char* kind)
{
    // Only the project and kind are checked. query is passed through untouched, and the lambda
    // takes it by reference because listFor runs it before returning.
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
    // Elements do not depend on a kind, so the fixed "1" only gets past listFor's kind check, and
    // the lambda ignores it.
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

RW_EXPORT RwList* Get_s_fx_gw(const char* projectId, const char* kind, const char* variationPercent)
{
    // A blank percentage means 15. A malformed one ends the call before any database work, with
    // the same empty list a bad project gives.
    const auto limit = threshold(variationPercent, 15);
    if (!limit)
        return rw::makeList({});
    return listFor(projectId, kind, [&](Connection& db, rw::iquery::Id p, int k) {
        return rw::iquery::objectAgreement(db, p, k, *limit);
    });
}

RW_EXPORT RwList* Get_s_fx_emp(const char* projectId, const char* kind, const char* correlation)
{
    // A blank correlation means 0.3, and a malformed one returns an empty list before the project
    // is looked at.
    const auto limit = threshold(correlation, 0.3);
    if (!limit)
        return rw::makeList({});
    return listFor(projectId, kind, [&](Connection& db, rw::iquery::Id p, int k) {
        return rw::iquery::judgeAgreement(db, p, k, *limit);
    });
}

RW_EXPORT RwList* Get_s_fx_w(const char* projectId, const char* kind)
{
    return listFor(projectId, kind,
                   [](Connection& db, rw::iquery::Id p, int k) { return rw::iquery::concordance(db, p, k); });
}

RW_EXPORT RwList* Get_s_fx_dj(const char* projectId, const char* kind, int rule, int grades, const char* boundaries)
{
    // The boundaries are parsed before the project and kind, so bad boundary text empties the
    // result even for a valid project.
    const auto typed = edges(boundaries);
    if (!typed)
        return rw::makeList({});
    return listFor(projectId, kind, [&](Connection& db, rw::iquery::Id p, int k) {
        return rw::iquery::grades(db, p, k, rule, grades, *typed);
    });
}

RW_EXPORT RwList* Get_s_fx_reg(const char* projectId, const char* kind, int rule, int grades, const char* boundaries,
                               const char* variationPercent, const char* correlation)
{
    const auto typed = edges(boundaries);
    // All three texts are parsed before any check, with the same defaults as the single exports.
    // Any one malformed value gives an empty list.
    const auto variation = threshold(variationPercent, 15), agreement = threshold(correlation, 0.3);
    if (!typed || !variation || !agreement)
        return rw::makeList({});
    // Built outside the lambda and captured by reference, which holds only because listFor calls
    // the lambda before it returns.
    rw::iquery::AnalysisOptions options{rule, grades, *typed, *variation, *agreement};
    return listFor(projectId, kind, [&](Connection& db, rw::iquery::Id p, int k) {
        return rw::iquery::analysis(db, p, k, options);
    });
}

RW_EXPORT int pg_dc_excel(const RwGrid* grid, const char* fileName, const char* title, const char* view, int rule,
                          const char* kind)
{
    try {
        // Only the view is trimmed, so " 3 " selects the summary view, while the file name and
        // title are used exactly as given.
        const std::string file = arg(fileName), titleText = arg(title), viewText = rw::trimmed(arg(view));
        const std::string kindText = arg(kind);
        if (!grid || !rw::acceptable({viewText, kindText}, {file, titleText}))
            return 0;
        const int which = rw::parseKind(kindText);
        // Only views "1" to "4" pass. writeResultGrid treats "1" and "3" in their own way and
        // merges title rows whole for the rest.
        if (which == 0 || (viewText != "1" && viewText != "2" && viewText != "3" && viewText != "4"))
            return 0;
        return rw::iquery::writeResultGrid(*grid, file, titleText, viewText, rule, which) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
