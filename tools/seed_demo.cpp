// Fills the program's database (RANKWISE_DB, or where the program keeps its
// data) with a demo organisation and, for each kind, a scored evaluation,
// through the libraries' own exports, so the program can be tried (or timed
// at scale) before any data has been entered by hand.
//
//   rankwise-seed                      a small demo organisation and evaluations
//   rankwise-seed -d 50 -p 20 -s 10    50 departments x 20 posts x 10 staff
//   rankwise-seed -o 500 -j 10         evaluations of 500 objects x 10 judges
//   rankwise-seed -o 0                 the organisation only
#include "abi/list_arg.h"
#include "abi/rankwise_abi.h"
#include "seed_evaluation.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Post {
    const char* name;
    const char* category;
    const char* duty;
};

struct Department {
    const char* name;
    std::vector<Post> posts;
};

const std::vector<Department> kDemo = {
    {"人力资源部",
     {{"人力资源经理", "管理类", "负责公司人力资源规划、招聘、培训与绩效体系建设。"},
      {"招聘专员", "职能类", "发布招聘信息，筛选简历，组织面试。"},
      {"薪酬专员", "职能类", "核算工资与社保，维护薪酬档案。"}}},
    {"财务部",
     {{"财务经理", "管理类", "主持财务工作，编制预算与财务报告。"},
      {"会计", "职能类", "负责凭证、账簿和报表的编制。"},
      {"出纳", "职能类", "负责现金、银行收付与票据保管。"}}},
    {"生产部",
     {{"生产经理", "管理类", "组织生产计划的执行，控制成本、质量与安全。"},
      {"车间主任", "管理类", "管理车间日常生产和人员调度。"},
      {"操作工", "技能类", "按工艺要求操作设备，完成生产任务。"}}},
    {"技术部",
     {{"技术总监", "管理类", "制定技术路线，领导研发团队。"},
      {"软件工程师", "技术类", "设计、开发和维护软件系统。"},
      {"测试工程师", "技术类", "编写测试用例，执行测试并跟踪缺陷。"}}},
};

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "磊", "洋", "勇", "艳", "杰", "军", "强"};

std::string personName(int n)
{
    return std::string(kSurnames[n % 10]) + kGiven[(n / 10) % 12] + (n >= 120 ? std::to_string(n / 120) : "");
}

constexpr const char* kUsage =
    "usage: rankwise-seed [-d DEPARTMENTS] [-p POSTS] [-s STAFF] [-o OBJECTS] [-j JUDGES]\n"
    "  Fills the program's database (RANKWISE_DB, or where the program keeps its data).\n"
    "  -d N  N departments of generated posts instead of the demo organisation\n"
    "  -p N  posts per department (default 3)\n"
    "  -s N  employees per post (default 2)\n"
    "  -o N  evaluated posts and persons per demo project (default 12; 0: the organisation only);\n"
    "        the organisation grows to hold them\n"
    "  -j N  judges of every object (default 5, at least 3)\n"
    "  --help  this text\n";

struct Options {
    int departments = 0, postsEach = 3, staffEach = 2;
    rwseed::EvaluationSize evaluation;
};

// The options as given; nothing for anything the tool does not know (an
// unknown option, a missing or unreadable number).
std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    const std::map<std::string, int*> numbers = {
        {"-d", &options.departments},         {"-p", &options.postsEach}, {"-s", &options.staffEach},
        {"-o", &options.evaluation.objects}, {"-j", &options.evaluation.judges}};
    for (int i = 1; i < argc; ++i) {
        const auto found = numbers.find(argv[i]);
        if (found == numbers.end() || i + 1 >= argc)
            return std::nullopt;
        const std::string value = argv[++i];
        if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        *found->second = std::stoi(value);
    }
    return options;
}

