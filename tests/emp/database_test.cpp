// The database file: keyed, versioned, created on first use; and what every
// export answers when it cannot be used.
#include "db/driver.h"
#include "db/schema.h"
#include "emp_api.h"
#include "fresh_database.h"
#include "python_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace rwtest;

namespace {

class DatabaseFile : public FreshDatabaseTest {
protected:
    EmpApi emp;

    // How plain SQLite (Debian's python module) takes the file: "read" when
    // it reads the staff table, "not a database" when it finds no database
    // in the file; anything else (no python, a broken command) is neither.
    std::string plainSqliteRead(const std::string& file) const
    {
        // Runs the script with the file as its argument. Exit code 0 means the count query worked,
        // 3 means SQLite said "not a database", and 4 means any other database error. Codes other
        // than 0 and 3, including a missing python, come back as "failed with N".
        const int code = python("import sqlite3, sys\n"
                                "try:\n"
                                "    sqlite3.connect(sys.argv[1]).execute('select count(*) from yuangong').fetchall()\n"
                                "except sqlite3.DatabaseError as e:\n"
                                "    sys.exit(3 if 'not a database' in str(e) else 4)\n",
                                file);
        return code == 0 ? "read" : code == 3 ? "not a database" : "failed with " + std::to_string(code);
    }
};

TEST_F(DatabaseFile, IsCreatedOnFirstUseAndUnreadableWithoutTheKey)
{
    RW_EMBEDDED_ONLY("a server keeps its own files");
    // The first add creates the database file.
    ASSERT_EQ(emp.addEmployee("人力资源部", "专员", "甲", "", "pw"), 1);
    ASSERT_TRUE(std::filesystem::exists(database.file()));

    std::ifstream in(database.file(), std::ios::binary);
    std::string header(16, '\0');
    in.read(header.data(), 16);
    // The first 16 bytes, the standard SQLite header including its terminating NUL, must not
    // appear.
    EXPECT_NE(header, std::string("SQLite format 3\0", 16)) << "the file must not be plain SQLite";
    EXPECT_EQ(plainSqliteRead(database.file()), "not a database");
    // The same reading takes a plain SQLite file.
    const std::string plain = (database.directory() / "plain.db").string();
    ASSERT_EQ(python("import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute('create table yuangong(x)'); "
                     "c.commit()",
                     plain),
              0);
    EXPECT_EQ(plainSqliteRead(plain), "read");

    // With the key the data is there.
    auto connection = rw::db::openDatabase(database.file());
    auto query = connection->prepare("SELECT empname FROM yuangong WHERE userid = ?");
    query->bind(1, std::int64_t(8001));
    ASSERT_TRUE(query->step());
    EXPECT_EQ(query->text("empname"), "甲");
}

TEST_F(DatabaseFile, CarriesTheSchemaVersionAndReopensWithItsData)
{
    ASSERT_EQ(emp.addPost("生产部", "主任", "管理类", ""), 1);
    {
        auto connection = rw::db::openDatabase(database.file());
        EXPECT_EQ(rw::db::schemaVersion(*connection), rw::db::currentSchemaVersion());
        // A second call to ensureSchema leaves the data intact: one post still gives one row of 7
        // strings.
        rw::db::ensureSchema(*connection); // a second time changes nothing
    }
    EXPECT_EQ(emp.registerRows("0", "0", "1").size(), 7u);
}

TEST_F(DatabaseFile, AccountsAreUniqueInTheSchema)
{
    ASSERT_EQ(emp.addEmployee("人力资源部", "专员", "甲"), 1);
    auto connection = rw::db::openDatabase(database.file());
    // A second row with account 8001 must break the unique constraint and throw rw::db::Error.
    EXPECT_THROW(connection->execute("INSERT INTO yuangong (bmid, gwid, empname, userid) VALUES (1, 1, 'x', 8001)"),
                 rw::db::Error);
}

// Where the database cannot be opened, every export answers its failure value.
class UnusableDatabase : public FreshDatabaseTest, public ::testing::WithParamInterface<const char*> {
protected:
    EmpApi emp;

