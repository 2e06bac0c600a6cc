// The template library's C boundary: a thin layer over templates.  One
// connection serves every call, guarded by one process-wide lock; no error
// crosses the boundary.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"
#include "db/shared_connection.h"
#include "template_grid.h"
#include "templates.h"
#include "util/text.h"

#include <cstdint>
#include <optional>

using rw::arg;
using rw::db::Connection;

namespace {

rw::db::SharedConnection& templateDatabase()
{
    // A function-local static: built on the first call, in a way C++ makes thread-safe, and kept
    // for the life of the process.
    static rw::db::SharedConnection connection;
    return connection;
}

template <typename Work>
RwList* listOrEmpty(Work&& work) noexcept
{
    // If the work fails, runOr supplies the empty FlatList, so the caller gets an empty list and
    // no exception crosses the C boundary.
    return rw::makeList(templateDatabase().runOr(rw::tpl::FlatList{}, std::forward<Work>(work)));
}

// An id argument: empty means none; anything else must be a number.
bool optionalId(const std::string& text, std::optional<rw::tpl::Id>& id)
{
    // Text of only spaces counts as empty and means no id, which saves a new template.
    const std::string value = rw::trimmed(text);
    if (value.empty())
        return true;
    // Non-numeric text makes the call fail; it is never taken to mean a new template.
    id = rw::parseInteger(value);
    return id.has_value();
}

int saveGrid(const char* name, const char* templateId, const char* kind, const RwGrid* grid,
             std::optional<std::int64_t> revision) noexcept
{
    try {
        const auto nameText = rw::cleanName(arg(name));
        const std::string idText = arg(templateId), kindText = arg(kind);
        std::optional<rw::tpl::Id> id;
        // parseKind runs only when both texts pass acceptable; which stays 0 for rejected text or
        // an unknown kind, and every export treats 0 as a refusal.
        const int which = rw::acceptable({idText, kindText}) ? rw::parseKind(kindText) : 0;
        if (which == 0 || !nameText || !optionalId(idText, id) || !grid)
            return rw::tpl::kSaveFailed;
        // The grid is read and checked before runOr, so a bad grid never reaches the database.
        const auto rows = rw::tpl::readTemplateGrid(*grid, which);
        if (!rows)
            return rw::tpl::kSaveFailed;
        return templateDatabase().runOr(int(rw::tpl::kSaveFailed), [&](Connection& db) {
            return rw::tpl::saveTemplate(db, *nameText, id, which, *rows, revision);
        });
    } catch (...) {
        return rw::tpl::kSaveFailed;
    }
}

} // namespace

extern "C" {

RW_EXPORT RwList* Get_tpl_Bydata(const char* nameFilter, const char* kind)
{
    const std::string filter = arg(nameFilter), kindText = arg(kind);
    // The filter must also pass acceptable; otherwise the result is an empty list, the same as for
    // a bad kind.
    const int which = rw::acceptable({filter, kindText}) ? rw::parseKind(kindText) : 0;
    if (which == 0)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::tpl::templateNames(db, filter, which); });
}

RW_EXPORT RwList* Get_tpl_Bydata1(const char* nameFilter, const char* kind)
{
    const std::string filter = arg(nameFilter), kindText = arg(kind);
    const int which = rw::acceptable({filter, kindText}) ? rw::parseKind(kindText) : 0;
    if (which == 0)
        return rw::makeList({});
    // The client passes no filter: every template of the kind.
    return listOrEmpty([&](Connection& db) { return rw::tpl::templateItems(db, which, std::nullopt); });
}

RW_EXPORT RwList* Get_tpl_Bydata2(const char* kind, const char* templateId)
{
    const std::string kindText = arg(kind), idText = arg(templateId);
    const int which = rw::acceptable({kindText, idText}) ? rw::parseKind(kindText) : 0;
    // The id is parsed even when the texts failed acceptable, but which is then 0 and the call
    // returns an empty list.
    const auto id = rw::parseInteger(idText);
    if (which == 0 || !id)
        return rw::makeList({});
    return listOrEmpty([&](Connection& db) { return rw::tpl::templateItems(db, which, *id); });
}

RW_EXPORT int Check_tplname(const char* name, const char* templateId, const char* kind)
{
    const auto nameText = rw::cleanName(arg(name));
    const std::string idText = arg(templateId), kindText = arg(kind);
    std::optional<rw::tpl::Id> id;
    const int which = rw::acceptable({idText, kindText}) ? rw::parseKind(kindText) : 0;
    if (which == 0 || !nameText || !optionalId(idText, id))
        return -1;
    return templateDatabase().runOr(
        -1, [&](Connection& db) { return rw::tpl::nameIsFree(db, *nameText, id, which) ? 1 : 0; });
}

RW_EXPORT int I_add_tpl(const char* name, const char* templateId, const char* kind, const RwGrid* grid)
{
    return saveGrid(name, templateId, kind, grid, std::nullopt);
}

// The editor's save: as I_add_tpl, and refused (-3) unless the template is
// still at the revision the editor loaded.
RW_EXPORT int I_add_tpl_rev(const char* name, const char* templateId, const char* kind, const RwGrid* grid,
                            int revision)
{
    // A negative revision is refused here; any other int goes to saveTemplate as a 64-bit revision
    // to match.
    if (revision < 0)
        return rw::tpl::kSaveFailed;
    return saveGrid(name, templateId, kind, grid, revision);
}

// The template's revision for the editor to load with; -1 when there is no
// such template, -2 when it could not be read.
RW_EXPORT int Get_tpl_rev(const char* templateId)
{
    const std::string idText = arg(templateId);
    const auto id = rw::acceptable({idText}) ? rw::parseInteger(idText) : std::nullopt;
    if (!id)
        return -1;
    return templateDatabase().runOr(-2, [&](Connection& db) {
        const auto found = rw::tpl::revision(db, *id);
        // A revision above INT32_MAX cannot fit the int result, so it comes back as -2 like a
        // failed read, which keeps -1 meaning only that there is no such template.
        return !found ? -1 : *found <= INT32_MAX ? static_cast<int>(*found) : -2;
    });
}

RW_EXPORT int I_del_tpl(const char* templateId)
{
    const std::string idText = arg(templateId);
    const auto id = rw::acceptable({idText}) ? rw::parseInteger(idText) : std::nullopt;
    if (!id)
        return rw::tpl::kDeleteFailed;
    return templateDatabase().runOr(int(rw::tpl::kDeleteFailed),
                                    [&](Connection& db) { return rw::tpl::deleteTemplate(db, *id); });
}

RW_EXPORT RwList* Get_wd_ys_v(int selector, const char* parentId, const char* kind)
{
    const std::string parent = arg(parentId), kindText = arg(kind);
    // selector is passed through unchecked; dimensionsAndElements returns an empty list for any
    // value other than 0 or 1.
    const int which = rw::acceptable({parent, kindText}) ? rw::parseKind(kindText) : 0;
    if (which == 0)
        return rw::makeList({});
    return listOrEmpty(
        [&](Connection& db) { return rw::tpl::dimensionsAndElements(db, selector, parent, which); });
}

} // extern "C"
