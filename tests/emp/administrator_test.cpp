// The built-in administrator's password: kept in the database as a salted
// hash, changeable, and, like every account's, locked for a while after too
// many wrong tries, counted across programs.
#include "db/driver.h"
#include "emp_api.h"
#include "fresh_database.h"
#include "python_tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace rwtest;

namespace {

// Shares a fresh database with each test. everyText lets a test search every stored value for a
// hash prefix or for password text.
class Administrator : public FreshDatabaseTest {
protected:
    EmpApi emp;

    // Every value of every table, as a reader of the database sees it.
    std::vector<std::string> everyText()
    {
        auto db = rw::db::openDatabase(database.file());
        std::vector<std::pair<std::string, std::string>> columns; // table, column
        if (onServer()) {
            auto query = db->prepare("SELECT table_name, column_name FROM information_schema.columns"
                                     " WHERE table_schema = 'public'");
            while (query->step())
                columns.emplace_back(query->text(0), query->text(1));
        } else {
            std::vector<std::string> tables;
            // Tables whose names start with "sqlite" are SQLite's own, so they are skipped.
            for (auto query = db->prepare("SELECT name FROM sqlite_master WHERE type = 'table'"); query->step();)
                if (query->text(0).rfind("sqlite", 0) != 0)
                    tables.push_back(query->text(0));
            for (const std::string& table : tables)
                for (auto query = db->prepare("PRAGMA table_info(" + table + ")"); query->step();)
                    columns.emplace_back(table, query->text("name"));
        }
        // Selects each column in full and collects every value as text, so nothing stored escapes
        // the search.
        std::vector<std::string> texts;
        for (const auto& [table, column] : columns)
            for (auto rows = db->prepare("SELECT " + column + " FROM " + table); rows->step();)
                texts.push_back(rows->text(0));
        return texts;
    }
};

TEST_F(Administrator, ThePasswordIsAHashAndCanBeChanged)
{
    EXPECT_EQ(emp.adminState(), 1) << "initial";
    bool hashed = false;
    // At least one stored value must start with the Argon2id prefix.
    for (const std::string& text : everyText())
        hashed = hashed || text.rfind("$argon2id$", 0) == 0;
    EXPECT_TRUE(hashed) << "the initial password is kept as an Argon2id hash";

    // An answer of -1 means the new password breaks a rule (under eight characters, empty, or
    // equal to the account even after trimming). An answer of 0 means the old password is wrong.
    struct Change {
        const char* oldPassword;
        const char* newPassword;
        int answer;
    } refused[] = {
        {"qm470", "short12", -1},      // 7 characters
        {"qm470", "qm470", -1},        // the account itself
        {"qm470", "  qm470  ", -1},    // still the account, once trimmed
        {"qm470", "", -1},             //
        {"wrong", "Rankwise#2026", 0}, // the old password is wrong
        {"", "Rankwise#2026", 0},      //
    };
    for (const Change& c : refused)
        EXPECT_EQ(emp.updateAdminPass(c.oldPassword, c.newPassword), c.answer) << c.oldPassword << " -> " << c.newPassword;
    // adminState answers 1 while the initial password is in place and 0 once it has been changed.
    EXPECT_EQ(emp.adminState(), 1) << "nothing changed";
    EXPECT_EQ(emp.checkLogin("qm470", "qm470"), 1);

    EXPECT_EQ(emp.updateAdminPass("qm470", "Rankwise#2026"), 1);
    EXPECT_EQ(emp.adminState(), 0);
    EXPECT_EQ(emp.checkLogin("qm470", "qm470"), 0) << "the old password no longer opens it";
    EXPECT_EQ(emp.checkLogin("qm470", "Rankwise#2026"), 1);
    // After the change the new password's plain text appears in no column of any table.
    for (const std::string& text : everyText())
        EXPECT_EQ(text.find("Rankwise#2026"), std::string::npos) << "no password text in any table: " << text;
    // The initial password no longer counts as the old one, so the answer is 0.
    EXPECT_EQ(emp.updateAdminPass("qm470", "again12345"), 0) << "the old password is the new one now";
    // The eight CJK characters are 24 UTF-8 bytes. They pass the limit that refused the
    // seven-character "short12", so length is counted in characters.
    EXPECT_EQ(emp.updateAdminPass("Rankwise#2026", "八个汉字的新密码"), 1) << "eight characters, not bytes";
    EXPECT_EQ(emp.checkLogin("qm470", "八个汉字的新密码"), 1);
}

// Logins of one account are refused for the window after five wrong ones
// within it; a short window (two seconds) stands in for five minutes.
class LoginLock : public Administrator {
protected:
    // The library reads the login window from RANKWISE_LOGIN_WINDOW. TearDown removes it so later
    // tests use the default.
    void SetUp() override { setenv("RANKWISE_LOGIN_WINDOW", "2", 1); }
    void TearDown() override { unsetenv("RANKWISE_LOGIN_WINDOW"); }
};

TEST_F(LoginLock, FiveWrongPasswordsLockTheAccountForItsWindow)
{
    ASSERT_EQ(emp.addEmployee("财务部", "会计", "张三", "", "secret"), 1); // account 8001
    for (const char* account : {"qm470", "8001"}) {
        const std::string right = std::string(account) == "qm470" ? "qm470" : "secret";
        // Four wrong tries leave loginLock at 0, and the fifth makes it positive. From then on
        // even the right password answers 0. Both the administrator and an employee account are
        // checked.
        for (int attempt = 1; attempt <= 4; ++attempt)
            EXPECT_EQ(emp.checkLogin(account, "wrong"), 0) << account << " attempt " << attempt;
        EXPECT_EQ(emp.loginLock(account), 0) << account << ": four are allowed";
        EXPECT_EQ(emp.checkLogin(account, "wrong"), 0);
        EXPECT_GT(emp.loginLock(account), 0) << account << ": the fifth locks it";
        EXPECT_EQ(emp.checkLogin(account, right), 0) << account << ": even the right password, while locked";
    }
    // An account that does not exist is not counted.
    EXPECT_EQ(emp.loginLock("9999"), 0) << "an account nobody has is not counted";
    // Sleeping 2100 ms passes the 2-second window, so the lock must have ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(emp.loginLock("qm470"), 0) << "the lock ends with its window";
    EXPECT_EQ(emp.checkLogin("qm470", "qm470"), 1);
    EXPECT_EQ(emp.checkLogin("8001", "secret"), 1);
}

// Four wrong tries, then a right one, then four more wrong tries stay under five. The success must
// therefore reset the count.
TEST_F(LoginLock, ARightPasswordStartsTheCountAgain)
{
    for (int attempt = 1; attempt <= 4; ++attempt)
        EXPECT_EQ(emp.checkLogin("qm470", "wrong"), 0);
    EXPECT_EQ(emp.checkLogin("qm470", "qm470"), 1);
    for (int attempt = 1; attempt <= 4; ++attempt)
        EXPECT_EQ(emp.checkLogin("qm470", "wrong"), 0);
    EXPECT_EQ(emp.loginLock("qm470"), 0);
}

TEST_F(LoginLock, EveryProgramCountsTogether)
{
    // Two wrong tries in this process and three from a separate process add up to five. The count
    // must live where both processes see it.
    for (int attempt = 1; attempt <= 2; ++attempt)
        EXPECT_EQ(emp.checkLogin("qm470", "wrong"), 0);
    // Three more from another program, as from another PC.
    for (int attempt = 1; attempt <= 3; ++attempt)
        EXPECT_EQ(runCommand(std::string(RW_CALL_EXPORT) + " emp I_Check_Login qm470 wrong").text, "0\n");
    EXPECT_GT(emp.loginLock("qm470"), 0);
    // The other process also refuses the right password while the lock holds.
    EXPECT_EQ(runCommand(std::string(RW_CALL_EXPORT) + " emp I_Check_Login qm470 qm470").text, "0\n")
        << "locked for the other program too";
}

} // namespace
