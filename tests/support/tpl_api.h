// The template library as tests call it: its real exports, with lists
// turned into vectors and the editor's grid built from rows.
#pragma once

#include "library.h"
#include "test_controls.h"

#include <string>
#include <vector>

namespace rwtest {

// Wraps the template library. save turns rows into a TestGrid and hands its RwGrid to I_add_tpl,
// so the library reads the template through the grid's callbacks, the way it reads the editor's
// grid.
class TplApi {
public:
    using Strings = std::vector<std::string>;
    TplApi() : lib("tpl") {}

    // One template row as the editor holds it: dimension, element,
    // [summary], weight, level, definition, points, [indicator id].
    struct Row {
        // Rows of one element repeat its dimension, element and weight on each of its level rows,
        // as the tests' scoredRows shows.
        std::string dimension, element, summary, weight, level, definition, points, indicator;
    };
    // Row 0 holds the headings, and column 0 is blank in every row. Kind "2" adds a summary column
    // after the element. Any other kind has none and so has eight columns, not nine. The last
    // column holds the indicator id under an empty heading.
    static TestGrid grid(const std::vector<Row>& rows, const std::string& kind)
    {
        TestGrid g;
        const bool second = kind == "2";
        g.rows.push_back(second ? Strings{"", "\r评估纬度", "\r评估要素", "\r要素概述", "\r权重", "\r级别",
                                          "\r分级定义说明", "\r点值", ""}
                                : Strings{"", "\r评估纬度", "\r评估要素", "\r权重", "\r级别", "\r分级定义说明",
                                          "\r点值", ""});
        for (const Row& r : rows) {
            if (second)
                g.rows.push_back({"", r.dimension, r.element, r.summary, r.weight, r.level, r.definition, r.points,
                                  r.indicator});
            else
                g.rows.push_back(
                    {"", r.dimension, r.element, r.weight, r.level, r.definition, r.points, r.indicator});
        }
        return g;
    }

    int save(const std::string& name, const std::string& id, const std::string& kind, const std::vector<Row>& rows) const
    {
        TestGrid g = grid(rows, kind);
        return saveGrid(name, id, kind, g.ref);
    }
    // Takes any RwGrid, so a test can also pass a grid it built by hand.
    int saveGrid(const std::string& name, const std::string& id, const std::string& kind, const RwGrid& g) const
    {
        return lib.fn<int(const char*, const char*, const char*, const RwGrid*)>("I_add_tpl")(name.c_str(), id.c_str(),
                                                                                            kind.c_str(), &g);
    }
    // The editor's save, at the revision it loaded.
    int saveAt(const std::string& name, const std::string& id, const std::string& kind, const std::vector<Row>& rows,
               int revision) const
    {
        TestGrid g = grid(rows, kind);
        // The tests expect -3 when the template changed after that revision or no longer exists,
        // and -1 for a negative revision.
        return lib.fn<int(const char*, const char*, const char*, const RwGrid*, int)>("I_add_tpl_rev")(
            name.c_str(), id.c_str(), kind.c_str(), &g.ref, revision);
    }
    // The tests expect -1 for an id with no template, numeric or not.
    int revision(const std::string& id) const { return lib.fn<int(const char*)>("Get_tpl_rev")(id.c_str()); }
    int checkName(const std::string& name, const std::string& id, const std::string& kind) const
    {
        return lib.fn<int(const char*, const char*, const char*)>("Check_tplname")(name.c_str(), id.c_str(),
                                                                                   kind.c_str());
    }
    int remove(const std::string& id) const { return lib.fn<int(const char*)>("I_del_tpl")(id.c_str()); }
    Strings names(const std::string& filter, const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*)>("Get_tpl_Bydata")(filter.c_str(), kind.c_str()));
    }
    Strings items(const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*)>("Get_tpl_Bydata1")("", kind.c_str()));
    }
    Strings itemsOf(const std::string& kind, const std::string& id) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*)>("Get_tpl_Bydata2")(kind.c_str(), id.c_str()));
    }
    Strings dimensionsAndElements(int selector, const std::string& parent, const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(int, const char*, const char*)>("Get_wd_ys_v")(selector, parent.c_str(),
                                                                                      kind.c_str()));
    }
    // The id of the kind's template of that name, "" when none.
    std::string idOf(const std::string& name, const std::string& kind) const
    {
        const Strings pairs = names("", kind);
        // names answers flat pairs, name first and then id (unlike PrjApi's triples). The first
        // matching pair wins, and an odd trailing entry is ignored.
        for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i] == name)
                return pairs[i + 1];
        return "";
    }

    Library lib;
};

} // namespace rwtest
