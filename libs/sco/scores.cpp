#include "scores.h"

namespace rw::sco {

namespace {

bool projectExists(db::Connection& db, Id project, int kind)
{
    auto query = db.prepare("SELECT id FROM prj WHERE id = ? AND bs = ?");
    query->bindAll(project, kind);
    return query->step();
}

} // namespace

bool deleteProjectChoices(db::Connection& db, Id project, int kind)
{
    if (!projectExists(db, project, kind))
        return false;
    db.prepare("DELETE FROM sco WHERE prjid = ?")->bindAll(project).execute();
    return true;
}

bool deleteProjectTotals(db::Connection& db, Id project, int kind)
{
    return projectExists(db, project, kind);
}

} // namespace rw::sco
