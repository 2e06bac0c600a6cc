#include "copy_floor.h"

#include "db/driver.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace rwbench {

namespace {

void exec(PGconn* conn, const char* sql)
{
    PGresult* result = PQexec(conn, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok)
        throw std::runtime_error(std::string("the COPY floor failed: ") + PQerrorMessage(conn));
}

double copyOnce(const std::vector<CopyTable>& tables)
{
    Scratch scratch;
    const std::string url = scratch.database("copy");
    rw::db::openDatabase(url); // the schema, as the libraries make it
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        throw std::runtime_error("the COPY floor cannot connect");
    }
    // The rows are made before the clock starts.
    std::vector<std::string> data;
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
        exec(conn, "BEGIN");
        for (size_t i = 0; i < tables.size(); ++i) {
            std::string sql = "COPY " + tables[i].table + " (";
            for (size_t c = 0; c < tables[i].columns.size(); ++c)
                sql += (c ? ", " : "") + tables[i].columns[c];
            sql += ") FROM STDIN";
            PGresult* started = PQexec(conn, sql.c_str());
            const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
            PQclear(started);
            if (!copying || PQputCopyData(conn, data[i].data(), static_cast<int>(data[i].size())) != 1 ||
                PQputCopyEnd(conn, nullptr) != 1)
                throw std::runtime_error(std::string("the COPY floor failed: ") + PQerrorMessage(conn));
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

double copyFloor(const std::vector<CopyTable>& tables)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run)
        best = std::min(best, copyOnce(tables));
    return best;
}

void addCopyLine(Report& report, const std::string& workload, double time, const std::vector<CopyTable>& tables)
{
    if (!onServer())
        return;
    const double floor = copyFloor(tables);
    Result line{workload + " vs COPY", time, floor, "<= 3x the libpq floor", time <= 3 * floor};
    line.ownFloor = true;
    report.add(std::move(line));
}

} // namespace rwbench
