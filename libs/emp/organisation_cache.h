// What an import needs to know of the organisation, read once inside its
// transaction and kept current as rows are added: the first department and
// category of each name, the first post of each name in a department, the
// employees there are, and the next orders and account.  A row then costs
// no lookup on the database.
#pragma once

#include "organisation_steps.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace rw::emp {

class OrganisationCache {
public:
    using Id = steps::Id;
    // The two lists looked up by name alone.
    enum class Named { Departments, Categories };

    // Reads everything anew (also after a rollback undid what was added).
    void load(db::Connection& db);

    std::optional<Id> find(Named list, const std::string& name) const;
    std::optional<Id> post(Id department, const std::string& name) const;
    bool hasEmployee(Id department, Id post, const std::string& name) const;

    Id nextOrder(Named list) const { return (list == Named::Departments ? m_departmentOrder : m_categoryOrder) + 1; }
    // The next order among all posts, and among one department's.
    Id nextPostOrder() const { return m_postOrder + 1; }
    Id nextPostOrder(Id department) const;
    Id nextEmployeeOrder() const { return m_employeeOrder + 1; }
    Id nextAccount() const { return m_account ? *m_account + 1 : 8001; }

    // What was just stored, with the order (and account) it was given.  A
    // post whose id is not known yet (0) takes its order; its id follows.
    void added(Named list, const std::string& name, Id id, Id order);
    void addedPost(Id department, const std::string& name, Id id, Id order);
    // The largest post id there is: posts made later have larger ones.
    Id newestPost() const { return m_newestPost; }
    void addedEmployee(Id department, Id post, const std::string& name, Id account, Id order);

private:
    std::map<std::string, Id> m_departments, m_categories;
    std::map<std::pair<Id, std::string>, Id> m_posts;
    std::map<Id, Id> m_postOrderIn;
    std::set<std::tuple<Id, Id, std::string>> m_employees;
    Id m_departmentOrder = 0, m_categoryOrder = 0, m_postOrder = 0, m_employeeOrder = 0, m_newestPost = 0;
    std::optional<Id> m_account;
};

} // namespace rw::emp
