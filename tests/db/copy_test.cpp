// Moving a site's database file onto a server keeps every record and id:
// the libraries answer the same on both, and new records continue after
// the copied ones.  A server database that holds records is refused.
#include "emp_api.h"
#include "fresh_database.h"
#include "library.h"
#include "python_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace rwtest;

namespace {

using Strings = std::vector<std::string>;

using Output = CommandOutput;

// The tool's messages go to its error output; both are read.
Output run(const std::string& command)
{
    return runCommand(command + " 2>&1");
}

// The password is not checked by the test server, so any will do.
std::string withPassword(const std::string& url)
{
    const size_t at = url.find('@');
    return url.substr(0, at) + ":Hidden-Word" + url.substr(at);
}

// What the libraries answer about everything the demo holds.
std::vector<Strings> everything()
{
    Library emp("emp"), kpi("kpi"), tpl("tpl"), prj("prj"), iquery("Iquery");
    std::vector<Strings> answers;
    answers.push_back(emp.take(emp.fn<RwList*(const char*, const char*, const char*)>("GetregBydata")("", "", "1")));
    answers.push_back(emp.take(emp.fn<RwList*(const char*, const char*, const char*)>("GetregBydata")("", "", "2")));
    for (const char* kind : {"1", "2"}) {
        answers.push_back(kpi.take(kpi.fn<RwList*(const char*, const char*, const char*)>("Get_kpi_Bydata")("", "", kind)));
        answers.push_back(tpl.take(tpl.fn<RwList*(const char*, const char*)>("Get_tpl_Bydata1")("", kind)));
        const Strings projects = prj.take(prj.fn<RwList*(const char*, const char*)>("Get_prj_Bydata")("", kind));
        answers.push_back(projects);
        for (size_t i = 0; i + 2 < projects.size(); i += 3) {
            answers.push_back(iquery.take(iquery.fn<RwList*(const char*, const char*)>("Get_s_mx_reg")(projects[i].c_str(), kind)));
            answers.push_back(iquery.take(iquery.fn<RwList*(const char*, const char*)>("Get_s_hz_reg")(projects[i].c_str(), kind)));
        }
    }
    return answers;
}

TEST(CopyBetweenFileAndServer, KeepsEveryRecordBothWaysAndRefusesADatabaseInUse)
{
    if (!onServer())
        GTEST_SKIP() << "runs against a server";
    FreshDatabase server;
    const std::string url = withPassword(server.file());
    const std::string file = (server.directory() / "site.db").string();
    ASSERT_EQ(run("RANKWISE_DB='" + file + "' '" + appDirectory() + "/rankwise-seed' -d 3 -p 3 -s 2 -o 6 -j 3").exitCode, 0);

    const Output copied = run("'" + appDirectory() + "/rankwise-dbcopy' '" + file + "' '" + url + "'");
    ASSERT_EQ(copied.exitCode, 0) << copied.text;
    EXPECT_EQ(copied.text.find("Hidden-Word"), std::string::npos) << copied.text;
    EXPECT_NE(copied.text.find(":***@"), std::string::npos) << copied.text;

    setenv("RANKWISE_DB", file.c_str(), 1);
    const auto onFile = everything();
    setenv("RANKWISE_DB", url.c_str(), 1);
    const auto onServerNow = everything();
    EXPECT_EQ(onServerNow, onFile);
    EXPECT_EQ(onFile[1].size(), 9u * 18) << "the demo has its staff: 3 x 3 posts x 2";
    EXPECT_FALSE(onFile.back().empty()) << "and scored projects";

    // New records continue after the copied ids.
    EmpApi emp;
    const Strings before = emp.departments();
    ASSERT_EQ(emp.addPost("新部门", "新岗位", "新类", ""), 1);
    const Strings after = emp.departments();
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_GT(std::stoll(after[after.size() - 2]), std::stoll(before[before.size() - 2]));

    // A second copy finds records there and changes nothing.
    const Output again = run("'" + appDirectory() + "/rankwise-dbcopy' '" + file + "' '" + url + "'");
    EXPECT_EQ(again.exitCode, 1) << again.text;
    EXPECT_NE(again.text.find("not empty"), std::string::npos) << again.text;
    EXPECT_EQ(again.text.find("Hidden-Word"), std::string::npos) << again.text;
    EXPECT_EQ(emp.departments(), after);

    // And back: the server's records, the new one too, into a new file.
    const auto serverNow = everything();
    const std::string back = (server.directory() / "back.db").string();
    const Output returned = run("'" + appDirectory() + "/rankwise-dbcopy' '" + url + "' '" + back + "'");
    ASSERT_EQ(returned.exitCode, 0) << returned.text;
    EXPECT_EQ(returned.text.find("Hidden-Word"), std::string::npos) << returned.text;
    EXPECT_FALSE(std::filesystem::exists(back + ".partial"));
    setenv("RANKWISE_DB", back.c_str(), 1);
    EXPECT_EQ(everything(), serverNow);
    ASSERT_EQ(emp.addPost("又一部门", "岗位", "新类", ""), 1);
    const Strings onBack = emp.departments();
    EXPECT_GT(std::stoll(onBack[onBack.size() - 2]), std::stoll(after[after.size() - 2]));
    // An existing file is never overwritten.
    const Output over = run("'" + appDirectory() + "/rankwise-dbcopy' '" + url + "' '" + back + "'");
    EXPECT_EQ(over.exitCode, 1) << over.text;
    EXPECT_EQ(emp.departments(), onBack);
}

TEST(CopyToServer, RefusesWhatIsNoServerOrNoFile)
{
    FreshDatabase scratch;
    const std::string tool = "'" + appDirectory() + "/rankwise-dbcopy' ";
    EXPECT_EQ(run(tool + "'" + (scratch.directory() / "missing.db").string() + "' postgresql://db/x").exitCode, 2);
    EXPECT_EQ(run(tool + "'" + (scratch.directory() / "a.db").string() + "' '/tmp/b.db'").exitCode, 2);
    const Output unreachable = run(tool + "'" + scratch.file() + "' 'postgresql://hr:Hidden-Word@127.0.0.1:1/x'");
    EXPECT_NE(unreachable.exitCode, 0);
}

} // namespace
