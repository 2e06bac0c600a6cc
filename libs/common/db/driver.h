// The database driver interface every library works through.
//
// Statements use portable SQL with positional "?" parameters; every value is
// bound, never spliced into the text.  Errors are thrown as rw::db::Error and
// turned into each export's failure answer at the library boundary.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rw::db {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    virtual ~Statement() = default;

    // Parameters are numbered from 1, as they appear in the text.
    virtual Statement& bind(int index, std::string_view text) = 0;
    virtual Statement& bind(int index, std::int64_t value) = 0;
    virtual Statement& bindNull(int index) = 0;

    // Advances to the next row; false once the rows are done (or after a
    // statement that yields none has run).
    virtual bool step() = 0;
    // Runs a statement that yields no rows; answers the rows it changed.
    virtual int execute() = 0;
    // Runs a change whose count of rows the caller does not need.  Inside a
    // transaction a driver may hold it back and send it with the next
    // statement; its errors then surface there, at the latest at commit.
    // Not for a change whose failure the caller handles by itself.
    virtual void executeLater() { execute(); }
    // Ready to run again with new bindings.
    virtual void reset() = 0;

    // Columns of the current row, by name (case-insensitive) or by the index
    // that columnIndex() gave once for the statement.  A null value reads as
    // empty text or 0.
    virtual int columnIndex(std::string_view column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    std::string text(std::string_view column) const { return text(columnIndex(column)); }
    std::int64_t integer(std::string_view column) const { return integer(columnIndex(column)); }
    bool isNull(std::string_view column) const { return isNull(columnIndex(column)); }
    std::string text(const char* column) const { return text(columnIndex(column)); }
    std::int64_t integer(const char* column) const { return integer(columnIndex(column)); }
    bool isNull(const char* column) const { return isNull(columnIndex(column)); }

    // True when running the statement cannot change the database.
    virtual bool isReadOnly() const = 0;

    // Convenience for binding several values in order.
    template <typename... Values>
    Statement& bindAll(const Values&... values)
    {
        int index = 0;
        (bindOne(++index, values), ...);
        return *this;
    }

private:
    void bindOne(int index, std::string_view text) { bind(index, text); }
    void bindOne(int index, const std::string& text) { bind(index, std::string_view(text)); }
    void bindOne(int index, const char* text) { bind(index, std::string_view(text)); }
    void bindOne(int index, std::int64_t value) { bind(index, value); }
    void bindOne(int index, int value) { bind(index, std::int64_t(value)); }
};

class Connection {
public:
    virtual ~Connection() = default;

    // Prepares exactly one statement; trailing statements are refused.  A
    // connection keeps the statements it prepared by their text: preparing
    // the same text again hands back one already compiled and reset (never
    // one still in use), so a statement in a loop costs its compilation once.
    virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;
    // Runs fixed SQL without parameters (schema, transaction control).
    virtual void execute(std::string_view sql) = 0;

    // Transaction control; savepoints nest inside a transaction.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void savepoint(std::string_view name) = 0;
    virtual void releaseSavepoint(std::string_view name) = 0;
    virtual void rollbackToSavepoint(std::string_view name) = 0;
    // Sends what the driver held back (see Statement::executeLater), so that
    // their errors surface here: a bulk write that wants to know which of
    // its rows failed asks this at each step it could undo.
    virtual void flush() {}

    // Writes new rows of one table through the engine's own bulk path, when
    // it has one (a server's COPY), and answers true; false leaves them to
    // multi-row INSERTs (see RowBatch).  A value is text or NULL.
    virtual bool copyRows(const std::string& table, const std::vector<std::string>& columns,
                          const std::vector<std::vector<std::optional<std::string>>>& rows)
    {
        (void)table;
        (void)columns;
        (void)rows;
        return false;
    }

    // Whether a list of ids may go as one value, "{1,2,3}", into
    // "CAST(? AS bigint[])" (see IdList); otherwise ids go a few hundred
    // to a statement.
    virtual bool takesIdArrays() const { return false; }

    // The column types of ids numbered by the database and of text, for
    // the schema.
    virtual std::string autoIdColumn() const = 0;
    virtual std::string textColumn() const { return "TEXT"; }
};

// Opens the database named by a location, with its tables brought up to
// date: a postgresql:// (or postgres://) URL names a server database, any
// other location a file for the embedded driver.
std::unique_ptr<Connection> openDatabase(const std::string& location);

// True for a location that names a server database.
bool isServerLocation(const std::string& location);

} // namespace rw::db
