// The server driver.  This is the one place that includes libpq's header.
//
// Every statement is prepared once per connection under a name of its own;
// its values travel as text and the server infers their types from where
// they stand, as the embedded engine's loose typing lets one statement text
// serve both.  Results arrive whole, so a statement may be read while
// others run on the same connection.
//
// Inside a transaction, savepoints and changes whose count nobody reads are
// held back and sent with the next statement in one exchange (libpq's
// pipeline), since each exchange with the server costs far more than the
// work it asks for.  Their errors surface there, at the latest at COMMIT.
//
// Writers take one lock per database at BEGIN, the same discipline as the
// embedded engine's BEGIN IMMEDIATE: the libraries' checks made inside a
// transaction stay true until it commits, whoever else is writing.  BEGIN
// and the lock are held back too, so a short write (a judge's save: its
// checks, then its changes with COMMIT) is two exchanges.
#include "db/postgres_driver.h"

#include "db/positional_parameters.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rw::db {

namespace {

constexpr const char* kBegin = "BEGIN";
constexpr const char* kLock = "SELECT pg_advisory_xact_lock(2052146507)";
constexpr const char* kBeginWithLock = "BEGIN; SELECT pg_advisory_xact_lock(2052146507)";
// The server's type numbers of boolean and text.
constexpr unsigned kBoolType = 16;
constexpr unsigned kTextType = 25;

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string identifier(std::string_view name)
{
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
    if (!plain)
        throw Error("bad savepoint name");
    return std::string(name);
}

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string errorOf(const PGresult* result, PGconn* conn)
{
    std::string message = result ? PQresultErrorMessage(result) : "";
    if (message.empty())
        message = PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? std::string("the database server did not answer") : message;
}

bool succeeded(const PGresult* result)
{
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// RANKWISE_DB_TRACE names a file that gets a line for every exchange with
// the server: the statements that went, by their texts, never a value.
// For finding out what an operation costs in round trips.
void trace(const std::string& line)
{
    const char* path = std::getenv("RANKWISE_DB_TRACE");
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "ae")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

bool tracing()
{
    const char* path = std::getenv("RANKWISE_DB_TRACE");
    return path && *path;
}

// What a connection knows of a statement text it has prepared.
struct Prepared {
    std::string name;
    int parameters = 0;
    std::vector<std::string> columns;
};

// A statement held back until the next exchange: a prepared one by name
// with its values (and its text, to prepare it again on a new link), or a
// fixed text without parameters; or the preparing of a text under a name
// and the question what it answers, which travel the same way.
struct Queued {
    enum class Kind { Run, Prepare, Describe };
    std::string name;
    std::string text;
    std::vector<std::optional<std::string>> values;
    std::string sql;
    Kind kind = Kind::Run;
    std::vector<unsigned> types; // of a Prepare's parameters; 0: the server's guess

    static Queued fixed(std::string text) { return {{}, std::move(text), {}, {}, Kind::Run, {}}; }
    static Queued run(std::string name, std::vector<std::optional<std::string>> values, std::string sql)
    {
        return {std::move(name), {}, std::move(values), std::move(sql), Kind::Run, {}};
    }
    static Queued preparing(std::string name, std::string text, std::vector<unsigned> types)
    {
        return {std::move(name), std::move(text), {}, {}, Kind::Prepare, std::move(types)};
    }
    static Queued describing(std::string name) { return {std::move(name), {}, {}, {}, Kind::Describe, {}}; }

    std::string traced() const
    {
        switch (kind) {
        case Kind::Prepare: return "PREPARE " + text;
        case Kind::Describe: return "DESCRIBE " + name;
        case Kind::Run: break;
        }
        return name.empty() ? text : sql;
    }
};

// The link to the server, shared by the connection and its statements so
// that a statement outliving its connection fails instead of crashing.
class Session {
public:
    explicit Session(PGconn* conn) : m_conn(conn) {}
    ~Session() { close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void close()
    {
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
        m_prepared.clear();
        m_queued.clear();
    }

    bool usable() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

    // A text without values, in an exchange of its own.
    PGresult* execText(const char* sql)
    {
        trace(sql);
        return PQexec(m_conn, sql);
    }
    PGresult* execText(const std::string& sql) { return execText(sql.c_str()); }
    bool inTransaction() const { return m_inTransaction; }

    void configure()
    {
        // A writer waits for the lock as long as the embedded engine's
        // busy timeout would; a program that hangs inside a transaction
        // must not hold everyone else's writes for ever.
        simple("SET lock_timeout = '60s'; SET idle_in_transaction_session_timeout = '600s'");
    }

    const Prepared& prepare(std::string_view sql)
    {
        std::string key(sql);
        if (auto found = m_prepared.find(key); found != m_prepared.end())
            return found->second;
        reviveIfIdle();
        const NumberedStatement numbered = numberParameters(sql);
        Prepared prepared;
        prepared.name = "rw" + std::to_string(++m_names);
        prepared.parameters = numbered.parameters;
        const Result described = prepareNamed(prepared.name, numbered);
        for (int i = 0; i < PQnfields(described.get()); ++i)
            prepared.columns.emplace_back(PQfname(described.get(), i));
        return m_prepared.emplace(std::move(key), std::move(prepared)).first->second;
    }

    // Prepares under a name and learns its columns, in one exchange with
    // whatever was held back.  A value whose type the server cannot tell
    // from where it stands ("? IS NULL") is taken as text, as the embedded
    // engine would.  Inside a transaction a refused text must not end it:
    // it is prepared under a savepoint, released with the next exchange.
    Result prepareNamed(const std::string& name, const NumberedStatement& numbered)
    {
        std::vector<unsigned> types(static_cast<size_t>(numbered.parameters), 0);
        const bool guarded = m_inTransaction;
        for (;;) {
            if (guarded)
                m_queued.push_back(Queued::fixed("SAVEPOINT rw_prepare"));
            m_queued.push_back(Queued::preparing(name, numbered.text, types));
            const Queued describe = Queued::describing(name);
            try {
                Result described = flush(&describe);
                if (guarded)
                    laterText("RELEASE SAVEPOINT rw_prepare");
                return described;
            } catch (const Error& error) {
                if (m_failedKind != Queued::Kind::Prepare)
                    throw; // something held back failed before it, or the link
                const int undetermined = m_failedState == "42P18" ? parameterNamedIn(error.what()) : 0;
                const bool retry = undetermined >= 1 && undetermined <= numbered.parameters &&
                                   types[size_t(undetermined - 1)] == 0;
                if (guarded && usable()) {
                    Result undone(execText("ROLLBACK TO SAVEPOINT rw_prepare; RELEASE SAVEPOINT rw_prepare"));
                }
                if (!retry)
                    throw;
                types[size_t(undetermined - 1)] = kTextType;
            }
        }
    }

    static int parameterNamedIn(const std::string& message)
    {
        const size_t at = message.find('$');
        return at == std::string::npos ? 0 : std::atoi(message.c_str() + at + 1);
    }

    // Runs a prepared statement.  A query that fails because the server
    // went away while the connection sat idle is tried once more on a new
    // link; a change is not, since it may have been done.
    Result run(const std::string& sql, const std::vector<std::optional<std::string>>& values, bool readOnly)
    {
        for (int attempt = 1;; ++attempt) {
            const bool idle = !m_inTransaction;
            if (idle)
                reviveIfIdle();
            const Prepared& prepared = prepare(sql);
            if (readOnly)
                enterReadOnly();
            const Queued statement = Queued::run(prepared.name, values, sql);
            Result result;
            std::string why;
            try {
                result = flush(&statement);
            } catch (const Error& error) {
                why = error.what();
            }
            if (readOnly && usable())
                leaveReadOnly();
            if (why.empty())
                return result;
            if (attempt == 1 && idle && !usable() && startsAsQuery(sql)) {
                revive();
                continue;
            }
            throw Error(why);
        }
    }

    // BEGIN and the lock wait for the transaction's first statement.
    void begin()
    {
        if (m_inTransaction)
            throw Error("a transaction is already open");
        reviveIfIdle();
        m_inTransaction = true;
        m_beginHeld = true;
        m_queued.push_back(Queued::fixed(kBegin));
        m_queued.push_back(Queued::fixed(kLock));
    }

    void commit()
    {
        m_inTransaction = false;
        const Queued commit = Queued::fixed("COMMIT");
        Result result;
        try {
            result = flush(&commit);
        } catch (const Error&) {
            // A held-back statement failed and the COMMIT never ran: the
            // transaction is still open, and dead.
            Result ended(execText("ROLLBACK"));
            throw;
        }
        // A transaction in which a statement failed ends in a rollback,
        // whatever it was asked to do: that is no success.
        if (std::string_view(PQcmdStatus(result.get())) != "COMMIT")
            throw Error("the transaction failed and was rolled back");
    }

    void rollback()
    {
        m_inTransaction = false;
        m_queued.clear(); // undone anyway
        if (std::exchange(m_beginHeld, false))
            return; // the server never saw the transaction
        Result result(execText("ROLLBACK"));
        if (!succeeded(result.get()) && usable())
            throw Error(errorOf(result.get(), m_conn));
    }

    void simple(const std::string& sql)
    {
        if (!m_inTransaction)
            reviveIfIdle();
        flush(nullptr);
        Result result(execText(sql.c_str()));
        if (!succeeded(result.get()))
            throw Error(errorOf(result.get(), m_conn));
    }

    // Inside a transaction: held back until the next exchange.  Outside one
    // there is nothing to hold it back for.
    void later(Queued item)
    {
        if (!m_inTransaction) {
            flush(&item);
            return;
        }
        m_queued.push_back(std::move(item));
        // Sent before the server's answers could fill the link's buffers.
        if (m_queued.size() >= kMostQueued)
            flush(nullptr);
    }

    void laterText(std::string text) { later(Queued::fixed(std::move(text))); }

    void sendHeld() { flush(nullptr); }

    // COPY in the text format: what was held back goes first, then the rows
    // in pieces, and the answer is waited for.
    void copyRows(const std::string& table, const std::vector<std::string>& columns,
                  const std::vector<std::vector<std::optional<std::string>>>& rows)
    {
        if (!m_inTransaction)
            reviveIfIdle();
        flush(nullptr);
        std::string sql = "COPY " + table + " (";
        for (size_t c = 0; c < columns.size(); ++c)
            sql += (c ? ", " : "") + columns[c];
        sql += ") FROM STDIN";
        Result started(execText(sql.c_str()));
        if (PQresultStatus(started.get()) != PGRES_COPY_IN)
            throw Error(errorOf(started.get(), m_conn));
        std::string data;
        bool sent = true;
        for (const auto& row : rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                if (c)
                    data += '\t';
                if (!row[c]) {
                    data += "\\N";
                    continue;
                }
                for (const char ch : *row[c]) {
                    switch (ch) {
                    case '\\': data += "\\\\"; break;
                    case '\t': data += "\\t"; break;
                    case '\n': data += "\\n"; break;
                    case '\r': data += "\\r"; break;
                    default: data += ch;
                    }
                }
            }
            data += '\n';
            if (data.size() >= 64 * 1024) {
                sent = sent && PQputCopyData(m_conn, data.data(), static_cast<int>(data.size())) == 1;
                data.clear();
            }
        }
        if (!data.empty())
            sent = sent && PQputCopyData(m_conn, data.data(), static_cast<int>(data.size())) == 1;
        trace("(" + std::to_string(rows.size()) + " rows)");
        const bool ended = PQputCopyEnd(m_conn, sent ? nullptr : "the rows could not be sent") == 1;
        std::string why;
        while (PGresult* raw = PQgetResult(m_conn)) {
            Result result(raw);
            if (!succeeded(result.get()) && why.empty())
                why = errorOf(result.get(), m_conn);
        }
        if (!ended && why.empty())
            why = errorOf(nullptr, m_conn);
        if (!why.empty())
            throw Error(why);
    }

private:
    static constexpr size_t kMostQueued = 64;

    bool send(const Queued& item)
    {
        if (item.kind == Queued::Kind::Prepare)
            return PQsendPrepare(m_conn, item.name.c_str(), item.text.c_str(), static_cast<int>(item.types.size()),
                                 item.types.empty() ? nullptr : item.types.data()) == 1;
        if (item.kind == Queued::Kind::Describe)
            return PQsendDescribePrepared(m_conn, item.name.c_str()) == 1;
        if (item.name.empty())
            return PQsendQueryParams(m_conn, item.text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        const auto pointers = valuePointers(item.values);
        return PQsendQueryPrepared(m_conn, item.name.c_str(), static_cast<int>(pointers.size()), pointers.data(),
                                   nullptr, nullptr, 0) == 1;
    }

    static std::vector<const char*> valuePointers(const std::vector<std::optional<std::string>>& values)
    {
        std::vector<const char*> pointers;
        for (const auto& value : values)
            pointers.push_back(value ? value->c_str() : nullptr);
        return pointers;
    }

    Result exchange(const Queued& item)
    {
        if (tracing())
            trace(item.traced());
        if (item.kind == Queued::Kind::Prepare)
            return Result(PQprepare(m_conn, item.name.c_str(), item.text.c_str(), static_cast<int>(item.types.size()),
                                    item.types.empty() ? nullptr : item.types.data()));
        if (item.kind == Queued::Kind::Describe)
            return Result(PQdescribePrepared(m_conn, item.name.c_str()));
        if (item.name.empty())
            return Result(PQexecParams(m_conn, item.text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
        const auto pointers = valuePointers(item.values);
        return Result(PQexecPrepared(m_conn, item.name.c_str(), static_cast<int>(pointers.size()), pointers.data(),
                                     nullptr, nullptr, 0));
    }

    // Sends what was held back and then `last`, when given, in one
    // exchange; answers last's result.  The first error of any of them is
    // thrown (what follows an error is not run).  A link found dead as a
    // transaction begins is made again, and the transaction sent again:
    // nothing of it had reached the server.
    Result flush(const Queued* last)
    {
        if (!m_beginHeld)
            return flushOnce(last);
        std::vector<Queued> items = m_queued;
        if (last)
            items.push_back(*last);
        try {
            Result result = flushOnce(last);
            m_beginHeld = false;
            return result;
        } catch (const Error&) {
            m_beginHeld = false;
            if (usable())
                throw;
        }
        m_queued.clear();
        revive();
        Result begun(execText(kBeginWithLock));
        if (!succeeded(begun.get())) {
            const std::string why = errorOf(begun.get(), m_conn);
            Result ignored(execText("ROLLBACK"));
            throw Error(why);
        }
        for (size_t i = 2; i < items.size(); ++i) {
            Queued item = items[i];
            if (!item.sql.empty())
                item.name = prepare(item.sql).name;
            if (last && i + 1 == items.size())
                return flushOnce(&item);
            m_queued.push_back(std::move(item));
        }
        return flushOnce(nullptr);
    }

    Result flushOnce(const Queued* last)
    {
        m_failedKind.reset();
        m_failedState.clear();
        if (m_queued.empty()) {
            if (!last)
                return nullptr;
            Result result = exchange(*last);
            if (!succeeded(result.get())) {
                noteFailure(*last, result.get());
                throw Error(errorOf(result.get(), m_conn));
            }
            return result;
        }
        std::vector<Queued> items = std::move(m_queued);
        m_queued.clear();
        if (last)
            items.push_back(*last);
        if (tracing()) {
            std::string line;
            for (const Queued& item : items)
                line += (line.empty() ? "" : " | ") + item.traced();
            trace(line);
        }
        if (PQenterPipelineMode(m_conn) != 1)
            throw Error(errorOf(nullptr, m_conn));
        size_t sent = 0;
        for (const Queued& item : items) {
            if (!send(item))
                break;
            ++sent;
        }
        std::string firstError = sent < items.size() ? errorOf(nullptr, m_conn) : std::string();
        Result lastResult;
        if (PQpipelineSync(m_conn) == 1) {
            for (size_t i = 0; i < sent; ++i) {
                Result result(PQgetResult(m_conn));
                if (!result) {
                    if (firstError.empty())
                        firstError = errorOf(nullptr, m_conn);
                    break;
                }
                if (PQresultStatus(result.get()) == PGRES_FATAL_ERROR && firstError.empty()) {
                    firstError = errorOf(result.get(), m_conn);
                    noteFailure(items[i], result.get());
                }
                while (PGresult* more = PQgetResult(m_conn))
                    PQclear(more);
                if (last && i + 1 == items.size())
                    lastResult = std::move(result);
            }
            // The pipeline's end.
            while (PGresult* end = PQgetResult(m_conn)) {
                const bool done = PQresultStatus(end) == PGRES_PIPELINE_SYNC;
                PQclear(end);
                if (done)
                    break;
            }
        } else if (firstError.empty()) {
            firstError = errorOf(nullptr, m_conn);
        }
        PQexitPipelineMode(m_conn);
        if (!firstError.empty())
            throw Error(firstError);
        return lastResult;
    }

    // Which held-back item the server refused, and why, for the caller
    // that has to tell its own failure from an earlier one's.
    void noteFailure(const Queued& item, const PGresult* result)
    {
        m_failedKind = item.kind;
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        m_failedState = state ? state : "";
    }

    void reviveIfIdle()
    {
        if (!m_conn)
            throw Error("the connection is closed");
        if (!usable() && !m_inTransaction)
            revive();
    }

    void revive()
    {
        m_prepared.clear();
        m_queued.clear();
        trace("(connect again)");
        PQreset(m_conn);
        if (!usable())
            throw Error("the database server cannot be reached");
        configure();
    }

    // The statement runs where it cannot change anything, whatever it says.
    void enterReadOnly()
    {
        simple(m_inTransaction ? "SAVEPOINT rw_read_only; SET LOCAL transaction_read_only = on"
                               : "BEGIN READ ONLY");
    }
    void leaveReadOnly()
    {
        Result result(execText(m_inTransaction ? "ROLLBACK TO SAVEPOINT rw_read_only; RELEASE SAVEPOINT rw_read_only"
                                                     : "ROLLBACK"));
    }

    PGconn* m_conn;
    std::unordered_map<std::string, Prepared> m_prepared;
    int m_names = 0;
    bool m_inTransaction = false;
    bool m_beginHeld = false; // BEGIN is among the held-back statements
    std::vector<Queued> m_queued;
    std::optional<Queued::Kind> m_failedKind; // of the last flush's refused item
    std::string m_failedState;
};

class PostgresStatement final : public Statement {
public:
    PostgresStatement(std::shared_ptr<Session> session, std::string sql, const Prepared& prepared)
        : m_session(std::move(session)), m_sql(std::move(sql)), m_columns(prepared.columns),
          m_values(static_cast<size_t>(prepared.parameters))
    {
    }

    Statement& bind(int index, std::string_view text) override
    {
        slot(index) = std::string(text);
        return *this;
    }
    Statement& bind(int index, std::int64_t value) override
    {
        slot(index) = std::to_string(value);
        return *this;
    }
    Statement& bindNull(int index) override
    {
        slot(index).reset();
        return *this;
    }

    bool step() override
    {
        if (!m_result)
            run();
        if (m_row + 1 >= PQntuples(m_result.get())) {
            m_row = PQntuples(m_result.get());
            return false;
        }
        ++m_row;
        return true;
    }

    int execute() override
    {
        if (!m_result)
            run();
        const char* changed = PQcmdTuples(m_result.get());
        return changed && *changed ? std::atoi(changed) : 0;
    }

    void executeLater() override
    {
        if (!m_session->inTransaction()) {
            execute();
            return;
        }
        m_session->later(Queued::run(m_session->prepare(m_sql).name, m_values, m_sql));
    }

    void reset() override
    {
        m_result.reset();
        m_row = -1;
        for (auto& value : m_values)
            value.reset();
    }

    int columnIndex(std::string_view column) const override
    {
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (sameName(m_columns[i], column))
                return static_cast<int>(i);
        throw Error("no column named " + std::string(column));
    }
    std::string text(int column) const override
    {
        const int i = checked(column);
        return std::string(PQgetvalue(m_result.get(), m_row, i),
                           static_cast<size_t>(PQgetlength(m_result.get(), m_row, i)));
    }
    std::int64_t integer(int column) const override
    {
        const int i = checked(column);
        const char* value = PQgetvalue(m_result.get(), m_row, i);
        if (PQftype(m_result.get(), i) == kBoolType)
            return *value == 't' ? 1 : 0;
        std::int64_t number = 0;
        std::from_chars(value, value + PQgetlength(m_result.get(), m_row, i), number);
        return number;
    }
    bool isNull(int column) const override { return PQgetisnull(m_result.get(), m_row, checked(column)) != 0; }

    // A query is run read-only from here on, so the answer is kept.
    bool isReadOnly() const override
    {
        m_readOnly = startsAsQuery(m_sql);
        return m_readOnly;
    }

private:
    std::optional<std::string>& slot(int index)
    {
        if (index < 1 || index > static_cast<int>(m_values.size()))
            throw Error("no parameter " + std::to_string(index));
        if (m_result)
            reset(); // new values for a statement that ran: run it again
        return m_values[static_cast<size_t>(index - 1)];
    }
    void run()
    {
        if (!m_session->usable() && m_session->inTransaction())
            throw Error("the connection to the database server was lost");
        m_result = m_session->run(m_sql, m_values, m_readOnly);
        m_row = -1;
    }
    int checked(int column) const
    {
        if (!m_result || m_row < 0 || m_row >= PQntuples(m_result.get()))
            throw Error("no current row");
        if (column < 0 || column >= PQnfields(m_result.get()))
            throw Error("no column " + std::to_string(column));
        return column;
    }

    std::shared_ptr<Session> m_session;
    std::string m_sql;
    std::vector<std::string> m_columns;
    std::vector<std::optional<std::string>> m_values;
    Result m_result;
    int m_row = -1;
    mutable bool m_readOnly = false;
};

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(std::shared_ptr<Session> session) : m_session(std::move(session)) {}
    ~PostgresConnection() override { m_session->close(); }

    std::unique_ptr<Statement> prepare(std::string_view sql) override
    {
        const Prepared& prepared = m_session->prepare(sql);
        return std::make_unique<PostgresStatement>(m_session, std::string(sql), prepared);
    }
    void execute(std::string_view sql) override { m_session->simple(std::string(sql)); }

    void begin() override { m_session->begin(); }
    void commit() override { m_session->commit(); }
    void rollback() override { m_session->rollback(); }
    void flush() override { m_session->sendHeld(); }
    bool copyRows(const std::string& table, const std::vector<std::string>& columns,
                  const std::vector<std::vector<std::optional<std::string>>>& rows) override
    {
        m_session->copyRows(table, columns, rows);
        return true;
    }
    void savepoint(std::string_view name) override { m_session->laterText("SAVEPOINT " + identifier(name)); }
    void releaseSavepoint(std::string_view name) override
    {
        m_session->laterText("RELEASE SAVEPOINT " + identifier(name));
    }
    void rollbackToSavepoint(std::string_view name) override
    {
        m_session->laterText("ROLLBACK TO SAVEPOINT " + identifier(name));
    }

    bool takesIdArrays() const override { return true; }
    std::string autoIdColumn() const override { return "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"; }
    // Text sorts and compares by its bytes, as in the embedded engine,
    // whatever language the server was set up in.
    std::string textColumn() const override { return "TEXT COLLATE \"C\""; }

private:
    std::shared_ptr<Session> m_session;
};

} // namespace

std::unique_ptr<Connection> openPostgres(const std::string& url)
{
    // Values of the URL win over these defaults.
    const char* keys[] = {"connect_timeout", "fallback_application_name", "client_encoding", "dbname", nullptr};
    const char* values[] = {"10", "rankwise", "UTF8", url.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    auto session = std::make_shared<Session>(conn);
    if (!conn)
        throw Error("out of memory");
    if (PQstatus(conn) != CONNECTION_OK)
        throw Error(errorOf(nullptr, conn));
    // The server's notices ("already exists, skipping") are not for users.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    session->configure();
    return std::make_unique<PostgresConnection>(std::move(session));
}

} // namespace rw::db
