// The database layer below the libraries: statement texts for the server,
// URLs as shown, where the database is, and what the server driver does
// with a failed transaction and a password.
#include "db/driver.h"
#include "db/positional_parameters.h"
#include "db/present_ids.h"
#include "db/row_batch.h"
#include "db/server_url.h"
#include "db/transaction.h"
#include "fresh_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>


using namespace rwtest;

namespace {

TEST(PositionalParameters, AreNumberedOutsideQuotesAndComments)
{
    struct Case {
        const char* sql;
        const char* numbered;
        int parameters;
    } cases[] = {
        {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = $1 AND c = $2", 2},
        {"SELECT '?' || ? FROM t", "SELECT '?' || $1 FROM t", 1},
        {"SELECT 'it''s ?', ? FROM t", "SELECT 'it''s ?', $1 FROM t", 1},
        {"SELECT \"odd?name\" FROM t WHERE x = ?", "SELECT \"odd?name\" FROM t WHERE x = $1", 1},
        {"SELECT ? -- what?\n, ?", "SELECT $1 -- what?\n, $2", 2},
        {"SELECT /* ? */ ?", "SELECT /* ? */ $1", 1},
        {"SELECT 'open ?", "SELECT 'open ?", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const auto numbered = rw::db::numberParameters(c.sql);
        EXPECT_EQ(numbered.text, c.numbered) << c.sql;
        EXPECT_EQ(numbered.parameters, c.parameters) << c.sql;
    }
}

TEST(PositionalParameters, OnlySelectsAndWithsAreQueries)
{
    EXPECT_TRUE(rw::db::startsAsQuery("select id from t"));
    EXPECT_TRUE(rw::db::startsAsQuery("  (SELECT 1)"));
    EXPECT_TRUE(rw::db::startsAsQuery("-- note\nWITH x AS (SELECT 1) SELECT * FROM x"));
    EXPECT_FALSE(rw::db::startsAsQuery("delete from t"));
    EXPECT_FALSE(rw::db::startsAsQuery("selectivity"));
    EXPECT_FALSE(rw::db::startsAsQuery(""));
}

TEST(ServerUrl, NeverShowsItsPassword)
{
    struct Case {
        const char* url;
        const char* shown;
    } cases[] = {
        {"postgresql://hr:s3cret@db.example:5432/rankwise?sslmode=require",
         "postgresql://hr:***@db.example:5432/rankwise?sslmode=require"},
        {"postgresql://hr@db/rankwise", "postgresql://hr@db/rankwise"},
        {"postgresql://db/rankwise?user=hr&password=s3cret&sslmode=verify-full",
         "postgresql://db/rankwise?user=hr&password=***&sslmode=verify-full"},
        {"postgres://hr:p%40ss@[::1]/x", "postgres://hr:***@[::1]/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rw::db::withoutPassword(c.url), c.shown);
}

TEST(ServerUrl, NamesAnotherDatabaseOnTheSameServer)
{
    EXPECT_EQ(rw::db::withDatabaseName("postgresql://hr:pw@db:5432/postgres?sslmode=require", "site"),
              "postgresql://hr:pw@db:5432/site?sslmode=require");
    EXPECT_EQ(rw::db::withDatabaseName("postgresql://rankwise@/postgres?host=/tmp/x", "t1"),
              "postgresql://rankwise@/t1?host=/tmp/x");
    EXPECT_EQ(rw::db::withDatabaseName("postgresql://db", "t1"), "postgresql://db/t1");
}

class ServerDriver : public FreshDatabaseTest {
protected:
    void SetUp() override
    {
        if (!onServer())
            GTEST_SKIP() << "runs against a server";
        db = rw::db::openDatabase(database.file());
        db->execute("CREATE TABLE t (id " + db->autoIdColumn() + ", v " + db->textColumn() + " UNIQUE)");
    }
    std::int64_t rows()
    {
        auto query = db->prepare("SELECT COUNT(*) AS n FROM t");
        return query->step() ? query->integer("n") : -1;
    }
    std::unique_ptr<rw::db::Connection> db;
};

// A statement that fails inside a transaction ends it on a server: the
// commit then must not pass for a success.
TEST_F(ServerDriver, ACommitAfterAFailedStatementIsAFailure)
{
    db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("a").execute();
    {
        rw::db::Transaction transaction(*db);
        db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("b").execute();
        EXPECT_THROW(db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("a").execute(), rw::db::Error);
        EXPECT_THROW(transaction.commit(), rw::db::Error);
    }
    EXPECT_EQ(rows(), 1);
    // A savepoint keeps the rest of the transaction, as the imports use it.
    {
        rw::db::Transaction transaction(*db);
        db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("c").execute();
        db->savepoint("row");
        EXPECT_THROW(db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("a").execute(), rw::db::Error);
        db->rollbackToSavepoint("row");
        db->releaseSavepoint("row");
        transaction.commit();
    }
    EXPECT_EQ(rows(), 2);
}

// Changes held back inside a transaction travel with the next exchange;
// one that fails makes the transaction fail, at the latest at its commit.
TEST_F(ServerDriver, HeldBackChangesFailAtTheLatestAtCommit)
{
    {
        rw::db::Transaction transaction(*db);
        for (const char* v : {"x", "y", "x"})
            db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll(v).executeLater();
        EXPECT_THROW(transaction.commit(), rw::db::Error);
    }
    EXPECT_EQ(rows(), 0);
    {
        rw::db::Transaction transaction(*db);
        db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("x").executeLater();
        db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("x").executeLater();
        EXPECT_THROW(rows(), rw::db::Error) << "the next statement reports it";
    }
    EXPECT_EQ(rows(), 0);
    {
        rw::db::Transaction transaction(*db);
        for (int i = 0; i < 150; ++i) // more than are held back at once
            db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("v" + std::to_string(i)).executeLater();
        EXPECT_EQ(rows(), 150) << "a transaction reads its own held-back changes";
        transaction.commit();
    }
    EXPECT_EQ(rows(), 150);
}

// BEGIN and the write lock go with the transaction's first statement; a
// link that died meanwhile is made again and the transaction sent again,
// since nothing of it had reached the server.
TEST_F(ServerDriver, ATransactionBegunOnALinkThatDiedGoesThroughOnANewOne)
{
    db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("before").execute();
    auto pid = db->prepare("SELECT pg_backend_pid() AS pid");
    ASSERT_TRUE(pid->step());
    const std::int64_t backend = pid->integer("pid");
    auto other = rw::db::openDatabase(database.file());
    auto kill = other->prepare("SELECT pg_terminate_backend(?::int) AS done");
    kill->bindAll(backend);
    ASSERT_TRUE(kill->step());
    {
        rw::db::Transaction transaction(*db);
        auto first = db->prepare("SELECT COUNT(*) AS n FROM t");
        ASSERT_TRUE(first->step());
        EXPECT_EQ(first->integer("n"), 1);
        db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("after").executeLater();
        transaction.commit();
    }
    EXPECT_EQ(rows(), 2);
    // A write that cannot take the lock waits for it, as before.
    {
        rw::db::Transaction holding(*other);
        other->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("held").execute();
        std::thread writer([&] {
            rw::db::Transaction transaction(*db);
            db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("waited").executeLater();
            transaction.commit();
        });
        auto seen = other->prepare("SELECT COUNT(*) AS n FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
        for (int i = 0; i < 500; ++i) {
            seen->reset();
            if (seen->step() && seen->integer("n") == 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        auto count = other->prepare("SELECT COUNT(*) AS n FROM t");
        EXPECT_TRUE(count->step());
        EXPECT_EQ(count->integer("n"), 3) << "the waiting write is not in yet";
        holding.commit();
        writer.join();
    }
    EXPECT_EQ(rows(), 4);
}

TEST_F(ServerDriver, AQueryAskedToBeReadOnlyCannotWrite)
{
    db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("kept").execute();
    auto sneaky = db->prepare("WITH gone AS (DELETE FROM t RETURNING id, v) SELECT id, v FROM gone");
    ASSERT_TRUE(sneaky->isReadOnly()) << "it reads as a query";
    EXPECT_THROW(sneaky->step(), rw::db::Error);
    EXPECT_EQ(rows(), 1);
    // Inside a transaction too, and the transaction goes on.
    rw::db::Transaction transaction(*db);
    auto again = db->prepare("WITH gone AS (DELETE FROM t RETURNING id, v) SELECT id, v FROM gone");
    again->isReadOnly();
    EXPECT_THROW(again->step(), rw::db::Error);
    db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("more").execute();
    transaction.commit();
    EXPECT_EQ(rows(), 2);
}

TEST_F(ServerDriver, ValuesOfUnclearTypeAreText)
{
    db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("a").execute();
    auto query = db->prepare("SELECT v FROM t WHERE v = ? OR ? IS NULL");
    query->bind(1, std::string_view("zz")).bindNull(2);
    ASSERT_TRUE(query->step());
    EXPECT_EQ(query->text("v"), "a");
}

// A statement first prepared inside a transaction travels with the changes
// held back before it; neither a value of unclear type nor a text the
// server refuses ends the transaction or loses those changes.
TEST_F(ServerDriver, PreparingInsideATransactionKeepsItsHeldBackChanges)
{
    {
        rw::db::Transaction transaction(*db);
        db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("held").executeLater();
        EXPECT_THROW(db->prepare("SELECT nothing FROM nowhere WHERE v = ?"), rw::db::Error);
        db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("after").executeLater();
        auto query = db->prepare("SELECT COUNT(*) AS n FROM t WHERE v <> ? OR ? IS NULL");
        query->bind(1, std::string_view("after")).bindNull(2);
        ASSERT_TRUE(query->step());
        EXPECT_EQ(query->integer("n"), 2) << "both held-back changes are seen";
        transaction.commit();
    }
    EXPECT_EQ(rows(), 2);
    // A held-back change the server refuses is reported by the statement
    // whose preparing carried it, and the transaction is lost.
    {
        rw::db::Transaction transaction(*db);
        db->prepare("INSERT INTO t (v) VALUES (?)")->bindAll("held").executeLater();
        EXPECT_THROW(db->prepare("SELECT v FROM t WHERE v = ? AND ? IS NOT NULL"), rw::db::Error);
        EXPECT_THROW(transaction.commit(), rw::db::Error);
    }
    EXPECT_EQ(rows(), 2);
}

TEST(ServerConnection, ErrorsNeverCarryThePassword)
{
    for (const char* url : {"postgresql://hr:Secret-Word@127.0.0.1:1/rankwise",
                            "postgresql://127.0.0.1:1/rankwise?user=hr&password=Secret-Word"}) {
        try {
            rw::db::openDatabase(url);
            ADD_FAILURE() << "nothing listens on port 1";
        } catch (const rw::db::Error& error) {
            EXPECT_EQ(std::string(error.what()).find("Secret-Word"), std::string::npos) << error.what();
        }
    }
}

} // namespace

namespace {

// Rows written many at a time come back exactly, whatever their texts hold,
// on either engine and whichever way the engine takes them.
class RowBatches : public FreshDatabaseTest {};

TEST_F(RowBatches, StoreEveryRowExactlyWithNullsAndAwkwardTexts)
{
    auto db = rw::db::openDatabase(database.file());
    db->execute("CREATE TABLE b (id " + db->autoIdColumn() + ", n INTEGER, v " + db->textColumn() + ")");
    const std::vector<std::optional<std::string>> texts = {
        "plain", "tab\there", "line\nbreak", "carriage\rreturn", "back\\slash", "\\N", "", "中文 名称", std::nullopt};
    {
        rw::db::Transaction transaction(*db);
        rw::db::RowBatch batch(*db, "b", {"n", "v"}, 3);
        for (int round = 0; round < 100; ++round)
            for (size_t i = 0; i < texts.size(); ++i)
                batch.add({std::int64_t(round * 100 + int(i)),
                           texts[i] ? rw::db::RowBatch::Value(*texts[i]) : rw::db::RowBatch::Value(std::monostate{})});
        batch.write();
        transaction.commit();
    }
    auto query = db->prepare("SELECT n, v FROM b ORDER BY n");
    size_t seen = 0;
    while (query->step()) {
        const std::int64_t n = query->integer("n");
        const auto& expected = texts[size_t(n % 100)];
        SCOPED_TRACE(n);
        EXPECT_EQ(n, (std::int64_t(seen / texts.size())) * 100 + std::int64_t(seen % texts.size()));
        EXPECT_EQ(query->isNull("v"), !expected);
        if (expected) {
            EXPECT_EQ(query->text("v"), *expected);
        }
        ++seen;
    }
    EXPECT_EQ(seen, 100 * texts.size());
}

TEST_F(RowBatches, ARowTheDatabaseRefusesFailsTheWriteAndStoresNothingOfIt)
{
    auto db = rw::db::openDatabase(database.file());
    db->execute("CREATE TABLE u (id " + db->autoIdColumn() + ", v " + db->textColumn() + " UNIQUE)");
    rw::db::Transaction transaction(*db);
    db->savepoint("step");
    rw::db::RowBatch batch(*db, "u", {"v"});
    for (const char* v : {"a", "b", "a"})
        batch.add({std::string(v)});
    EXPECT_THROW(
        {
            batch.write();
            db->flush();
        },
        rw::db::Error);
    db->rollbackToSavepoint("step");
    db->releaseSavepoint("step");
    batch.discard();
    batch.add({std::string("c")});
    batch.write();
    transaction.commit();
    auto query = db->prepare("SELECT v FROM u ORDER BY v");
    std::vector<std::string> values;
    while (query->step())
        values.push_back(query->text("v"));
    EXPECT_EQ(values, std::vector<std::string>{"c"});
}

} // namespace

namespace {

// Ids asked many at a time (all at once on a server, in parts on the file)
// find exactly those the table holds, however many are asked.
class ManyIds : public FreshDatabaseTest {};

TEST_F(ManyIds, PresentIdsAreExactlyThoseTheTableHolds)
{
    auto db = rw::db::openDatabase(database.file());
    db->execute("CREATE TABLE t (id " + db->autoIdColumn() + ", v " + db->textColumn() + ")");
    {
        rw::db::Transaction transaction(*db);
        rw::db::RowBatch rows(*db, "t", {"v"});
        for (int i = 0; i < 600; ++i)
            rows.add({std::string("row")});
        rows.write();
        transaction.commit();
    }
    // Every third id asked, from below the first row to past the last.
    for (const std::int64_t asked : {0, 1, 255, 256, 257, 513, 1500}) {
        std::vector<std::int64_t> ids;
        std::set<std::int64_t> expected;
        for (std::int64_t i = 0; i < asked; ++i) {
            const std::int64_t id = i * 3 - 5;
            ids.push_back(id);
            if (id >= 1 && id <= 600)
                expected.insert(id);
        }
        if (!ids.empty())
            ids.push_back(ids.front()); // asked twice
        EXPECT_EQ(rw::db::presentIds(*db, "t", ids), expected) << asked << " ids asked";
    }
}

} // namespace
