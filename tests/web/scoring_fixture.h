// The scoring tests' organisation and projects with every employee's
// account, for tests of the scoring server.
#pragma once

#include "../sco/score_fixture.h"
#include "web_server.h"

#include <map>
#include <string>

namespace rwtest {

// Adds to the Scores fixture a map from each employee's name to a login account, plus helpers that
// build the server's paths and request bodies.
class ScoringServer : public Scores {
public:
    void SetUp() override
    {
        Scores::SetUp();
        const Strings rows = emp.registerRows("0", "0", "2");
        // registerRows answers nine strings per employee: field 4 keys the map and field 1 is the
        // account. The i + 9 bound skips a trailing short group.
        for (size_t i = 0; i + 9 <= rows.size(); i += 9)
            account[rows[i + 4]] = rows[i + 1];
    }
    std::string sheetPath(const std::string& in) const { return "/api/projects/" + in + "/sheet"; }
    std::string choicesPath(const std::string& in, const std::string& object) const
    {
        return "/api/projects/" + in + "/objects/" + object + "/choices";
    }
    // The body a choices PUT expects: the sheet revision the judge loaded and one level id per
    // element.
    static std::string saveBody(int revision, const Strings& levels)
    {
        return nlohmann::json{{"revision", revision}, {"levels", levels}}.dump();
    }
    // The project's current revision, which a save must quote.
    int revision() { return prj.revision(project, "1"); }

    std::map<std::string, std::string> account;
};

} // namespace rwtest
