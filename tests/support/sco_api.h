// The scoring library as tests call it: its real exports, with lists
// turned into vectors.
#pragma once

#include "abi/list_arg.h"
#include "library.h"

#include <map>
#include <string>
#include <vector>

namespace rwtest {

using ListArg = rw::ListArg;

// Each method looks up its export through lib.fn by name, with the C signature written in the
// template argument. Strings go in as C strings, list arguments are built by a ListArg that lives
// until the call returns, and list results are turned into vectors by lib.take.
class ScoApi {
public:
    using Strings = std::vector<std::string>;
    ScoApi() : lib("sco") {}

    Strings tasks(const std::string& kind, const std::string& user) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*)>("Get_sco_Bydata")(kind.c_str(), user.c_str()));
    }
    // The argument order differs from tasks: the user comes first here.
    Strings objects(const std::string& user, const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*)>("Get_pg_gw_Bydata")(user.c_str(), kind.c_str()));
    }
    Strings elements(const std::string& templateId) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_pg_w_y_Bydata")(templateId.c_str()));
    }
    Strings levels(const std::string& templateId, const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*)>("Get_pg_mx_Bydata")(templateId.c_str(), kind.c_str()));
    }
    // A template's levels, each with its element's id and name.
    struct Level {
        // elementId comes from offset 1 of a level row, and number, definition, points and id from
        // offsets 3 to 6; element is looked up by elementId.
        std::string elementId, element, number, definition, points, id;
    };
    std::vector<Level> levelList(const std::string& templateId, const std::string& kind) const
    {
        // An element row is four entries, with the id at offset 1 and the name at offset 3. A
        // trailing partial row fails the i + 4 <= size test and is ignored.
        std::map<std::string, std::string> elementName;
        const Strings elementRows = elements(templateId);
        for (size_t i = 0; i + 4 <= elementRows.size(); i += 4)
            elementName[elementRows[i + 1]] = elementRows[i + 3];
        const Strings rows = levels(templateId, kind);
        // Level rows are seven entries for kind "1" and eight for any other kind. Only offsets 1
        // and 3 to 6 are read, so the extra entry is skipped. Example: 28 entries of kind "1" give
        // four levels.
        const size_t stride = kind == "1" ? 7 : 8;
        std::vector<Level> out;
        for (size_t i = 0; i + stride <= rows.size(); i += stride)
            out.push_back({rows[i + 1], elementName[rows[i + 1]], rows[i + 3], rows[i + 4], rows[i + 5], rows[i + 6]});
        return out;
    }
    Strings choices(const std::string& project, const std::string& user, const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*, const char*)>("Get_pg_Lj_Bydata")(
            project.c_str(), user.c_str(), kind.c_str()));
    }
    int remove(const std::string& project, const std::string& user, const std::string& object,
               const std::string& kind) const
    {
        return lib.fn<int(const char*, const char*, const char*, const char*)>("del_sco_bygwid")(
            project.c_str(), user.c_str(), object.c_str(), kind.c_str());
    }
    int insert(const std::string& project, const std::string& user, const std::string& level, const std::string& object,
               const std::string& kind) const
    {
        return lib.fn<int(const char*, const char*, const char*, const char*, const char*)>("ins_sco")(
            project.c_str(), user.c_str(), level.c_str(), object.c_str(), kind.c_str());
    }
    int save(const std::string& project, const std::string& user, const std::string& object, const std::string& kind,
             const Strings& levels) const
    {
        // list.get() points into list, so list must outlive the call, as it does here.
        ListArg list(levels);
        return lib.fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_sco")(
            project.c_str(), user.c_str(), object.c_str(), kind.c_str(), list.get());
    }
    // The save at the revision the sheet was loaded with.
    int saveAt(const std::string& project, const std::string& user, const std::string& object, const std::string& kind,
               const Strings& levels, int revision) const
    {
        ListArg list(levels);
        return lib.fn<int(const char*, const char*, const char*, const char*, const RwList*, int)>("I_save_sco_rev")(
            project.c_str(), user.c_str(), object.c_str(), kind.c_str(), list.get(), revision);
    }
    // Saves that arrive together: project, judge, object, revision, count,
    // levels... each; three entries back per save.
    Strings saveMany(const Strings& saves) const
    {
        ListArg list(saves);
        return lib.take(lib.fn<RwList*(const RwList*)>("I_save_sco_many")(list.get()));
    }
    Strings judgeTasks(const std::string& user) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_sco_tasks")(user.c_str()));
    }
    Strings judgeTask(const std::string& project, const std::string& user) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*)>("Get_sco_task")(project.c_str(), user.c_str()));
    }
    Strings board(const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_sco_board")(kind.c_str()));
    }
    Strings levelPoints(const std::string& templateId) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_sco_points")(templateId.c_str()));
    }
    Strings elementsWithWeights(const std::string& templateId) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_pg_ys_Bydata")(templateId.c_str()));
    }
    Strings import(const Strings& files, const std::string& project, const std::string& kind,
                   const RwProgress* progress = nullptr) const
    {
        // progress is passed on as given, and nullptr is the default; a TestProgress's ref records
        // what the library reports.
        ListArg list(files);
        return lib.take(lib.fn<RwList*(const RwProgress*, const RwList*, const char*, const char*)>("Load_result_Excel")(
            progress, list.get(), project.c_str(), kind.c_str()));
    }

    // Public, so tests may also call exports that have no wrapper here.
    Library lib;
};

} // namespace rwtest
