#include "db/schema.h"

#include "db/transaction.h"
#include "util/password.h"

#include <string>
#include <vector>

namespace rw::db {

namespace {

// One step per schema version; later steps add the tables of later modules.
// "{ID}" and "{TEXT}" stand for the driver's column types of
// database-numbered ids and of text.
struct Migration {
    int version;
    std::vector<const char*> statements;
    void (*then)(Connection&) = nullptr; // what SQL alone cannot do
};

// The built-in administrator's password as a salted hash, the initial one
// until the administrator changes it.
void addInitialAdministrator(Connection& connection)
{
    auto present = connection.prepare("SELECT id FROM rw_admin LIMIT 1");
    if (present->step())
        return;
    connection.prepare("INSERT INTO rw_admin (account, pwhash, initial) VALUES (?, ?, 1)")
        ->bindAll(std::string(kAdministrator), initialAdministratorHash())
        .execute();
}

const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> steps = {
        {1,
         {
             // Organisation: departments, post categories, posts, employees.
             "CREATE TABLE bumen (id {ID}, bmname {TEXT} NOT NULL, px INTEGER NOT NULL DEFAULT 0)",
             "CREATE INDEX bumen_by_name ON bumen (bmname)",
             "CREATE TABLE leibie (id {ID}, lbname {TEXT} NOT NULL, px INTEGER NOT NULL DEFAULT 0)",
             "CREATE INDEX leibie_by_name ON leibie (lbname)",
             "CREATE TABLE gangwei (id {ID}, bmid INTEGER NOT NULL, lbid INTEGER NOT NULL,"
             " gwname {TEXT} NOT NULL, mx {TEXT}, px INTEGER NOT NULL DEFAULT 0)",
             "CREATE INDEX gangwei_by_department ON gangwei (bmid, gwname)",
             "CREATE INDEX gangwei_by_category ON gangwei (lbid)",
             "CREATE TABLE yuangong (id {ID}, bmid INTEGER NOT NULL, gwid INTEGER NOT NULL,"
             " empname {TEXT} NOT NULL, userid INTEGER NOT NULL, userpwd {TEXT}, beizhu {TEXT},"
             " px INTEGER NOT NULL DEFAULT 0)",
             "CREATE UNIQUE INDEX yuangong_by_account ON yuangong (userid)",
             "CREATE INDEX yuangong_by_post ON yuangong (gwid, empname)",
             "CREATE INDEX yuangong_by_department ON yuangong (bmid)",
         }},
        {2,
         {
             // The next sort order of a table is read through an index, so
             // that adding a record costs the same however many there are.
             "CREATE INDEX bumen_by_order ON bumen (px)",
             "CREATE INDEX leibie_by_order ON leibie (px)",
             "CREATE INDEX gangwei_by_order ON gangwei (px)",
             "CREATE INDEX gangwei_by_department_order ON gangwei (bmid, px)",
             "CREATE INDEX yuangong_by_order ON yuangong (px)",
             // An employee is found by post, department and name; an index
             // without the department leaves the engine preferring to walk
             // the whole department instead.
             "DROP INDEX yuangong_by_post",
             "CREATE INDEX yuangong_by_post ON yuangong (gwid, bmid, empname)",
         }},
        {3,
         {
             // Indicator libraries, one per kind (bs): dimensions, their
             // elements (with the weight and summary their levels share) and
             // the levels, each with its definition and point value.  The
             // level table also names its dimension (msid) and kind, which
             // the client's own search statements read.
             "CREATE TABLE wd (id {ID}, bs INTEGER NOT NULL, wdname {TEXT} NOT NULL)",
             "CREATE UNIQUE INDEX wd_by_kind_name ON wd (bs, wdname)",
             "CREATE TABLE ys (id {ID}, wdid INTEGER NOT NULL, ysname {TEXT} NOT NULL,"
             " qz INTEGER NOT NULL DEFAULT 100, gs {TEXT} NOT NULL DEFAULT '')",
             "CREATE UNIQUE INDEX ys_by_dimension_name ON ys (wdid, ysname)",
             "CREATE TABLE gw_srl_Data (id {ID}, bs INTEGER NOT NULL, msid INTEGER NOT NULL,"
             " ysid INTEGER NOT NULL, jb INTEGER NOT NULL, dy {TEXT} NOT NULL DEFAULT '', dz INTEGER NOT NULL)",
             "CREATE UNIQUE INDEX gw_srl_by_element_level ON gw_srl_Data (ysid, jb)",
             "CREATE INDEX gw_srl_by_dimension ON gw_srl_Data (msid, bs)",
             "CREATE INDEX gw_srl_by_kind ON gw_srl_Data (bs)",
         }},
        {4,
         {
             // Templates: a name per kind, its elements (dimension and
             // element names with the weight and summary of the element)
             // and their levels, each level with an id of its own that
             // stored choices point at.  px keeps the editor's row order.
             "CREATE TABLE tpl (id {ID}, bs INTEGER NOT NULL, tplname {TEXT} NOT NULL)",
             "CREATE UNIQUE INDEX tpl_by_kind_name ON tpl (bs, tplname)",
             "CREATE TABLE tpl_ys (id {ID}, tplid INTEGER NOT NULL, px INTEGER NOT NULL, wdname {TEXT} NOT NULL,"
             " ysname {TEXT} NOT NULL, qz INTEGER NOT NULL, gs {TEXT} NOT NULL DEFAULT '')",
             "CREATE UNIQUE INDEX tpl_ys_by_template_name ON tpl_ys (tplid, wdname, ysname)",
             "CREATE TABLE tpl_item (id {ID}, tplid INTEGER NOT NULL, ysid INTEGER NOT NULL, px INTEGER NOT NULL,"
             " jb INTEGER NOT NULL, dy {TEXT} NOT NULL, dz INTEGER NOT NULL, kpiid INTEGER)",
             "CREATE UNIQUE INDEX tpl_item_by_element_level ON tpl_item (ysid, jb)",
             "CREATE INDEX tpl_item_by_template ON tpl_item (tplid, px)",
         }},
        {5,
         {
             // Projects: a name per kind and one template; the evaluated
             // objects (posts or employees) in the order they were added,
             // and each object's judges in order with their weights.
             "CREATE TABLE prj (id {ID}, bs INTEGER NOT NULL, prjname {TEXT} NOT NULL, tplid INTEGER NOT NULL)",
             "CREATE UNIQUE INDEX prj_by_kind_name ON prj (bs, prjname)",
             "CREATE INDEX prj_by_template ON prj (tplid)",
             "CREATE TABLE prj_obj (id {ID}, prjid INTEGER NOT NULL, objid INTEGER NOT NULL, px INTEGER NOT NULL)",
             "CREATE UNIQUE INDEX prj_obj_by_project ON prj_obj (prjid, objid)",
             "CREATE TABLE prj_judge (id {ID}, prjid INTEGER NOT NULL, objid INTEGER NOT NULL, empid INTEGER NOT NULL,"
             " qz INTEGER NOT NULL, px INTEGER NOT NULL)",
             "CREATE UNIQUE INDEX prj_judge_by_object ON prj_judge (prjid, objid, empid)",
             "CREATE INDEX prj_judge_by_judge ON prj_judge (empid, prjid)",
             // Stored choices: one level of a template element per project,
             // judge and object.  Totals are derived from them, never kept
             // apart, so they cannot disagree.
             "CREATE TABLE sco (id {ID}, prjid INTEGER NOT NULL, empid INTEGER NOT NULL, objid INTEGER NOT NULL,"
             " ysid INTEGER NOT NULL, itemid INTEGER NOT NULL)",
             "CREATE UNIQUE INDEX sco_by_choice ON sco (prjid, empid, objid, ysid)",
             "CREATE INDEX sco_by_level ON sco (itemid)",
         }},
        {6,
         {
             // Editors load a project or a template with its revision; a
             // save made on an older one is refused, so that no editor
             // writes back what another has changed meanwhile.
             "ALTER TABLE prj ADD COLUMN rev INTEGER NOT NULL DEFAULT 0",
             "ALTER TABLE tpl ADD COLUMN rev INTEGER NOT NULL DEFAULT 0",
             // Whether a post or an employee is an evaluated object of a
             // project, asked before either is deleted.
             "CREATE INDEX prj_obj_by_object ON prj_obj (objid)",
             // What earlier versions let go astray, and no window showed
             // although the statistics counted it: objects whose post or
             // employee was deleted, judges of such objects or who were
             // deleted themselves, and choices with no judge of that object
             // behind them or on a level of another template than their
             // project's.  Nothing can leave such rows any more.
             "DELETE FROM prj_obj WHERE NOT EXISTS (SELECT 1 FROM prj p WHERE p.id = prj_obj.prjid AND"
             " ((p.bs = 1 AND EXISTS (SELECT 1 FROM gangwei g WHERE g.id = prj_obj.objid)) OR"
             " (p.bs = 2 AND EXISTS (SELECT 1 FROM yuangong y WHERE y.id = prj_obj.objid))))",
             "DELETE FROM prj_judge WHERE NOT EXISTS (SELECT 1 FROM prj_obj o WHERE o.prjid = prj_judge.prjid"
             " AND o.objid = prj_judge.objid) OR NOT EXISTS (SELECT 1 FROM yuangong y WHERE y.id = prj_judge.empid)",
             "DELETE FROM sco WHERE NOT EXISTS (SELECT 1 FROM prj_judge j WHERE j.prjid = sco.prjid"
             " AND j.objid = sco.objid AND j.empid = sco.empid)",
             "DELETE FROM sco WHERE NOT EXISTS (SELECT 1 FROM tpl_item i INNER JOIN prj p ON p.tplid = i.tplid"
             " WHERE p.id = sco.prjid AND i.id = sco.itemid)",
         }},
        {7,
         {
             // The administrator's password lives here, as a salted hash,
             // not in the program; `initial` while it is still "qm470".
             "CREATE TABLE rw_admin (id {ID}, account {TEXT} NOT NULL, pwhash {TEXT} NOT NULL,"
             " initial INTEGER NOT NULL DEFAULT 1)",
             // Failed logins per account, counted where every PC counts:
             // since when, how many, and until when the account is locked.
             "CREATE TABLE rw_login_guard (id {ID}, account {TEXT} NOT NULL, failures INTEGER NOT NULL DEFAULT 0,"
             " since INTEGER NOT NULL DEFAULT 0, locked_until INTEGER NOT NULL DEFAULT 0)",
             "CREATE UNIQUE INDEX rw_login_guard_by_account ON rw_login_guard (account)",
         },
         addInitialAdministrator},
        {8,
         {
             // Choices by level made every save write a page of this index
             // per element, scattered over the whole index: a room's saves
             // spent most of their commits on it.  Whether a template has
             // choices is asked through its projects' own choices instead
             // (a project's choices are on its template's levels only).
             "DROP INDEX sco_by_level",
         }},
    };
    return steps;
}

void replaceAll(std::string& text, std::string_view placeholder, const std::string& value)
{
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

std::string withColumnTypes(const char* statement, const Connection& connection)
{
    std::string text(statement);
    replaceAll(text, "{ID}", connection.autoIdColumn());
    replaceAll(text, "{TEXT}", connection.textColumn());
    return text;
}

int readVersion(Connection& connection)
{
    auto query = connection.prepare("SELECT MAX(version) AS version FROM rw_schema");
    return query->step() ? static_cast<int>(query->integer("version")) : 0;
}

} // namespace

int currentSchemaVersion()
{
    return migrations().back().version;
}

int schemaVersion(Connection& connection)
{
    connection.execute("CREATE TABLE IF NOT EXISTS rw_schema (version INTEGER NOT NULL)");
    return readVersion(connection);
}

void ensureSchema(Connection& connection, int upTo)
{
    Transaction transaction(connection);
    const int found = schemaVersion(connection);
    if (found >= upTo)
        return;
    for (const Migration& step : migrations()) {
        if (step.version <= found || step.version > upTo)
            continue;
        for (const char* statement : step.statements)
            connection.execute(withColumnTypes(statement, connection));
        if (step.then)
            step.then(connection);
    }
    connection.execute("DELETE FROM rw_schema");
    connection.prepare("INSERT INTO rw_schema (version) VALUES (?)")->bind(1, std::int64_t(upTo)).execute();
    transaction.commit();
}

} // namespace rw::db
