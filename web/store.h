// The scoring server's data.  It is reached only through the libraries the
// client loads (Sbin/ beside the program), so that logins, tasks, saves and
// their rules are the client's own; the server only shapes the answers.
#pragma once

#include "abi/loaded_library.h"

#include <optional>
#include <string>
#include <vector>

namespace rw::web {

struct Account {
    std::string account;
    std::string userId; // the employee's id; empty for the administrator
    std::string name;
    bool admin = false;
};

enum class LoginAnswer { Accepted, Refused, Locked };

struct Task {
    std::string project, name, kind, templateId;
    int revision = 0;
    int objects = 0, saved = 0;
    std::string state;
};

struct Level {
    std::string id, level, definition, points;
};

struct Element {
    std::string id, dimension, element, summary, weight;
    std::vector<Level> levels;
};

struct SheetObject {
    std::string id, name, post, department, duty;
    std::vector<std::string> choices;
    std::optional<std::string> total;
};

struct Sheet {
    Task task;
    std::vector<Element> elements;
    std::vector<SheetObject> objects;
};

struct BoardJudge {
    std::string id, name;
    int objects = 0, saved = 0;
};

struct BoardProject {
    std::string project, name, kind;
    std::vector<BoardJudge> judges;
    int finished = 0;
};

enum class SaveAnswer { Stored, Refused, Changed, Failed };

// One judge's save of one object at the revision his sheet was loaded with.
struct SaveOrder {
    std::string userId, project, object;
    std::vector<std::string> levels;
    int revision = 0;
};

struct SaveResult {
    SaveAnswer answer = SaveAnswer::Failed;
    std::string total, state; // when stored: the object's total, the judge's state of the project
};

class Store {
public:
    using Strings = std::vector<std::string>;

    // Loads the libraries from that directory; throws when one is missing.
    explicit Store(const std::string& libraryDirectory);

    LoginAnswer login(const std::string& account, const std::string& password, Account& out) const;
    // For each account, a stamp of its password as kept now: it changes
    // with the password.  Empty for an account nobody has; nothing when the
    // stamps cannot be read.
    std::optional<Strings> loginStamps(const Strings& accounts) const;
    // Whether the administrator's password is no longer the initial one.
    bool adminPasswordChanged() const;

    std::vector<Task> tasks(const std::string& userId) const;
    // One of the judge's tasks; nothing for any other project.
    std::optional<Task> task(const std::string& userId, const std::string& project) const;
    Sheet sheet(const std::string& userId, const Task& task) const;
    // Whether the judge scores the object in the task's project.
    bool scores(const std::string& userId, const Task& task, const std::string& object) const;
    // Each order's object's choices replaced at its revision, all in one
    // transaction with one commit; each checked on its own, in the storing
    // transaction, down to whether the object is the judge's.  When the
    // transaction fails as a whole, each is tried again alone, so that one
    // save cannot fail the others.
    std::vector<SaveResult> save(const std::vector<SaveOrder>& orders) const;

    // The total of these levels of the task's template, by the one rule for
    // a judge's total; nothing when a level is not of the template or two
    // are of one element.
    std::optional<std::string> totalOf(const Task& task, const std::vector<std::string>& levels) const;

    std::vector<BoardProject> board() const;

private:
    Strings objectRecords(const std::string& userId, const Task& task) const;
    // The orders through the library at once; nothing when it failed.
    std::optional<std::vector<SaveResult>> saveAtOnce(const std::vector<SaveOrder>& orders) const;

    LoadedLibrary m_emp, m_sco;
};

} // namespace rw::web
