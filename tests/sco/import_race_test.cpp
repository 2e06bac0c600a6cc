// Imports while others work: a project changed by another administrator (in
// this process or another one) between reading the result files and storing
// them, the library free for other calls while files are read, and files
// that would block a reader for ever.
#include "db/driver.h"
#include "kpi_api.h"
#include "python_tools.h"
#include "score_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rwtest;

namespace {

// A progress bar that runs a step when the first file has been read.
struct HookedProgress {
    std::function<void()> afterFirstFile;
    bool ran = false;
    RwProgress ref{this, [](void*, int) {},
                   [](void* ctx, int) {
                       auto* self = static_cast<HookedProgress*>(ctx);
                       if (!self->ran && self->afterFirstFile) {
                           self->ran = true;
                           self->afterFirstFile();
                       }
                   }};
};

// Runs an export in a process of its own, as another administrator's
// program would; answers what it printed.
std::string inAnotherProcess(const std::string& arguments)
{
    const CommandOutput out = runCommand(std::string(RW_CALL_EXPORT) + " " + arguments);
    EXPECT_EQ(out.exitCode, 0) << arguments;
    return out.text;
}

class ImportRace : public Scores {
public:
    std::string judge(const char* name, int weight) { return std::string(name) + "|" + person[name] + "|" + std::to_string(weight); }

protected:
    // 乙's complete results for 出纳, and 甲's for both his objects.
    std::vector<std::string> files()
    {
        const std::string yi = (database.directory() / "乙.xls").string();
        writeXlsWithXlwt(yi, resultRows(complete(*this, "乙", post["出纳"])));
        const std::string jia = (database.directory() / "甲.xls").string();
        auto lines = complete(*this, "甲", post["出纳"]);
        for (const auto& line : complete(*this, "甲", post["会计"]))
            lines.push_back(line);
        writeXlsWithXlwt(jia, resultRows(lines));
        return {jia, yi};
    }
    std::int64_t storedChoices()
    {
        auto db = rw::db::openDatabase(database.file());
        auto count = db->prepare("SELECT COUNT(*) FROM sco");
        count->step();
        return count->integer(0);
    }
};

struct Change {
    const char* what;
    std::function<void(ImportRace&)> make;
    const char* reason;
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.what; }

class ChangedWhileReading : public ImportRace, public ::testing::WithParamInterface<Change> {};

// The first file read is 甲's: the change concerns what it was read for.
const Change kChanges[] = {
    {"甲 no longer judges",
     [](ImportRace& t) {
         EXPECT_EQ(t.prj.save("项目", t.templateId, t.project, "1",
                              {t.post["出纳"] + "=" + t.judge("乙", 100), t.post["会计"] + "=" + t.judge("乙", 100)}),
                   1);
     },
     "不是本项目的评委"},
    {"甲 judges 出纳 only",
     [](ImportRace& t) {
         EXPECT_EQ(t.prj.save("项目", t.templateId, t.project, "1",
                              {t.post["出纳"] + "=" + t.judge("甲", 60) + "," + t.judge("乙", 40),
                               t.post["会计"] + "=" + t.judge("乙", 100)}),
                   1);
     },
     "不是该评委的评估对象"},
    {"another template",
     [](ImportRace& t) {
         ASSERT_EQ(t.tpl.save("模板二", "", "1",
                              {{"维一", "E1", "", "600", "1", "无", "0", ""}, {"维二", "E2", "", "400", "1", "低", "5", ""}}),
                   1);
         EXPECT_EQ(t.prj.save("项目", t.tpl.idOf("模板二", "1"), t.project, "1",
                              {t.post["出纳"] + "=" + t.judge("甲", 60) + "," + t.judge("乙", 40),
                               t.post["会计"] + "=" + t.judge("甲", 100)}),
                   1);
     },
     "不属于本项目的模板"},
    {"an element more in the template",
     [](ImportRace& t) {
         EXPECT_EQ(t.tpl.save("模板", t.templateId, "1",
                              {{"维一", "E1", "", "600", "1", "无", "0", ""}, {"维一", "E1", "", "600", "2", "有", "10", ""},
                               {"维二", "E2", "", "300", "1", "低", "5", ""}, {"维二", "E2", "", "300", "2", "高", "20", ""},
                               {"维三", "E3", "", "100", "1", "一", "1", ""}}),
                   1);
     },
     "不完整"},
    {"the project deleted", [](ImportRace& t) { EXPECT_EQ(t.prj.remove(t.project, "1"), 1); }, "所选项目不存在"},
};

TEST_P(ChangedWhileReading, StoresNothing)
{
    const std::vector<std::string> results = files();
    HookedProgress progress;
    progress.afterFirstFile = [this] { GetParam().make(*this); };
    const Strings answer = sco.import(results, project, "1", &progress.ref);
    ASSERT_TRUE(progress.ran);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0].find(GetParam().reason), std::string::npos) << answer[0];
    EXPECT_EQ(storedChoices(), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedWhileReading, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& param) {
                             return "case" + std::to_string(param.index);
                         });

