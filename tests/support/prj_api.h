// The project library as tests call it: its real exports, with lists
// turned into vectors.
#pragma once

#include "abi/list_arg.h"
#include "library.h"

#include <string>
#include <vector>

namespace rwtest {

class PrjApi {
public:
    using Strings = std::vector<std::string>;
    PrjApi() : lib("prj") {}

    int save(const std::string& name, const std::string& templateId, const std::string& id, const std::string& kind,
             const Strings& assignments) const
    {
        const rw::ListArg list(assignments);
        return lib.fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_prj")(
            name.c_str(), templateId.c_str(), id.c_str(), kind.c_str(), list.get());
    }
    // The editor's save: at a revision, with the judges of objects
    // ("object id|judge id") whose stored choices may go.
    int saveAt(const std::string& name, const std::string& templateId, const std::string& id, const std::string& kind,
               const Strings& assignments, int revision, const Strings& scoresToDrop = {}) const
    {
        const rw::ListArg list(assignments), drop(scoresToDrop);
        return lib.fn<int(const char*, const char*, const char*, const char*, const RwList*, int, const RwList*)>(
            "I_save_prj_rev")(name.c_str(), templateId.c_str(), id.c_str(), kind.c_str(), list.get(), revision,
                              drop.get());
    }
    int revision(const std::string& id, const std::string& kind) const
    {
        return lib.fn<int(const char*, const char*)>("Get_prj_rev")(id.c_str(), kind.c_str());
    }
    // Object id, judge id, object name, judge name of each judge whose
    // choices a save of these assignments would drop.
    Strings scoresLost(const std::string& id, const std::string& kind, const Strings& assignments) const
    {
        const rw::ListArg list(assignments);
        return lib.take(lib.fn<RwList*(const char*, const char*, const RwList*)>("Get_prj_sco_lost")(
            id.c_str(), kind.c_str(), list.get()));
    }
    int remove(const std::string& id, const std::string& kind) const
    {
        return lib.fn<int(const char*, const char*)>("I_del_prj")(id.c_str(), kind.c_str());
    }
    Strings projects(const std::string& filter, const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*)>("Get_prj_Bydata")(filter.c_str(), kind.c_str()));
    }
    Strings objects(const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_prj_gw_Bydata")(kind.c_str()));
    }
    Strings judges(const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_prj_emp_Bydata")(kind.c_str()));
    }
    Strings scorers(const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_bcf_emp_Bydata")(kind.c_str()));
    }
    Strings members(const std::string& id, int selector, const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*, int, const char*)>("Get_prj_emp_prjid")(id.c_str(), selector,
                                                                                            kind.c_str()));
    }
    // The id of the kind's project of that name, "" when none.
    std::string idOf(const std::string& name, const std::string& kind) const
    {
        const Strings list = projects("", kind);
        for (size_t i = 0; i + 2 < list.size(); i += 3)
            if (list[i + 1] == name)
                return list[i];
        return "";
    }
    // The project's assignment list rebuilt as the editor does from the
    // object and judge lists.
    Strings assignments(const std::string& id, const std::string& kind) const
    {
        const Strings objectList = objects(kind), judgeList = judges(kind);
        Strings out;
        for (size_t o = 0; o + 2 < objectList.size(); o += 3) {
            if (objectList[o] != id)
                continue;
            std::string text;
            for (size_t j = 0; j + 4 < judgeList.size(); j += 5)
                if (judgeList[j] == id && judgeList[j + 4] == objectList[o + 2])
                    text += (text.empty() ? "" : ",") + judgeList[j + 1] + "|" + judgeList[j + 2] + "|" + judgeList[j + 3];
            out.push_back(objectList[o + 2] + "=" + (text.empty() ? "0" : text));
        }
        return out;
    }

    Library lib;
};

} // namespace rwtest
