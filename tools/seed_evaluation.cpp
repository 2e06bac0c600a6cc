/*
 * Seeds two demo evaluations, one of posts and one of persons, through five libraries loaded from
 * one directory. seedEvaluations reads the staff, post and register lists once and hands them to
 * seedKind for each kind in turn. For its kind, seedKind skips the work if the template name
 * already exists. Otherwise it adds the indicators, saves a template grid of the same rows and
 * reads the template's id back by name. It then saves a project of judges and objects, reads the
 * project's id back, and saves one score set per judge and object. Every list answered comes as
 * flat strings read at fixed strides.
 */
#include "seed_evaluation.h"

#include "abi/list_arg.h"
#include "abi/loaded_library.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace rwseed {

namespace {

using Strings = std::vector<std::string>;

// One indicator of a template. Each one becomes four levels, as indicators and as template rows.
struct Element {
    const char* dimension;
    const char* name;
    int weight;
    const char* summary; // competency elements only
};

// number is "1" for posts and "2" for persons and goes as the kind to every library call.
// templateName is how a kind seeded by an earlier run is recognised.
struct Kind {
    const char* number;
    const char* templateName;
    const char* projectName;
    std::vector<Element> elements; // weights add up to 1000
};

// Weights 150+150+200+150+100+100+150 = 1000.
const Kind kPosts{"1",
                  "岗位价值评估模板",
                  "2026年度岗位评估",
                  {{"知识技能", "学历要求", 150, ""},
                   {"知识技能", "专业经验", 150, ""},
                   {"责任范围", "管理责任", 200, ""},
                   {"责任范围", "决策影响", 150, ""},
                   {"工作强度", "工作压力", 100, ""},
                   {"工作强度", "工作环境", 100, ""},
                   {"沟通协调", "内外协调", 150, ""}}};

// Weights 200+200+150+150+100+200 = 1000.
const Kind kPersons{"2",
                    "胜任力测评模板",
                    "2026年度胜任力测评",
                    {{"专业能力", "专业知识", 200, "掌握本岗位所需的专业理论与实务。"},
                     {"专业能力", "问题解决", 200, "分析问题的根源并提出可行的解决办法。"},
                     {"通用能力", "沟通表达", 150, "清楚地表达观点，倾听并理解他人。"},
                     {"通用能力", "团队协作", 150, "与同事配合，共同完成团队目标。"},
                     {"通用能力", "学习能力", 100, "主动学习新知识并运用到工作中。"},
                     {"职业素养", "责任心", 200, "对工作结果负责，言出必行。"}}};

const char* const kLevelNames[] = {"一级", "二级", "三级", "四级"};
// Indexed by level 0 to 3. A level's definition is the element's name followed by its word and
// "。".
const char* const kLevelWords[] = {"基本达到要求", "达到要求", "较好地达到要求", "出色地达到要求"};

// A template grid as the editor hands it to the library.
class TemplateGrid {
public:
    // Post grids have 8 columns and person grids 9, the extra one holding the summary. A row of
    // empty cells of that width comes before the given rows.
    TemplateGrid(const Kind& kind, const std::vector<Strings>& rows) : m_columns(kind.number[0] == '1' ? 8 : 9)
    {
        m_rows.push_back(Strings(size_t(m_columns)));
        m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    }
    // m_ref's context is this object, so the pointer is valid only while this grid lives. A copy
    // of the grid would still point at the original.
    const RwGrid* get() const { return &m_ref; }

private:
    int m_columns;
    std::vector<Strings> m_rows;
    // Row count, column count, then a cell addressed column first. Cells are indexed without
    // checks, so the library must ask only within the counts.
    RwGrid m_ref{this, [](void* ctx) { return static_cast<int>(static_cast<TemplateGrid*>(ctx)->m_rows.size()); },
                 [](void* ctx) { return static_cast<TemplateGrid*>(ctx)->m_columns; },
                 [](void* ctx, int col, int row) -> const char* {
                     return static_cast<TemplateGrid*>(ctx)->m_rows[size_t(row)][size_t(col)].c_str();
                 }};
};

using rw::ListArg;

// seedEvaluations catches any std::exception raised while these are built or used.
struct Libraries {
    explicit Libraries(const std::string& sbin)
        : emp(sbin + "/emp.so"), kpi(sbin + "/kpi.so"), tpl(sbin + "/tpl.so"), prj(sbin + "/prj.so"),
          sco(sbin + "/sco.so")
    {
    }
    rw::LoadedLibrary emp, kpi, tpl, prj, sco;
};

// Integer points for a level. With weight 150, level 0 gives 150*1/4 = 37 and level 3 gives 150.
int points(int weight, int level)
{
    return weight * (level + 1) / 4;
}

// The same level every time the demo is seeded: a judge's view of an object.
int levelFor(int judge, int object, int element)
{
    // Unsigned, so the mix wraps instead of overflowing. For judge 0, object 0 and element 0, mix
    // is 0, base is 1 and the bump applies, so the level is 2.
    const unsigned mix = unsigned(judge * 7919 + object * 104729 + element * 1299709);
    // base is 1 to 3, and one mix in five is bumped by one, capped at 3. Level 0 is therefore
    // never chosen.
    const int base = 1 + int((mix >> 3) % 3); // mostly the middle levels
    return std::min(3, base + ((mix >> 7) % 5 == 0 ? 1 : 0));
}

// The organisation as the evaluations need it, read once for both kinds.
struct Organisation {
    // Three strings per employee, the id first and the name second.
    Strings staff;        // id, name, … of every employee
    // Three strings per post, the id first.
    Strings posts;        // id, name, … of every post
    // Nine strings per row: the employee id, then the account.
    Strings registerRows; // the register: id, account, … of every employee
};

bool seedKind(const Libraries& libs, const Kind& kind, const EvaluationSize& size, const Organisation& organisation)
{
    const bool posts = kind.number[0] == '1';
    // Templates come as pairs of name and id. If a template of this name exists, the whole kind is
    // left as it is, so a rerun adds nothing twice.
    const Strings templates = libs.tpl.take(libs.tpl.fn<RwList*(const char*, const char*)>("Get_tpl_Bydata")("", kind.number));
    for (size_t i = 0; i + 1 < templates.size(); i += 2)
        if (templates[i] == kind.templateName) {
            std::printf("%s: already there\n", kind.projectName);
            return true;
        }

    // The indicator library, then the template made of the same levels.
    auto* addIndicator = libs.kpi.fn<int(const char*, const char*, const char*, const char*, const char*, const char*,
                                         const char*, const char*, const char*, const char*)>("I_add_kpi");
    // Four rows per element: 28 for posts and 24 for persons.
    std::vector<Strings> rows;
    int failures = 0;
    for (const Element& e : kind.elements)
        for (int level = 0; level < 4; ++level) {
            const std::string weight = std::to_string(e.weight), number = std::to_string(level + 1);
            const std::string definition = std::string(e.name) + kLevelWords[level] + "。";
            const std::string value = std::to_string(points(e.weight, level));
            // A failed indicator is counted but does not stop the template from being saved.
            if (addIndicator(e.dimension, e.name, weight.c_str(), number.c_str(), definition.c_str(), value.c_str(), "",
                             "add", kind.number, e.summary) == -1)
                ++failures;
            // The cells are: empty, dimension, name, the summary for persons only, weight, level
            // number, definition, points, empty. Their count matches the grid's 8 or 9 columns.
            if (posts)
                rows.push_back({"", e.dimension, e.name, weight, number, definition, value, ""});
            else
                rows.push_back({"", e.dimension, e.name, e.summary, weight, number, definition, value, ""});
        }
    const TemplateGrid grid(kind, rows);
    if (libs.tpl.fn<int(const char*, const char*, const char*, const RwGrid*)>("I_add_tpl")(kind.templateName, "",
                                                                                          kind.number, grid.get()) != 1) {
        std::fprintf(stderr, "%s: the template could not be saved\n", kind.projectName);
        return false;
    }
    std::string templateId;
    // The id is taken by name, and the last match wins. If the name is absent, templateId stays
    // empty.
    const Strings saved = libs.tpl.take(libs.tpl.fn<RwList*(const char*, const char*)>("Get_tpl_Bydata")("", kind.number));
    for (size_t i = 0; i + 1 < saved.size(); i += 2)
        if (saved[i] == kind.templateName)
            templateId = saved[i + 1];

    // Judges: the first employees; objects: posts, or the employees after the judges.
    const Strings& staff = organisation.staff;
    const Strings& postList = organisation.posts;
    // At least three judges, whatever size asks for.
    const int judges = std::max(3, size.judges);
    // Person objects are the employees after the judges, so persons need at least three more
    // employees than there are judges.
    if (static_cast<int>(staff.size() / 3) < judges + (posts ? 0 : 3)) {
        std::fprintf(stderr, "%s: too few employees for %d judges\n", kind.projectName, judges);
        return false;
    }
    Strings judgeIds, judgeNames, objects;
    for (int j = 0; j < judges; ++j) {
        judgeIds.push_back(staff[size_t(j) * 3]);
        judgeNames.push_back(staff[size_t(j) * 3 + 1]);
    }
    const Strings& pool = posts ? postList : staff;
    // Stops at size.objects or at the end of the pool, so fewer objects may be evaluated.
    for (size_t i = posts ? 0 : size_t(judges) * 3; i + 2 < pool.size() && int(objects.size()) < size.objects; i += 3)
        objects.push_back(pool[i]);

    // Weights: the first judge carries what the equal shares leave over.
    const int share = 100 / judges;
    Strings assignments;
    for (const std::string& object : objects) {
        // Each entry has the form "object=name|id|weight,name|id|weight,…".
        std::string entry = object + "=";
        for (int j = 0; j < judges; ++j)
            entry += (j ? "," : "") + judgeNames[size_t(j)] + "|" + judgeIds[size_t(j)] + "|" +
                     std::to_string(j == 0 ? 100 - share * (judges - 1) : share);
        assignments.push_back(entry);
    }
    const ListArg assignmentList(assignments);
    if (libs.prj.fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_prj")(
            kind.projectName, templateId.c_str(), "", kind.number, assignmentList.get()) != 1) {
        std::fprintf(stderr, "%s: the project could not be saved\n", kind.projectName);
        return false;
    }
    std::string projectId;
    // Projects come as triples: the id, then the name. The last match by name wins.
    const Strings projects = libs.prj.take(libs.prj.fn<RwList*(const char*, const char*)>("Get_prj_Bydata")("", kind.number));
    for (size_t i = 0; i + 2 < projects.size(); i += 3)
        if (projects[i + 1] == kind.projectName)
            projectId = projects[i];

