/*
 * Reads the department, post and employee tables into flat lists of texts, each row's columns laid
 * end to end in the order named, so a caller steps through a list by its column count. A filtered
 * list takes an id that parseInteger must accept; any other id yields an empty list without a
 * query being prepared. registerRows joins the tables with filters built from fixed fragments and
 * bound values. comboRows runs the caller's SQL only when its text begins with select and the
 * prepared statement reports itself read-only.
 */
#include "queries.h"

#include "util/text.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>

namespace rw::emp {

namespace {

using db::Connection;

// Columns are looked up by name once, then read by index row after row.
void appendRows(db::Statement& query, std::initializer_list<const char*> columns, FlatList& out)
{
    // Each row adds exactly columns.size() texts, so out stays a multiple of the column count;
    // texts already in out are kept.
    std::vector<int> indexes;
    indexes.reserve(columns.size());
    for (const char* column : columns)
        indexes.push_back(query.columnIndex(column));
    while (query.step())
        for (const int column : indexes)
            out.push_back(query.text(column));
}

FlatList listOf(Connection& db, const char* sql, std::initializer_list<const char*> columns)
{
    FlatList out;
    auto query = db.prepare(sql);
    appendRows(*query, columns, out);
    return out;
}

FlatList listWhere(Connection& db, const char* sql, const std::string& id,
                   std::initializer_list<const char*> columns)
{
    // An id parseInteger rejects gives the same empty list as a query matching nothing, so a
    // caller cannot tell the two apart.
    const auto number = parseInteger(id);
    if (!number)
        return {};
    FlatList out;
    auto query = db.prepare(sql);
    // The single placeholder takes the parsed number, not the caller's text.
    query->bindAll(*number);
    appendRows(*query, columns, out);
    return out;
}

bool filters(const std::string& id)
{
    // A blank or "0" id means no filter; " 0 " counts as "0" after trimming, while "00" still
    // filters.
    const std::string value = trimmed(id);
    return !value.empty() && value != "0";
}

bool startsWithSelect(const std::string& sql)
{
    // Only the first six characters after trimming are compared, lowercased, so "Select ..."
    // passes and a shorter text such as "sel" cannot match.
    std::string head = trimmed(sql).substr(0, 6);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return head == "select";
}

} // namespace

FlatList departments(Connection& db)
{
    return listOf(db, "SELECT id, bmname FROM bumen ORDER BY px, id", {"id", "bmname"});
}

FlatList postsOfDepartment(Connection& db, const std::string& departmentId)
{
    return listWhere(db, "SELECT id, gwname FROM gangwei WHERE bmid = ? ORDER BY px, id", departmentId,
                     {"id", "gwname"});
}

FlatList employeesOfPost(Connection& db, const std::string& postId)
{
    return listWhere(db, "SELECT id, empname FROM yuangong WHERE gwid = ? ORDER BY px, id", postId,
                     {"id", "empname"});
}

FlatList allPosts(Connection& db)
{
    return listOf(db, "SELECT id, gwname, bmid FROM gangwei ORDER BY px, id", {"id", "gwname", "bmid"});
}

FlatList allEmployees(Connection& db)
{
    return listOf(db, "SELECT id, empname, gwid FROM yuangong ORDER BY px, id", {"id", "empname", "gwid"});
}

FlatList registerRows(Connection& db, const std::string& departmentId, const std::string& secondId,
                      const std::string& kind)
{
    // Kind "1" lists posts and "2" employees; any other text after trimming gives an empty list.
    const std::string which = trimmed(kind);
    if (which != "1" && which != "2")
        return {};
    const bool posts = which == "1";

    // The filters are fixed fragments; their values are bound.
    std::string sql = posts
        ? "SELECT a.id, b.bmname, a.gwname, c.lbname, a.mx, a.bmid, a.lbid"
          " FROM gangwei a INNER JOIN bumen b ON a.bmid = b.id INNER JOIN leibie c ON a.lbid = c.id WHERE 1 = 1"
        : "SELECT a.id, a.empname, a.userid, a.userpwd, a.beizhu, b.bmname, c.gwname, a.bmid, a.gwid"
          " FROM yuangong a INNER JOIN bumen b ON a.bmid = b.id INNER JOIN gangwei c ON a.gwid = c.id"
          " WHERE 1 = 1";
    std::vector<std::int64_t> values;
    // Each filter that applies appends its fragment and pushes its value together, so values stays
    // in step with the ? marks. For posts the second id filters the category (lbid), for employees
    // the post (gwid). Example: departmentId "3", secondId "0" appends one fragment and values is
    // {3}.
    for (const auto& [id, fragment] : {std::pair{&departmentId, " AND a.bmid = ?"},
                                       std::pair{&secondId, posts ? " AND a.lbid = ?" : " AND a.gwid = ?"}}) {
        if (!filters(*id))
            continue;
        const auto number = parseInteger(*id);
        if (!number)
            return {}; // an id that is no number names no record
        sql += fragment;
        values.push_back(*number);
    }
    sql += posts ? " ORDER BY a.bmid, a.lbid, a.px, a.id" : " ORDER BY a.bmid, a.gwid, a.px, a.id";

    auto query = db.prepare(sql);
    // Placeholders are numbered from 1, hence i + 1.
    for (size_t i = 0; i < values.size(); ++i)
        query->bind(static_cast<int>(i + 1), values[i]);
    FlatList out;
    // Posts give seven texts per row. Employees give nine, in the order passed to appendRows
    // rather than the SELECT order: id, userid, bmname, gwname, empname, beizhu, userpwd, bmid,
    // gwid.
    if (posts)
        appendRows(*query, {"id", "bmname", "gwname", "lbname", "mx", "bmid", "lbid"}, out);
    else
        appendRows(*query, {"id", "userid", "bmname", "gwname", "empname", "beizhu", "userpwd", "bmid", "gwid"},
                   out);
    return out;
}

std::vector<std::pair<std::string, std::string>> comboRows(Connection& db, const std::string& sql)
{
    // Both checks must pass, the prefix on the text and isReadOnly on the prepared statement;
    // either failing throws db::Error before any row is stepped.
    if (!startsWithSelect(sql))
        throw db::Error("only a select statement fills a list");
    auto query = db.prepare(sql);
    if (!query->isReadOnly())
        throw db::Error("only a read-only statement fills a list");
    std::vector<std::pair<std::string, std::string>> rows;
    while (query->step())
        rows.emplace_back(query->text("sname"), query->text("id"));
    return rows;
}

} // namespace rw::emp
