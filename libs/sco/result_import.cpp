#include "result_import.h"

#include "db/present_ids.h"
#include "db/row_batch.h"
#include "db/transaction.h"
#include "scores.h"
#include "sheet/reader.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <future>
#include <thread>
#include <map>
#include <set>

namespace rw::sco {

namespace {

void report(const RwProgress* progress, void (*RwProgress::*call)(void*, int), int value)
{
    if (progress && progress->*call)
        (progress->*call)(progress->ctx, value);
}

std::string refusal(const std::string& file, const std::string& why)
{
    return "导入失败，未保存任何结果。文件[" + file + "]：" + why;
}

using Key = std::pair<Id, Id>; // judge, object

// Who judges what in the project as it stands, read at once.
struct Panel {
    std::set<Key> assigned;
    std::set<Id> judges;
};

Panel panelOf(db::Connection& db, Id project)
{
    Panel panel;
    auto query = db.prepare("SELECT empid, objid FROM prj_judge WHERE prjid = ?");
    query->bindAll(project);
    while (query->step()) {
        panel.assigned.insert({query->integer(0), query->integer(1)});
        panel.judges.insert(query->integer(0));
    }
    return panel;
}

// The file's choices checked against the project as it stands; "" when
// sound, with its levels per judge and object added to `levels`.
std::string check(const std::vector<ResultChoice>& choices, Id project, int kind, const TemplateLevels& known,
                  const Panel& panel, std::map<Key, std::vector<Id>>& levels)
{
    const Id judge = choices.front().judge;
    std::map<Key, std::set<Id>> elements;
    std::map<Key, std::vector<Id>> mine;
    for (const ResultChoice& c : choices) {
        if (c.kind != kind)
            return "评估类别与所选项目不符";
        if (c.project != project)
            return "不是所选项目的评估结果";
        if (c.judge != judge)
            return "文件中有多个评估人";
        const auto element = known.elementOf.find(c.level);
        if (element == known.elementOf.end() || element->second != c.element)
            return "级别" + std::to_string(c.level) + "不属于本项目的模板";
        if (!elements[{judge, c.object}].insert(c.element).second)
            return "对象" + std::to_string(c.object) + "的同一要素有两个级别";
        mine[{judge, c.object}].push_back(c.level);
    }
    if (!panel.judges.count(judge))
        return "评估人不是本项目的评委";
    for (const auto& [key, chosen] : elements) {
        if (!panel.assigned.count(key))
            return "对象" + std::to_string(key.second) + "不是该评委的评估对象";
        if (chosen != known.elements)
            return "对象" + std::to_string(key.second) + "的评估不完整";
    }
    for (auto& [key, list] : mine) {
        // The same results twice (an export imported again) are fine; two
        // files that disagree leave nobody to say which is meant.
        const auto earlier = levels.find(key);
        if (earlier != levels.end() &&
            std::set<Id>(earlier->second.begin(), earlier->second.end()) != std::set<Id>(list.begin(), list.end()))
            return "对象" + std::to_string(key.second) + "的评估结果与另一个文件不同";
        levels[key] = std::move(list);
    }
    return {};
}

} // namespace

void reportTotal(const RwProgress* progress, int files)
{
    report(progress, &RwProgress::set_total, files + 1);
}

void reportStored(const RwProgress* progress, int files)
{
    report(progress, &RwProgress::set_position, files + 1);
}

namespace {

struct ReadOutcome {
    ReadResults results;
    std::string refused;
};

ReadOutcome readOne(const std::string& file)
{
    ReadOutcome out;
    out.results.name = std::filesystem::path(file).filename().string();
    sheet::Table table;
    std::string why;
    if (!sheet::readFirstSheet(file, table, &why)) {
        out.refused = refusal(out.results.name, "不是可读的Excel工作簿");
        return out;
    }
    auto choices = readResultFile(table, why);
    if (!choices)
        out.refused = refusal(out.results.name, why);
    else
        out.results.choices = std::move(*choices);
    return out;
}

} // namespace

std::string readResults(const std::vector<std::string>& files, std::vector<ReadResults>& read,
                        const RwProgress* progress)
{
    if (files.empty())
        return "请选择要导入的文件";
    read.clear();
    // The workbooks are read a few at a time, one per core; they are taken
    // (and the progress shown, and the first refusal named) in their order,
    // on this thread.
    const size_t atOnce = std::max(1u, std::thread::hardware_concurrency());
    std::deque<std::future<ReadOutcome>> reading;
    size_t next = 0;
    for (size_t done = 0; done < files.size(); ++done) {
        while (next < files.size() && reading.size() < atOnce)
            reading.push_back(std::async(std::launch::async, readOne, files[next++]));
        ReadOutcome outcome = reading.front().get();
        reading.pop_front();
        if (!outcome.refused.empty())
            return outcome.refused; // the files still being read are waited for as they go
        read.push_back(std::move(outcome.results));
        report(progress, &RwProgress::set_position, static_cast<int>(done + 1));
    }
    return {};
}

Stored storeResults(db::Connection& db, const std::vector<ReadResults>& files, Id project, int kind)
{
    if (files.empty())
        return {"请选择要导入的文件"};
    db::Transaction transaction(db);
    // The project, its judges and its template as they are now: another
    // administrator may have changed them while the files were read.
    {
        auto exists = db.prepare("SELECT id FROM prj WHERE id = ? AND bs = ?");
        exists->bindAll(project, kind);
        if (!exists->step())
            return {"导入失败，未保存任何结果：所选项目不存在"};
    }
    const TemplateLevels known = projectLevels(db, project);
    const Panel panel = panelOf(db, project);

    std::map<Key, std::vector<Id>> levels;
    for (const ReadResults& file : files) {
        const std::string why = check(file.choices, project, kind, known, panel, levels);
        if (!why.empty())
            return {refusal(file.name, why)};
    }
    // Each judge's earlier choices of these objects go, many objects to a
    // statement; the new ones are written many at a time.
    std::map<Id, std::vector<Id>> objectsOf;
    for (const auto& [key, chosen] : levels)
        objectsOf[key.first].push_back(key.second);
    for (const auto& [judge, objects] : objectsOf) {
        const db::IdList list(db, objects);
        for (size_t part = 0; part < list.parts(); ++part) {
            auto statement = db.prepare("DELETE FROM sco WHERE prjid = ? AND empid = ? AND objid" + list.condition());
            statement->bindAll(project, judge);
            list.bind(*statement, 3, part);
            statement->executeLater();
        }
    }
    db::RowBatch rows(db, "sco", {"prjid", "empid", "objid", "ysid", "itemid"});
    for (const auto& [key, chosen] : levels)
        for (const Id level : chosen)
            rows.add({project, key.first, key.second, known.elementOf.at(level), level});
    rows.write();
    transaction.commit();
    return {{}, static_cast<int>(levels.size())};
}

} // namespace rw::sco