    // The scores: every judge but the last scores every object; the last
    // one has done half of them.
    const Strings levels = libs.sco.take(
        libs.sco.fn<RwList*(const char*, const char*)>("Get_pg_mx_Bydata")(templateId.c_str(), kind.number));
    // Level rows are 7 strings for posts and 8 for persons, with the element name at offset 1 and
    // the level id at offset 6. Elements come four strings each, with the name at offset 1.
    const size_t stride = posts ? 7 : 8;
    std::vector<Strings> levelIds(kind.elements.size()); // per element, its levels in order
    const Strings elements = libs.sco.take(libs.sco.fn<RwList*(const char*)>("Get_pg_w_y_Bydata")(templateId.c_str()));
    // Both lists bound the loop. An element with no matching levels gets no choice in any score.
    for (size_t e = 0; e * 4 + 1 < elements.size() && e < levelIds.size(); ++e)
        for (size_t i = 0; i + stride <= levels.size(); i += stride)
            if (levels[i + 1] == elements[e * 4 + 1])
                levelIds[e].push_back(levels[i + 6]);
    auto* save = libs.sco.fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_sco");
    int saves = 0;
    for (int j = 0; j < judges; ++j)
        for (size_t o = 0; o < objects.size(); ++o) {
            // The last judge scores only the first half. With 12 objects and 5 judges, saves come
            // to 4*12+6 = 54.
            if (j == judges - 1 && o >= objects.size() / 2)
                break;
            Strings chosen;
            for (size_t e = 0; e < levelIds.size(); ++e)
                if (!levelIds[e].empty())
                    chosen.push_back(levelIds[e][size_t(levelFor(j, int(o), int(e))) % levelIds[e].size()]);
            const ListArg chosenList(chosen);
            if (save(projectId.c_str(), judgeIds[size_t(j)].c_str(), objects[o].c_str(), kind.number,
                     chosenList.get()) == 1)
                ++saves;
            else
                ++failures;
        }
    // The judges as they log in: by account.
    const Strings& registerRows = organisation.registerRows;
    std::printf("%s: %zu %s x %d judges, %d objects scored; judges (account):", kind.projectName, objects.size(),
                posts ? "posts" : "persons", judges, saves);
    for (int j = 0; j < judges; ++j) {
        std::string account;
        for (size_t i = 0; i + 8 < registerRows.size() && account.empty(); i += 9)
            if (registerRows[i] == judgeIds[size_t(j)])
                account = registerRows[i + 1];
        std::printf(" %s (%s)%s", judgeNames[size_t(j)].c_str(), account.c_str(), j == judges - 1 ? " unfinished" : "");
    }
    std::printf("\n");
    if (failures > 0)
        std::fprintf(stderr, "%s: %d records could not be saved\n", kind.projectName, failures);
    // true only if no indicator and no score failed. Failures of the template or the project
    // already returned false.
    return failures == 0;
}

} // namespace

bool seedEvaluations(const std::string& sbin, const EvaluationSize& size)
{
    try {
        const Libraries libs(sbin);
        // Read once, before either kind is seeded, so both kinds see the same lists.
        const Organisation organisation{
            libs.emp.take(libs.emp.fn<RwList*()>("Get_all_emp_data")()),
            libs.emp.take(libs.emp.fn<RwList*()>("Get_all_gw_data")()),
            libs.emp.take(libs.emp.fn<RwList*(const char*, const char*, const char*)>("GetregBydata")("0", "0", "2"))};
        // Separate variables, so the persons kind is seeded even when the posts kind failed.
        const bool postsDone = seedKind(libs, kPosts, size, organisation);
        const bool personsDone = seedKind(libs, kPersons, size, organisation);
        return postsDone && personsDone;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot seed the evaluations: %s\n", error.what());
        return false;
    }
}

} // namespace rwseed
