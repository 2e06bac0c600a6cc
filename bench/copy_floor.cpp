/*
 * Measures how fast PostgreSQL alone takes the rows a workload wrote, for the server pass. rowsIn
 * reads rows back with COPY TO, and copyFloor writes them again with COPY FROM into fresh
 * databases, keeping the fastest run. addCopyLine then puts the comparison in the report. Each
 * write run makes its own Scratch database and builds the schema through the drivers before
 * connecting with libpq. Row text is built before the clock starts, so only the transfer and the
 * commit are timed.
 */
#include "copy_floor.h"

#include "db/driver.h"

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <string_view>

namespace rwbench {

namespace {

// Runs a statement that answers no rows; any other status throws with the connection's error
// message.
void exec(PGconn* conn, const char* sql)
{
    PGresult* result = PQexec(conn, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok)
        throw std::runtime_error(std::string("the COPY floor failed: ") + PQerrorMessage(conn));
}

// PQconnectdb answers a connection object even on failure, so it is finished before the throw.
PGconn* connect(const std::string& url)
{
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        throw std::runtime_error("the COPY floor cannot connect");
    }
    return conn;
}

double copyOnce(const std::vector<CopyTable>& tables)
{
    Scratch scratch;
    const std::string url = scratch.database("copy");
    // Called only to make the tables; its answer is not used.
    rw::db::openDatabase(url); // the schema, as the libraries make it
    PGconn* conn = connect(url);
    // The rows are made before the clock starts.
    std::vector<std::string> data;
    // Each table becomes one block of COPY text, with cells joined by tabs and rows ended by line
    // breaks: two rows of (1, a) and (2, a) give 1\ta\n2\ta\n.
    for (const CopyTable& t : tables) {
        std::string text;
        for (long r = 0; r < t.rows; ++r) {
            for (size_t c = 0; c < t.columns.size(); ++c)
                text += (c ? "\t" : "") + t.value(r, c);
            text += '\n';
        }
        data.push_back(std::move(text));
    }
    const double time = seconds([&] {
        // All tables go in one transaction, so a single commit ends the timed work.
        exec(conn, "BEGIN");
        for (size_t i = 0; i < tables.size(); ++i) {
            std::string sql = "COPY " + tables[i].table + " (";
            for (size_t c = 0; c < tables[i].columns.size(); ++c)
                sql += (c ? ", " : "") + tables[i].columns[c];
            sql += ") FROM STDIN";
            // The server must switch to COPY IN before data is sent. The whole block goes in one
            // PQputCopyData call, and PQputCopyEnd closes the stream.
            PGresult* started = PQexec(conn, sql.c_str());
            const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
            PQclear(started);
            if (!copying || PQputCopyData(conn, data[i].data(), static_cast<int>(data[i].size())) != 1 ||
                PQputCopyEnd(conn, nullptr) != 1)
                throw std::runtime_error(std::string("the COPY floor failed: ") + PQerrorMessage(conn));
            // The COPY's outcome only arrives after its data ends; results are drained until none
            // is left so the connection is free for the next table.
            while (PGresult* result = PQgetResult(conn)) {
                const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
                PQclear(result);
                if (!ok)
                    throw std::runtime_error(std::string("the COPY floor failed: ") + PQerrorMessage(conn));
            }
        }
        exec(conn, "COMMIT");
    });
    PQfinish(conn);
    return time;
}

} // namespace

std::vector<CopyTable> rowsIn(const std::string& url, const std::vector<std::string>& tables)
{
    PGconn* conn = connect(url);
    std::vector<CopyTable> out;
    for (const std::string& table : tables) {
        // The id column is left out of both the read and the later write.
        CopyTable t{table, {}, 0, {}};
        const char* name[] = {table.c_str()};
        PGresult* columns = PQexecParams(conn,
                                         "SELECT column_name FROM information_schema.columns WHERE table_name = $1"
                                         " AND column_name <> 'id' ORDER BY ordinal_position",
                                         1, nullptr, name, nullptr, nullptr, 0);
        for (int r = 0; r < PQntuples(columns); ++r)
            t.columns.emplace_back(PQgetvalue(columns, r, 0));
        PQclear(columns);
        std::string sql = "COPY " + table + " (";
        for (size_t c = 0; c < t.columns.size(); ++c)
            sql += (c ? ", " : "") + t.columns[c];
        sql += ") TO STDOUT";
        PGresult* started = PQexec(conn, sql.c_str());
        const bool copying = PQresultStatus(started) == PGRES_COPY_OUT;
        PQclear(started);
        if (!copying || t.columns.empty()) {
            PQfinish(conn);
            throw std::runtime_error("the COPY floor cannot read " + table);
        }
        // Each row's cells, kept as COPY wrote them.
        auto cells = std::make_shared<std::vector<std::vector<std::string>>>();
        char* line = nullptr;
        // A blocking read in which each line is one row. Its trailing break is dropped and its
        // cells are split on tabs, kept escaped as COPY wrote them so they can be sent back
        // unchanged; 1\tx\n gives the cells 1 and x.
        while (PQgetCopyData(conn, &line, 0) > 0) {
            std::string_view text(line);
            if (!text.empty() && text.back() == '\n')
                text.remove_suffix(1);
            auto& row = cells->emplace_back();
            for (size_t from = 0;;) {
                const size_t tab = text.find('\t', from);
                row.emplace_back(text.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
                if (tab == std::string_view::npos)
                    break;
                from = tab + 1;
            }
            PQfreemem(line);
        }
        // The cells are held by a shared pointer in the lambda, so every copy of the CopyTable
        // reads the same rows.
        t.rows = static_cast<long>(cells->size());
        t.value = [cells](long r, size_t c) { return (*cells)[size_t(r)][c]; };
        // Clears the COPY's final result before the next query on the connection.
        while (PGresult* end = PQgetResult(conn))
            PQclear(end);
        // Tables without rows are left out, so the floor never runs an empty COPY.
        if (t.rows > 0)
            out.push_back(std::move(t));
    }
    PQfinish(conn);
    return out;
}

double copyFloor(const std::vector<CopyTable>& tables)
{
    // Each of the three runs makes and fills a database of its own; the fastest is kept.
    double best = 1e300;
    for (int run = 0; run < 3; ++run)
        best = std::min(best, copyOnce(tables));
    return best;
}

void addCopyLine(Report& report, const std::string& workload, double time, const std::vector<CopyTable>& tables)
{
    // Only the server pass has a libpq floor; on the embedded driver no line is added.
    if (!onServer())
        return;
    const double floor = copyFloor(tables);
    Result line{workload + " vs COPY", time, floor, "<= 3x the libpq floor", time <= 3 * floor};
    // Keeps Report::add from replacing this floor with the embedded time.
    line.ownFloor = true;
    report.add(std::move(line));
}

} // namespace rwbench
