// Changes to the organisation: posts and employees, saved by name of their
// department, category and post, which are created on first use.
#pragma once

#include "db/driver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rw::emp {

// Answers of the save functions.
enum SaveResult { kSaveFailed = -1, kNameExists = 0, kSaved = 1 };

struct PostInput {
    std::string department, post, category, duty, postId, mode;
};

struct EmployeeInput {
    std::string department, post, name, remark, password, employeeId, mode;
};

// Each runs in one transaction: a save that does not answer kSaved leaves
// the database as it was.
int savePost(db::Connection& db, const PostInput& input);
int saveEmployee(db::Connection& db, const EmployeeInput& input);

// The names of the projects that evaluate the post (kind "1") or the
// employee ("2"), or that have one of them as a judge; a post counts with
// its employees, who go with it.
std::vector<std::string> projectsUsing(db::Connection& db, const std::string& kind, std::int64_t id);

// Answers of a delete.
enum DeleteResult { kNotDeleted = 0, kDeleted = 1, kInUse = -2 };

// kind "1" a post with its employees, "2" an employee: kDeleted (also when
// already absent), kInUse with nothing changed while a project uses it,
// kNotDeleted for an unknown kind or id.
int deleteRecord(db::Connection& db, const std::string& kind, const std::string& id);

// Removes departments and categories that nothing refers to any more.
void sweepUnused(db::Connection& db);

} // namespace rw::emp