TEST_F(ImportRace, AnotherProcessChangingTheProjectMeanwhileIsSeen)
{
    const std::vector<std::string> results = files();
    HookedProgress progress;
    // Another administrator's program takes 甲 off the project.
    progress.afterFirstFile = [&] {
        EXPECT_EQ(inAnotherProcess("prj I_save_prj 项目 " + templateId + " " + project + " 1 '" + post["出纳"] + "=" +
                                   judge("乙", 100) + "' '" + post["会计"] + "=" + judge("乙", 100) + "'"),
                  "1\n");
    };
    Strings answer = sco.import(results, project, "1", &progress.ref);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0].find("不是本项目的评委"), std::string::npos) << answer[0];
    EXPECT_EQ(storedChoices(), 0);

    // And deletes the project.
    progress.ran = false;
    progress.afterFirstFile = [&] { EXPECT_EQ(inAnotherProcess("prj I_del_prj " + project + " 1"), "1\n"); };
    answer = sco.import({results[0]}, project, "1", &progress.ref);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0].find("所选项目不存在"), std::string::npos) << answer[0];
    EXPECT_EQ(storedChoices(), 0);
}

// Runs a call from another thread, as another window would, while an
// import reads its files: it must not wait for the import.
class Meanwhile {
public:
    explicit Meanwhile(std::function<void()> call) : m_call(std::move(call)) {}
    // From the import's progress: starts the call and waits a while for it.
    void run()
    {
        m_done = std::async(std::launch::async, m_call);
        m_inTime = m_done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }
    bool cameBackInTime() const { return m_inTime; }
    // Waits for the call to end, however late.
    void finish()
    {
        if (m_done.valid())
            m_done.wait();
    }
    ~Meanwhile() { finish(); }

private:
    std::function<void()> m_call;
    std::future<void> m_done;
    bool m_inTime = false;
};

TEST_F(ImportRace, AnUnchangedProjectTakesEveryFile)
{
    const std::vector<std::string> results = files();
    // A judge scoring meanwhile changes nothing the files rest on.
    int saved = -9;
    Meanwhile scoring([&] { saved = sco.save(other, person["丙"], post["出纳"], "1", {level["E1/1"], level["E2/1"]}); });
    HookedProgress progress;
    progress.afterFirstFile = [&] { scoring.run(); };
    EXPECT_EQ(sco.import(results, project, "1", &progress.ref), (Strings{"", "2", "3"})); // files, results
    scoring.finish();
    EXPECT_TRUE(scoring.cameBackInTime());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(stored("甲").size(), 4u);
    EXPECT_EQ(stored("乙").size(), 2u);
    EXPECT_EQ(stored("丙", other).size(), 2u);
}

TEST_F(ImportRace, TheLibraryAnswersOtherCallsWhileFilesAreRead)
{
    const std::vector<std::string> results = files();
    Strings tasks;
    Meanwhile asking([&] { tasks = sco.tasks("1", person["乙"]); });
    HookedProgress progress;
    progress.afterFirstFile = [&] { asking.run(); };
    EXPECT_EQ(sco.import(results, project, "1", &progress.ref), (Strings{"", "2", "3"})); // files, results
    asking.finish();
    EXPECT_TRUE(asking.cameBackInTime());
    EXPECT_EQ(tasks.size(), 4u);
}

// Every import, given a named pipe: refused at once, while another call of
// the same library goes through.
struct Blocking {
    const char* what;
    std::function<bool(Scores&, const std::string& path)> import; // true when it answered failure
    std::function<bool()> otherCall;                              // true when it answered
};

void PrintTo(const Blocking& c, std::ostream* out) { *out << c.what; }

const Blocking kBlocking[] = {
    {"results",
     [](Scores& t, const std::string& path) {
         const Strings answer = t.sco.import({path}, t.project, "1");
         return answer.size() == 1 && !answer[0].empty();
     },
     [] { return ScoApi().tasks("1", "").size() == 8; }},
    {"indicators", [](Scores&, const std::string& path) { return KpiApi().import(path, "1") == 0; },
     [] { return KpiApi().list("1").empty(); }},
    {"staff",
     [](Scores& t, const std::string& path) {
         return t.emp.lib.fn<int(const RwProgress*, const RwGrid*, const char*, const char*)>("Load_emp_gw_Excel")(
                    nullptr, nullptr, path.c_str(), "1") == 0;
     },
     [] { return EmpApi().departments().size() == 2; }},
};

class BlockingFile : public Scores, public ::testing::WithParamInterface<Blocking> {};

TEST_P(BlockingFile, IsRefusedAtOnce)
{
    const std::string pipe = (database.directory() / "pipe.xls").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/zero"), database.directory().string()}) {
        auto refused = std::async(std::launch::async, [&] { return GetParam().import(*this, path); });
        auto answered = std::async(std::launch::async, [&] { return GetParam().otherCall(); });
        const bool otherInTime = answered.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        const bool inTime = refused.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        if (!inTime && path == pipe) {
            // Let a reader stuck on the pipe go, so that the test ends.
            const int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
        EXPECT_TRUE(inTime) << path << " still being read";
        EXPECT_TRUE(otherInTime) << "another call waited for the import of " << path;
        EXPECT_TRUE(refused.get()) << path;
        EXPECT_TRUE(answered.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Imports, BlockingFile, ::testing::ValuesIn(kBlocking),
                         [](const ::testing::TestParamInfo<Blocking>& param) {
                             return "case" + std::to_string(param.index);
                         });

} // namespace