    // Prepares one of four unusable databases. "server" points at port 1 on localhost, "directory"
    // puts a folder where the file goes, "plain" makes an unkeyed SQLite file, and "garbage"
    // writes 8192 bytes of 'x'. The three file kinds are skipped on a server run.
    void SetUp() override
    {
        const std::string kind = GetParam();
        if (kind != "server")
            RW_EMBEDDED_ONLY("a file in the way of the database file");
        if (kind == "server") {
            setenv("RANKWISE_DB", "postgresql://127.0.0.1:1/rankwise", 1);
        } else if (kind == "directory") {
            std::filesystem::create_directories(database.file());
        } else if (kind == "plain") {
            ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                                   "c.execute('create table t(x)'); c.commit()\" '" +
                                   database.file() + "'")
                                      .c_str()),
                      0);
        } else if (kind == "garbage") {
            std::ofstream(database.file()) << std::string(8192, 'x');
        }
    }
};

TEST_P(UnusableDatabase, EveryExportAnswersItsFailureValue)
{
    // The failure values are 0 for login, password change, next account, delete and sweep, -1 for
    // the adds, empty lists for listings, a single empty string for loginRecord, and only the
    // prompt item for the combo.
    EXPECT_EQ(emp.checkLogin("8001", "1"), 0);
    EXPECT_EQ(emp.checkLogin("qm470", "qm470"), 0) << "the administrator's password lives in the database too";
    EXPECT_EQ(emp.loginRecord("8001"), Strings{""});
    EXPECT_EQ(emp.updatePass("x", "8001"), 0);
    EXPECT_EQ(emp.nextAccount(), 0);
    EXPECT_EQ(emp.addPost("部", "岗", "类", ""), -1);
    EXPECT_EQ(emp.addEmployee("部", "岗", "人"), -1);
    EXPECT_EQ(emp.deleteRecord("1", "1"), 0);
    EXPECT_EQ(emp.sweep(), 0);
    EXPECT_EQ(emp.departments(), Strings{});
    EXPECT_EQ(emp.posts("1"), Strings{});
    EXPECT_EQ(emp.employees("1"), Strings{});
    EXPECT_EQ(emp.allPosts(), Strings{});
    EXPECT_EQ(emp.allEmployees(), Strings{});
    EXPECT_EQ(emp.registerRows("0", "0", "1"), Strings{});
    // The combo keeps only its prompt item, "请选择" ("please choose"), when the query cannot run.
    const auto combo = emp.fillCombo("select id,bmname as sname from bumen", 1);
    ASSERT_EQ(combo.items.size(), 1u);
    EXPECT_EQ(combo.items[0].text, "请选择");
}

INSTANTIATE_TEST_SUITE_P(Locations, UnusableDatabase, ::testing::Values("server", "directory", "plain", "garbage"));

TEST(Boundary, NullArgumentsAndNullControlsAreSafe)
{
    FreshDatabase database;
    EmpApi emp;
    // Null account and password answer 0 without a crash.
    EXPECT_EQ(emp.lib.fn<int(const char*, const char*)>("I_Check_Login")(nullptr, nullptr), 0);
    // take turns the returned RwList* into strings. A null account gives the same single empty
    // string as an unknown one.
    EXPECT_EQ(emp.lib.take(emp.lib.fn<RwList*(const char*)>("Get_user_logid")(nullptr)), Strings{""}) << "no such account";
    // No statement: the combo is left with its prompt alone.
    const auto prompt = emp.fillCombo(nullptr, 0);
    ASSERT_EQ(prompt.items.size(), 1u);
    EXPECT_EQ(prompt.items[0].text, "请选择");
    EXPECT_EQ(prompt.index, 0);
    EXPECT_EQ(prompt.clears, 1);
    // No combo, or one without callbacks, is simply not filled.
    emp.lib.fn<void(const RwCombo*, const char*, int)>("SzCboList")(nullptr, "select id,bmname as sname from bumen", 0);
    RwCombo empty{nullptr, nullptr, nullptr, nullptr};
    emp.lib.fn<void(const RwCombo*, const char*, int)>("SzCboList")(&empty, "select id,bmname as sname from bumen", 0);
    emp.lib.fn<void(RwList*)>("rw_list_free")(nullptr);
    // ...and the library goes on answering.
    EXPECT_EQ(emp.checkLogin("qm470", "qm470"), 1);
}

} // namespace
