// The embedded driver: an SQLCipher file, keyed on open.  This is the one
// place that includes the engine's header.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "db/sqlcipher_driver.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rw::db {

namespace {

// True when the text after the first compiled statement holds only whitespace and semicolons, so
// "SELECT 1; " passes and "SELECT 1; SELECT 2" does not; a null tail counts as empty.
bool onlyBlanksOrSemicolons(const char* tail)
{
    for (; tail && *tail; ++tail) {
        const unsigned char c = static_cast<unsigned char>(*tail);
        if (!std::isspace(c) && c != ';')
            return false;
    }
    return true;
}

// Savepoint names are spliced into SQL text, so only non-empty runs of characters that
// std::isalnum accepts, plus underscores, get through; "a b" or "x;--" fails.
bool isIdentifier(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
}

// Case-insensitive byte-by-byte match for result column names: "Name" matches "NAME", and names of
// different lengths never match.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A compiled statement with what is learnt of it once: its column names.
struct Compiled {
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> columns;
    // Column names are read once at compile time, so columnIndex() on a reused statement makes no
    // engine calls.
    explicit Compiled(sqlite3_stmt* s) : stmt(s)
    {
        const int count = sqlite3_column_count(stmt);
        for (int i = 0; i < count; ++i)
            columns.emplace_back(sqlite3_column_name(stmt, i));
    }
    // Finalising here ties the statement's life to this object, and copying is deleted so no two
    // owners finalise it.
    ~Compiled() { sqlite3_finalize(stmt); }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
};

// The idle statements of one connection, by their text.  Statements in use
// are not here; they come back when their handle is destroyed.  Once the
// connection closes, statements coming back are finalised instead.
class StatementCache {
public:
    // Enough for every fixed statement of a library, with room.
    static constexpr size_t kMostIdle = 256;
    // At most this many idle copies of one text are kept, so a fifth copy returned while four wait
    // is finalised instead.
    static constexpr size_t kMostIdlePerText = 4;

    // Removes an idle statement for exactly this text from the pool, so no two handles share one;
    // null when none waits, and the caller then compiles afresh.
    std::unique_ptr<Compiled> take(const std::string& sql)
    {
        const auto found = m_idle.find(sql);
        if (found == m_idle.end() || found->second.empty())
            return nullptr;
        std::unique_ptr<Compiled> statement = std::move(found->second.back());
        found->second.pop_back();
        --m_count;
        return statement;
    }

    // Resets and clears bindings first so a pooled statement starts clean. The statement is
    // dropped, and its destructor finalises it, when the connection is closed, 256 statements
    // already wait, or this text already has four.
    void giveBack(const std::string& sql, std::unique_ptr<Compiled> statement)
    {
        sqlite3_reset(statement->stmt);
        sqlite3_clear_bindings(statement->stmt);
        if (m_closed || m_count >= kMostIdle)
            return;
        auto& idle = m_idle[sql];
        if (idle.size() >= kMostIdlePerText)
            return;
        idle.push_back(std::move(statement));
        ++m_count;
    }

    // Finalises every idle statement by dropping it, and marks the pool closed so statements
    // returned later are finalised rather than kept.
    void close()
    {
        m_closed = true;
        m_idle.clear();
        m_count = 0;
    }

private:
    std::unordered_map<std::string, std::vector<std::unique_ptr<Compiled>>> m_idle;
    size_t m_count = 0;
    bool m_closed = false;
};

// A handle on one compiled statement that holds the cache through a shared pointer, so a handle
// outliving its connection can still give its statement back.
class SqlcipherStatement final : public Statement {
public:
    SqlcipherStatement(sqlite3* db, std::shared_ptr<StatementCache> cache, std::string sql,
                       std::unique_ptr<Compiled> compiled)
        : m_db(db), m_cache(std::move(cache)), m_sql(std::move(sql)), m_compiled(std::move(compiled)),
          m_stmt(m_compiled->stmt)
    {
    }
    // Giving the compiled statement back here is what refills the pool, so a text is reusable only
    // after its handle is destroyed.
    ~SqlcipherStatement() override { m_cache->giveBack(m_sql, std::move(m_compiled)); }

    Statement& bind(int index, std::string_view text) override
    {
        // SQLITE_TRANSIENT makes the engine copy the text, so the string_view need not outlive the
        // call.
        check(sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, std::int64_t value) override
    {
        check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement& bindNull(int index) override
    {
        check(sqlite3_bind_null(m_stmt, index));
        return *this;
    }

    // True while a row is ready and false once the statement has run to completion; any other
    // result code throws with the connection's latest error message.
    bool step() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw Error(sqlite3_errmsg(m_db));
    }

    // Runs to completion, discarding rows, and reports the rows changed by the most recently
    // completed INSERT, UPDATE or DELETE on this connection.
    int execute() override
    {
        while (step()) {
        }
        return sqlite3_changes(m_db);
    }

    void reset() override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    // Linear search over the cached names: the first match wins when two result columns share a
    // name, and an unknown name throws.
    int columnIndex(std::string_view column) const override
    {
        const auto& names = m_compiled->columns;
        for (size_t i = 0; i < names.size(); ++i)
            if (sameName(names[i], column))
                return static_cast<int>(i);
        throw Error("no column named " + std::string(column));
    }
    std::string text(int column) const override
    {
        // The index is checked against the compiled column count before the engine is asked. A
        // NULL value reads as an empty string, and copying by byte count keeps embedded zero
        // bytes.
        const int i = checked(column);
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(m_stmt, i))) : std::string();
    }
    std::int64_t integer(int column) const override { return sqlite3_column_int64(m_stmt, checked(column)); }
    bool isNull(int column) const override { return sqlite3_column_type(m_stmt, checked(column)) == SQLITE_NULL; }
    bool isReadOnly() const override { return sqlite3_stmt_readonly(m_stmt) != 0; }

private:
    // Throws for any index outside 0 to the column count minus one, for example 3 on a two-column
    // result.
    int checked(int column) const
    {
        if (column < 0 || column >= static_cast<int>(m_compiled->columns.size()))
            throw Error("no column " + std::to_string(column));
        return column;
    }
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw Error(sqlite3_errmsg(m_db));
    }

    sqlite3* m_db;
    std::shared_ptr<StatementCache> m_cache;
    std::string m_sql;
    std::unique_ptr<Compiled> m_compiled;
    sqlite3_stmt* m_stmt;
};

