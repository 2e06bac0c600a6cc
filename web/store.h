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

enum class SaveAnswer { Stored, Refused, Changed };

class Store {
public:
    // Loads the libraries from that directory; throws when one is missing.
    explicit Store(const std::string& libraryDirectory);

    LoginAnswer login(const std::string& account, const std::string& password, Account& out) const;
    // Whether the administrator's password is no longer the initial one.
    bool adminPasswordChanged() const;

    std::vector<Task> tasks(const std::string& userId) const;
    // One of the judge's tasks; nothing for any other project.
    std::optional<Task> task(const std::string& userId, const std::string& project) const;
    Sheet sheet(const std::string& userId, const Task& task) const;
    // Whether the judge scores the object in the task's project.
    bool scores(const std::string& userId, const Task& task, const std::string& object) const;
    // The object's choices replaced at the sheet's revision; on success the
    // object's total and the judge's state of the project.
    SaveAnswer save(const std::string& userId, const Task& task, const std::string& object,
                    const std::vector<std::string>& levels, int revision, std::string& total,
                    std::string& state) const;

    // The total of these levels of the task's template, by the one rule for
    // a judge's total; nothing when a level is not of the template.
    std::optional<std::string> totalOf(const Task& task, const std::vector<std::string>& levels) const;

    std::vector<BoardProject> board() const;

private:
    using Strings = std::vector<std::string>;
    Strings objectRecords(const std::string& userId, const Task& task) const;

    LoadedLibrary m_emp, m_sco;
};

} // namespace rw::web