std::string programDirectory()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::printf("%s", kUsage);
            return 0;
        }
    // Nothing is touched for options the tool does not know.
    const auto parsed = parseOptions(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const Options& options = *parsed;

    const std::string library = programDirectory() + "/Sbin/emp.so";
    void* emp = dlopen(library.c_str(), RTLD_NOW);
    if (!emp) {
        std::fprintf(stderr, "cannot load %s: %s\n", library.c_str(), dlerror());
        return 1;
    }
    using MergeRows = int(const RwProgress*, const RwList*, const char*, const char*);
    using List = RwList*();
    auto* mergeRows = reinterpret_cast<MergeRows*>(dlsym(emp, "Load_emp_rows"));
    auto* nextAccount = reinterpret_cast<int (*)()>(dlsym(emp, "Get_userid"));
    auto* check = reinterpret_cast<List*>(dlsym(emp, "Get_db_check"));
    auto* allPosts = reinterpret_cast<List*>(dlsym(emp, "Get_all_gw_data"));
    auto* allStaff = reinterpret_cast<List*>(dlsym(emp, "Get_all_emp_data"));
    auto* release = reinterpret_cast<void (*)(RwList*)>(dlsym(emp, "rw_list_free"));
    if (!mergeRows || !nextAccount || !check || !allPosts || !allStaff || !release) {
        std::fprintf(stderr, "%s lacks the staff exports\n", library.c_str());
        return 1;
    }
    // How many records a list export answers (three strings each).
    auto records = [release](List* list) {
        RwList* answer = list();
        const int count = answer->count / 3;
        release(answer);
        return count;
    };

    // The database's files first: a permission problem is named, with its
    // path, before any record is tried.
    RwList* answer = check();
    const std::string problem = answer->count > 0 ? answer->items[0] : "";
    const std::string notice = answer->count > 1 ? answer->items[1] : "";
    release(answer);
    if (!notice.empty())
        std::printf("%s\n", notice.c_str());
    if (!problem.empty()) {
        std::fprintf(stderr, "rankwise-seed: %s\n", problem.c_str());
        return 1;
    }

    const char* password = "1";
    const int firstAccount = nextAccount();
    const auto started = std::chrono::steady_clock::now();
    int posts = 0, staff = 0, failures = 0, person = 0;

    // Posts and employees are gathered, then merged as an import merges
    // its rows (what an earlier run made is found again, not added twice).
    std::vector<std::string> postCells, staffCells;
    auto seedPost = [&](const std::string& department, const std::string& post, const char* category,
                        const char* duty, int staffEach) {
        postCells.insert(postCells.end(), {department, post, category, duty});
        for (int i = 0; i < staffEach; ++i, ++person)
            staffCells.insert(staffCells.end(), {department, post, personName(person), ""});
    };
    // A new employee takes the next account: the accounts given out count
    // them, without reading the whole staff list.
    auto store = [&] {
        if (postCells.empty())
            return;
        const int postsBefore = records(allPosts), accountBefore = nextAccount();
        const rw::ListArg postRows(std::move(postCells)), staffRows(std::move(staffCells));
        postCells.clear();
        staffCells.clear();
        failures += mergeRows(nullptr, postRows.get(), "1", "") == 1 ? 0 : 1;
        failures += mergeRows(nullptr, staffRows.get(), "2", password) == 1 ? 0 : 1;
        posts += records(allPosts) - postsBefore;
        staff += nextAccount() - accountBefore;
    };

    if (options.departments <= 0) {
        for (const Department& department : kDemo)
            for (const Post& post : department.posts)
                seedPost(department.name, post.name, post.category, post.duty, options.staffEach);
    } else {
        for (int d = 1; d <= options.departments; ++d)
            for (int p = 1; p <= options.postsEach; ++p)
                seedPost("部门" + std::to_string(d), "岗位" + std::to_string(p), p % 2 ? "管理类" : "技术类",
                         "岗位职责说明", options.staffEach);
    }
    store();

    // The evaluations take their objects from the organisation: it grows
    // until it holds them (posts for one kind, persons besides the judges
    // for the other).
    const rwseed::EvaluationSize& evaluation = options.evaluation;
    if (evaluation.objects > 0) {
        // What this run added is there at least: the lists are read only
        // when that may not be enough.
        const int neededStaff = std::max(3, evaluation.judges) + evaluation.objects;
        const int morePosts = posts >= evaluation.objects ? 0 : std::max(0, evaluation.objects - records(allPosts));
        int moreStaff = staff >= neededStaff ? 0 : std::max(0, neededStaff - records(allStaff));
        const int newPosts = std::max(morePosts, moreStaff > 0 ? 1 : 0);
        for (int p = 0; p < newPosts; ++p) {
            const int each = (moreStaff + (newPosts - p) - 1) / (newPosts - p);
            seedPost("扩充部门" + std::to_string(p / 20 + 1), "扩充岗位" + std::to_string(p + 1), "职能类", "岗位职责说明",
                     each);
            moreStaff -= each;
        }
        store();
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("added %d posts and %d employees in %.1f s", posts, staff, seconds);
    if (staff > 0)
        std::printf("; accounts %d to %d, password \"%s\"", firstAccount, firstAccount + staff - 1, password);
    std::printf("\n");
    if (failures > 0) {
        std::fprintf(stderr, "the organisation could not be saved whole\n");
        return 1;
    }
    if (evaluation.objects <= 0)
        return 0;
    return rwseed::seedEvaluations(programDirectory() + "/Sbin", evaluation) ? 0 : 1;
}