class SqlcipherConnection final : public Connection {
public:
    explicit SqlcipherConnection(sqlite3* db) : m_db(db) {}
    ~SqlcipherConnection() override
    {
        // A statement still held elsewhere is finalised when it comes back;
        // the engine closes the file after the last one.
        m_cache->close();
        sqlite3_close_v2(m_db);
    }

    // An idle cached statement for the identical text is reused; otherwise the text is compiled.
    // Two handles open at once on one text therefore get separate compiled statements.
    std::unique_ptr<Statement> prepare(std::string_view sql) override
    {
        std::string text(sql);
        std::unique_ptr<Compiled> compiled = m_cache->take(text);
        if (!compiled)
            compiled = std::make_unique<Compiled>(compile(sql));
        return std::make_unique<SqlcipherStatement>(m_db, m_cache, std::move(text), std::move(compiled));
    }

    // For text that may hold several statements, which sqlite3_exec runs in turn; the engine's own
    // message is preferred, and it is freed before the throw.
    void execute(std::string_view sql) override
    {
        const std::string text(sql);
        char* message = nullptr;
        if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string error = message ? message : sqlite3_errmsg(m_db);
            sqlite3_free(message);
            throw Error(error);
        }
    }

    // IMMEDIATE takes the write lock up front, so two writers wait on the
    // busy timeout instead of failing when one tries to upgrade.
    // Prepared through the cache too: an import takes a savepoint per row.
    void begin() override { prepare("BEGIN IMMEDIATE")->execute(); }
    void commit() override { prepare("COMMIT")->execute(); }
    void rollback() override { prepare("ROLLBACK")->execute(); }
    // identifier() checks each name before it is spliced in, and each distinct name yields its own
    // cached text.
    void savepoint(std::string_view name) override { prepare("SAVEPOINT " + identifier(name))->execute(); }
    void releaseSavepoint(std::string_view name) override
    {
        prepare("RELEASE SAVEPOINT " + identifier(name))->execute();
    }
    void rollbackToSavepoint(std::string_view name) override
    {
        prepare("ROLLBACK TO SAVEPOINT " + identifier(name))->execute();
    }

    std::string autoIdColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }

private:
    // Compiles exactly one statement. It throws on a compile error or on text that compiles to
    // nothing, and it finalises what was compiled, then throws, when more than blanks and
    // semicolons follow.
    sqlite3_stmt* compile(std::string_view sql)
    {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
        if (rc != SQLITE_OK)
            throw Error(sqlite3_errmsg(m_db));
        if (!stmt)
            throw Error("empty statement");
        // The tail points into the caller's text, which need not end in a zero byte, so the
        // remainder is copied by length before it is scanned.
        const std::string rest(tail ? tail : "", tail ? static_cast<size_t>(sql.data() + sql.size() - tail) : 0);
        if (!onlyBlanksOrSemicolons(rest.c_str())) {
            sqlite3_finalize(stmt);
            throw Error("only one statement may be prepared at a time");
        }
        return stmt;
    }

    static std::string identifier(std::string_view name)
    {
        if (!isIdentifier(name))
            throw Error("bad savepoint name");
        return std::string(name);
    }

    sqlite3* m_db;
    std::shared_ptr<StatementCache> m_cache = std::make_shared<StatementCache>();
};

} // namespace

// Opens, keys and tunes a connection. Any failing step throws, and once the connection object
// exists, its destructor closes the handle.
std::unique_ptr<Connection> openSqlcipher(const std::string& path, std::string_view key)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    // The engine may hand back a handle even when opening fails, so the message is read from it
    // before it is closed.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string error = db ? sqlite3_errmsg(db) : "cannot open database";
        sqlite3_close_v2(db);
        throw Error(error);
    }
    // Wrapping the handle before keying means an exception from any later step closes it through
    // the connection's destructor.
    auto connection = std::make_unique<SqlcipherConnection>(db);
    if (sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK)
        throw Error(sqlite3_errmsg(db));
    // A statement meeting a locked file waits up to ten seconds before failing as busy.
    sqlite3_busy_timeout(db, 10000);
    // Reading the catalogue proves the key: a wrong one fails here.
    connection->execute("SELECT count(*) FROM sqlite_master");
    // Write-ahead logging lets readers carry on alongside one writer.
    connection->execute("PRAGMA journal_mode=WAL");
    // Under WAL, NORMAL syncs less often than FULL. The cache size set next is negative, so it
    // counts kibibytes: 65536 KiB, or 64 MiB.
    connection->execute("PRAGMA synchronous=NORMAL");
    // Every page read from the file is decrypted and checked; a cache that
    // holds an organisation of tens of thousands keeps imports linear.
    connection->execute("PRAGMA cache_size=-65536");
    return connection;
}

} // namespace rw::db
