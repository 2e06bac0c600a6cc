/*
 * Turns calls into two loaded libraries into the server's types. Each query gets back a flat list
 * of strings, which the methods cut by position into fixed-size records and fields. A record's
 * width depends on the call and on the task kind, and kind 1 has one field fewer than the other
 * kind. sheet joins four such lists by ids: elements, levels, saved choices and the judge's
 * objects. save sends all orders in one call and falls back to one call per order.
 */
#include "store.h"

#include "abi/list_arg.h"
#include "stats/figures.h"
#include "util/password.h"

#include <map>
#include <set>

namespace rw::web {

namespace {

using Strings = std::vector<std::string>;

// A field that is not a number, or is beyond int's range, counts as 0 instead of throwing; a
// leading number such as 12abc still gives 12.
int toInt(const std::string& text)
{
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

// Strings per object record of the task lists: 5 for posts, 6 for persons.
size_t objectStride(const std::string& kind)
{
    // Any kind other than 1 is read with six fields.
    return kind == "1" ? 5 : 6;
}

} // namespace

// Login calls go to the emp library; tasks, sheets, saves and the board go to the sco library.
Store::Store(const std::string& libraryDirectory)
    : m_emp(libraryDirectory + "/emp.so"), m_sco(libraryDirectory + "/sco.so")
{
}

LoginAnswer Store::login(const std::string& account, const std::string& password, Account& out) const
{
    // A locked account is refused whatever the password; the failure that
    // locks it is still a wrong password.
    if (m_emp.fn<int(const char*)>("Get_login_lock")(account.c_str()) > 0)
        return LoginAnswer::Locked;
    // Any answer but 1 from the login check is a refusal.
    if (m_emp.fn<int(const char*, const char*)>("I_Check_Login")(account.c_str(), password.c_str()) != 1)
        return LoginAnswer::Refused;
    out = {};
    out.account = account;
    // The administrator is known by account name alone and gets no employee id, so userId stays
    // empty.
    if (account == rw::kAdministrator) {
        out.admin = true;
        out.name = "管理员";
        return LoginAnswer::Accepted;
    }
    // The record's first field is the employee id and its second the name.
    const Strings record = m_emp.take(m_emp.fn<RwList*(const char*)>("Get_user_logid")(account.c_str()));
    // Accepted, but no employee stands behind the account: as the client.
    if (record.size() < 2 || record[0].empty())
        return LoginAnswer::Refused;
    out.userId = record[0];
    out.name = record[1];
    return LoginAnswer::Accepted;
}

std::optional<Strings> Store::loginStamps(const Strings& accounts) const
{
    const ListArg argument(accounts);
    Strings stamps = m_emp.take(m_emp.fn<RwList*(const RwList*)>("Get_login_stamps")(argument.get()));
    // Stamps are matched to accounts by position, so a list of any other length is discarded
    // whole.
    if (stamps.size() != accounts.size())
        return std::nullopt;
    return stamps;
}

bool Store::adminPasswordChanged() const
{
    return m_emp.fn<int()>("Get_admin_state")() == 0;
}

std::vector<Task> Store::tasks(const std::string& userId) const
{
    const Strings list = m_sco.take(m_sco.fn<RwList*(const char*)>("Get_sco_tasks")(userId.c_str()));
    std::vector<Task> out;
    // Records are eight strings each; a trailing partial record is dropped.
    for (size_t at = 0; at + 8 <= list.size(); at += 8)
        out.push_back({list[at], list[at + 1], list[at + 2], list[at + 3], toInt(list[at + 4]), toInt(list[at + 5]),
                       toInt(list[at + 6]), list[at + 7]});
    return out;
}

std::optional<Task> Store::task(const std::string& userId, const std::string& project) const
{
    const Strings list = m_sco.take(
        m_sco.fn<RwList*(const char*, const char*)>("Get_sco_task")(project.c_str(), userId.c_str()));
    // Anything but one whole record for exactly this project counts as no task.
    if (list.size() != 8 || list[0] != project)
        return std::nullopt;
    return Task{list[0], list[1], list[2], list[3], toInt(list[4]), toInt(list[5]), toInt(list[6]), list[7]};
}

Strings Store::objectRecords(const std::string& userId, const Task& task) const
{
    const Strings all = m_sco.take(
        m_sco.fn<RwList*(const char*, const char*)>("Get_pg_gw_Bydata")(userId.c_str(), task.kind.c_str()));
    const size_t stride = objectStride(task.kind);
    Strings mine;
    // The library returns the judge's objects of every project of that kind; only whole records
    // whose first field is this project are kept.
    for (size_t at = 0; at + stride <= all.size(); at += stride)
        if (all[at] == task.project)
            mine.insert(mine.end(), all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + stride));
    return mine;
}

bool Store::scores(const std::string& userId, const Task& task, const std::string& object) const
{
    const Strings records = objectRecords(userId, task);
    const size_t stride = objectStride(task.kind);
    // The object's id is the third field of each record.
    for (size_t at = 0; at + stride <= records.size(); at += stride)
        if (records[at + 2] == object)
            return true;
    return false;
}

Sheet Store::sheet(const std::string& userId, const Task& task) const
{
    Sheet sheet;
    sheet.task = task;
    const Strings elements =
        m_sco.take(m_sco.fn<RwList*(const char*)>("Get_pg_ys_Bydata")(task.templateId.c_str()));
    std::map<std::string, size_t> elementAt;
    for (size_t at = 0; at + 5 <= elements.size(); at += 5) {
        // Maps each element id to its index in the sheet, so each level below lands on its
        // element; levels of an element that is not in the template are dropped.
        elementAt[elements[at]] = sheet.elements.size();
        sheet.elements.push_back({elements[at], elements[at + 1], elements[at + 2], elements[at + 3],
                                  elements[at + 4], {}});
    }
    // Levels: dimension, element, template, level, definition, points, id [, summary].
    const Strings levels = m_sco.take(m_sco.fn<RwList*(const char*, const char*)>("Get_pg_mx_Bydata")(
        task.templateId.c_str(), task.kind.c_str()));
    // Level records of kind 1 lack the trailing summary field.
    const size_t levelStride = task.kind == "1" ? 7 : 8;
    for (size_t at = 0; at + levelStride <= levels.size(); at += levelStride)
        if (const auto found = elementAt.find(levels[at + 1]); found != elementAt.end())
            sheet.elements[found->second].levels.push_back({levels[at + 6], levels[at + 3], levels[at + 4],
                                                            levels[at + 5]});

    // Choices: object, dimension, element, level, points; in element order.
    const Strings choices = m_sco.take(m_sco.fn<RwList*(const char*, const char*, const char*)>("Get_pg_Lj_Bydata")(
        task.project.c_str(), userId.c_str(), task.kind.c_str()));
    std::map<std::string, Strings> chosen;
    std::map<std::string, stats::JudgeTotal> totals;
    // Choices are grouped by object, and their order in the list is the order of the levels in
    // object.choices.
    for (size_t at = 0; at + 5 <= choices.size(); at += 5) {
        chosen[choices[at]].push_back(choices[at + 3]);
        totals[choices[at]].add(choices[at + 4]);
    }
    const Strings objects = objectRecords(userId, task);
    const size_t stride = objectStride(task.kind);
    for (size_t at = 0; at + stride <= objects.size(); at += stride) {
        SheetObject object;
        object.id = objects[at + 2];
        object.name = objects[at + 1];
        object.duty = objects[at + 3];
        if (task.kind == "1") {
            object.department = objects[at + 4];
        } else {
            object.post = objects[at + 4];
            object.department = objects[at + 5];
        }
        // Saved means every element has its level, as on the desktop sheet.
        const auto mine = chosen.find(object.id);
        // An object with choices for only some elements, or any object when the template has no
        // elements, shows as unsaved: no choices and no total.
        if (mine != chosen.end() && !sheet.elements.empty() && mine->second.size() == sheet.elements.size()) {
            object.choices = mine->second;
            object.total = totals[object.id].text();
        }
        sheet.objects.push_back(std::move(object));
    }
    return sheet;
}

std::optional<std::vector<SaveResult>> Store::saveAtOnce(const std::vector<SaveOrder>& orders) const
{
    Strings list;
    // Each order becomes five header strings followed by its levels: two orders with 3 and 4
    // levels make 5+3+5+4 = 17 strings.
    for (const SaveOrder& order : orders) {
        list.insert(list.end(), {order.project, order.userId, order.object, std::to_string(order.revision),
                                 std::to_string(order.levels.size())});
        list.insert(list.end(), order.levels.begin(), order.levels.end());
    }
    const ListArg argument(std::move(list));
    const Strings answers = m_sco.take(m_sco.fn<RwList*(const RwList*)>("I_save_sco_many")(argument.get()));
    // Three answers per order (code, total, state), in the orders' order; any other count means
    // the batch failed as a whole.
    if (answers.size() != 3 * orders.size())
        return std::nullopt;
    std::vector<SaveResult> out;
    for (size_t at = 0; at < answers.size(); at += 3) {
        // 1 means stored and -3 a revision conflict; every other code is a refusal.
        const SaveAnswer answer = answers[at] == "1"    ? SaveAnswer::Stored
                                  : answers[at] == "-3" ? SaveAnswer::Changed
                                                        : SaveAnswer::Refused;
        out.push_back({answer, answers[at + 1], answers[at + 2]});
    }
    return out;
}

std::vector<SaveResult> Store::save(const std::vector<SaveOrder>& orders) const
{
    if (auto together = saveAtOnce(orders))
        return *together;
    std::vector<SaveResult> out;
    for (const SaveOrder& order : orders) {
        // A lone order has already failed and is not tried again; it, and any order whose own
        // retry also fails, gets the default SaveResult, Failed.
        const auto alone = orders.size() > 1 ? saveAtOnce({order}) : std::nullopt;
        out.push_back(alone ? alone->front() : SaveResult{});
    }
    return out;
}

std::optional<std::string> Store::totalOf(const Task& task, const Strings& levels) const
{
    // Level id, points, element id.
    const Strings all = m_sco.take(m_sco.fn<RwList*(const char*)>("Get_sco_points")(task.templateId.c_str()));
    std::map<std::string, std::pair<std::string, std::string>> levelOf;
    // Records are level id, points, element id, kept by level id.
    for (size_t at = 0; at + 3 <= all.size(); at += 3)
        levelOf[all[at]] = {all[at + 1], all[at + 2]};
    stats::JudgeTotal total;
    std::set<std::string> elements;
    // Levels a and b of elements x and y give their summed total; a second level of x, or an id
    // not in the template, gives nothing. An empty list passes and returns the text of an empty
    // total.
    for (const std::string& level : levels) {
        const auto found = levelOf.find(level);
        // One level per element, as in a save.
        if (found == levelOf.end() || !elements.insert(found->second.second).second)
            return std::nullopt;
        total.add(found->second.first);
    }
    return total.text();
}

std::vector<BoardProject> Store::board() const
{
    std::vector<BoardProject> out;
    // Projects of kind 1 come before those of kind 2.
    for (const char* kind : {"1", "2"}) {
        // Project id, name, judge id, judge name, objects, saved.
        const Strings list = m_sco.take(m_sco.fn<RwList*(const char*)>("Get_sco_board")(kind));
        for (size_t at = 0; at + 6 <= list.size(); at += 6) {
            // Only consecutive rows of the same project and kind merge, so rows of one project
            // that are not adjacent start a second entry.
            if (out.empty() || out.back().project != list[at] || out.back().kind != kind)
                out.push_back({list[at], list[at + 1], kind, {}, 0});
            BoardJudge judge{list[at + 2], list[at + 3], toInt(list[at + 4]), toInt(list[at + 5])};
            // A judge counts as finished only with at least one object and all of them saved, so a
            // judge with no objects never counts.
            out.back().finished += judge.objects > 0 && judge.saved == judge.objects ? 1 : 0;
            out.back().judges.push_back(std::move(judge));
        }
    }
    return out;
}

} // namespace rw::web
