/*
 * Mirrors the organisation tables in memory for an import: load reads departments, categories,
 * posts and employees once, and the added calls record each row the import stores, so later rows
 * are answered from the maps. Name lookups keep the first id of each name, because rows are read
 * in id order and emplace never replaces an existing key. The order counters hold the largest px
 * seen and the account the largest userid, so the next-value getters answer one more.
 */
#include "organisation_cache.h"

#include <algorithm>

namespace rw::emp {

namespace {

// The first id of each name (the rows come in id order), and the largest order.
void readNamed(db::Connection& db, const char* sql, std::map<std::string, steps::Id>& ids, steps::Id& order)
{
    ids.clear();
    order = 0;
    auto query = db.prepare(sql);
    while (query->step()) {
        // emplace leaves an existing key alone, so the lowest id of a name wins: rows (4, "A") and
        // (9, "A") keep 4.
        ids.emplace(query->text(1), query->integer(0));
        // An empty table leaves order at 0, so the next order is 1.
        order = std::max(order, query->integer(2));
    }
}

} // namespace

void OrganisationCache::load(db::Connection& db)
{
    readNamed(db, "SELECT id, bmname, px FROM bumen ORDER BY id", m_departments, m_departmentOrder);
    readNamed(db, "SELECT id, lbname, px FROM leibie ORDER BY id", m_categories, m_categoryOrder);

    m_posts.clear();
    m_postOrderIn.clear();
    m_postOrder = 0;
    m_newestPost = 0;
    auto posts = db.prepare("SELECT id, bmid, gwname, px FROM gangwei ORDER BY id");
    while (posts->step()) {
        const Id department = posts->integer(1), order = posts->integer(3);
        m_posts.emplace(std::make_pair(department, posts->text(2)), posts->integer(0));
        // operator[] starts a department not yet seen at 0, so its first post's order becomes the
        // maximum.
        m_postOrderIn[department] = std::max(m_postOrderIn[department], order);
        m_postOrder = std::max(m_postOrder, order);
        // The largest id is tracked apart from the orders, since px and id need not rise together.
        m_newestPost = std::max(m_newestPost, posts->integer(0));
    }

    m_employees.clear();
    m_employeeOrder = 0;
    m_account.reset();
    // Read in no set order: only membership and maxima are kept, and neither depends on order.
    auto employees = db.prepare("SELECT bmid, gwid, empname, px, userid FROM yuangong");
    while (employees->step()) {
        m_employees.emplace(employees->integer(0), employees->integer(1), employees->text(2));
        m_employeeOrder = std::max(m_employeeOrder, employees->integer(3));
        // A NULL userid is skipped; value_or seeds the maximum with the first non-null account, so
        // userids 8003, NULL, 8010 leave 8010 and nextAccount answers 8011.
        if (!employees->isNull(4))
            m_account = std::max(m_account.value_or(employees->integer(4)), employees->integer(4));
    }
}

std::optional<steps::Id> OrganisationCache::find(Named list, const std::string& name) const
{
    const auto& ids = list == Named::Departments ? m_departments : m_categories;
    const auto found = ids.find(name);
    return found == ids.end() ? std::nullopt : std::optional<Id>(found->second);
}

std::optional<steps::Id> OrganisationCache::post(Id department, const std::string& name) const
{
    const auto found = m_posts.find({department, name});
    return found == m_posts.end() ? std::nullopt : std::optional<Id>(found->second);
}

bool OrganisationCache::hasEmployee(Id department, Id post, const std::string& name) const
{
    return m_employees.count({department, post, name}) > 0;
}

steps::Id OrganisationCache::nextPostOrder(Id department) const
{
    const auto found = m_postOrderIn.find(department);
    // A department with no posts yet gets order 1.
    return (found == m_postOrderIn.end() ? 0 : found->second) + 1;
}

void OrganisationCache::added(Named list, const std::string& name, Id id, Id order)
{
    (list == Named::Departments ? m_departments : m_categories).emplace(name, id);
    Id& largest = list == Named::Departments ? m_departmentOrder : m_categoryOrder;
    largest = std::max(largest, order);
}

void OrganisationCache::addedPost(Id department, const std::string& name, Id id, Id order)
{
    // With id 0 only the orders advance; the post cannot be found by name until a later call gives
    // its id.
    if (id != 0) {
        m_posts.emplace(std::make_pair(department, name), id);
        m_newestPost = std::max(m_newestPost, id);
    }
    m_postOrderIn[department] = std::max(m_postOrderIn[department], order);
    m_postOrder = std::max(m_postOrder, order);
}

void OrganisationCache::addedEmployee(Id department, Id post, const std::string& name, Id account, Id order)
{
    m_employees.emplace(department, post, name);
    m_employeeOrder = std::max(m_employeeOrder, order);
    // When load found no account, value_or makes this one the starting maximum.
    m_account = std::max(m_account.value_or(account), account);
}

} // namespace rw::emp
