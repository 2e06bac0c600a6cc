// The staff library as tests call it: its real exports, with lists turned
// into vectors.
#pragma once

#include "library.h"

#include <map>
#include <string>
#include <vector>

namespace rwtest {

using Strings = std::vector<std::string>;

// Each method looks up one export of the "emp" library by name and calls it with the C strings of
// its arguments. Those strings outlive the call, so the pointers stay valid. Lists are handed to
// lib.take, which gives them back as vectors of strings; int answers are passed through unchanged.
class EmpApi {
public:
    EmpApi() : lib("emp") {}

    int checkLogin(const std::string& account, const std::string& password) const
    {
        return lib.fn<int(const char*, const char*)>("I_Check_Login")(account.c_str(), password.c_str());
    }
    // Seconds the account's logins are still refused.
    int loginLock(const std::string& account) const
    {
        return lib.fn<int(const char*)>("Get_login_lock")(account.c_str());
    }
    // 1 while the administrator's password is the initial one.
    int adminState() const { return lib.fn<int()>("Get_admin_state")(); }
    int updateAdminPass(const std::string& oldPassword, const std::string& newPassword) const
    {
        return lib.fn<int(const char*, const char*)>("Update_admin_pass")(oldPassword.c_str(), newPassword.c_str());
    }
    Strings loginRecord(const std::string& account) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_user_logid")(account.c_str()));
    }
    // This export takes the password first and the account second, the reverse of checkLogin.
    int updatePass(const std::string& password, const std::string& account) const
    {
        return lib.fn<int(const char*, const char*)>("Update_pass")(password.c_str(), account.c_str());
    }
    int nextAccount() const { return lib.fn<int()>("Get_userid")(); }

    // id and mode are passed through as text and default to empty and "add".
    int addPost(const std::string& department, const std::string& post, const std::string& category,
                const std::string& duty, const std::string& id = "", const std::string& mode = "add") const
    {
        return lib.fn<int(const char*, const char*, const char*, const char*, const char*, const char*)>("I_add_gw")(
            department.c_str(), post.c_str(), category.c_str(), duty.c_str(), id.c_str(), mode.c_str());
    }
    // The password defaults to "1" when a test does not care about it.
    int addEmployee(const std::string& department, const std::string& post, const std::string& name,
                    const std::string& remark = "", const std::string& password = "1", const std::string& id = "",
                    const std::string& mode = "add") const
    {
        return lib.fn<int(const char*, const char*, const char*, const char*, const char*, const char*,
                          const char*)>("I_add_emp")(department.c_str(), post.c_str(), name.c_str(), remark.c_str(),
                                                     password.c_str(), id.c_str(), mode.c_str());
    }
    int deleteRecord(const std::string& kind, const std::string& id) const
    {
        return lib.fn<int(const char*, const char*)>("I_del_gw_emp")(kind.c_str(), id.c_str());
    }
    // The projects that keep a post ("1") or an employee ("2") from going.
    Strings projectsUsing(const std::string& kind, const std::string& id) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*)>("Get_gw_emp_prj")(kind.c_str(), id.c_str()));
    }
    int sweep() const { return lib.fn<int()>("I_del_bm_and_lb")(); }

    Strings databasePlace() const { return lib.take(lib.fn<RwList*()>("Get_db_place")()); }
    Strings backupInto(const std::string& folder) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("I_backup_db")(folder.c_str()));
    }
    Strings backupProblem(const std::string& file) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_backup_problem")(file.c_str()));
    }
    Strings restoreFrom(const std::string& file) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("I_restore_db")(file.c_str()));
    }

    Strings departments() const { return lib.take(lib.fn<RwList*()>("Get_bm_data")()); }
    // The departments' names alone, in the list's order.
    Strings departmentNames() const
    {
        // The list holds two entries per department, with the name second. For ["d1", "Sales",
        // "d2", "Admin"] the odd indices give ["Sales", "Admin"].
        Strings names;
        const Strings list = departments();
        for (size_t i = 1; i < list.size(); i += 2)
            names.push_back(list[i]);
        return names;
    }
    Strings posts(const std::string& departmentId) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_gw_data")(departmentId.c_str()));
    }
    Strings employees(const std::string& postId) const
    {
        return lib.take(lib.fn<RwList*(const char*)>("Get_emp_data")(postId.c_str()));
    }
    Strings allPosts() const { return lib.take(lib.fn<RwList*()>("Get_all_gw_data")()); }
    Strings allEmployees() const { return lib.take(lib.fn<RwList*()>("Get_all_emp_data")()); }
    Strings registerRows(const std::string& department, const std::string& second, const std::string& kind) const
    {
        return lib.take(lib.fn<RwList*(const char*, const char*, const char*)>("GetregBydata")(
            department.c_str(), second.c_str(), kind.c_str()));
    }
    // The ids of the posts ("1") or employees ("2") by name.
    std::map<std::string, std::string> idsByName(const std::string& kind) const
    {
        // Passing "0" for both the department and the second filter asks for rows across the whole
        // register.
        const Strings rows = registerRows("0", "0", kind);
        // Rows are flat lists: posts have 7 fields with the name at 2, and employees have 9 with
        // the name at 4. The id is always the first field, so for 14 post entries the map is
        // {rows[2]: rows[0], rows[9]: rows[7]}.
        const size_t stride = kind == "1" ? 7 : 9, name = kind == "1" ? 2 : 4;
        std::map<std::string, std::string> ids;
        // The i + stride bound skips a trailing partial record, and when two records share a name
        // the later one wins.
        for (size_t i = 0; i + stride <= rows.size(); i += stride)
            ids[rows[i + name]] = rows[i];
        return ids;
    }

    // A combo box that records what the library did to it.
    struct Combo {
        struct Item {
            std::string text;
            bool hasId;
            std::string id;
        };
        std::vector<Item> items;
        int index = -1;
        int clears = 0;
    };
    Combo fillCombo(const std::string& sql, int mode) const { return fillCombo(sql.c_str(), mode); }
    Combo fillCombo(const char* sql, int mode) const
    {
        Combo combo;
        // The library gets a context pointer plus three callbacks: clear, add an item, and choose
        // an index. combo outlives the call, so every callback writes straight into it, and clears
        // counts how often the box was emptied.
        RwCombo ref{&combo,
                    [](void* ctx) {
                        auto* c = static_cast<Combo*>(ctx);
                        c->items.clear();
                        ++c->clears;
                    },
                    [](void* ctx, const char* text, const char* id) {
                        // The text is copied during the callback. A null id is kept apart from an
                        // empty one through hasId.
                        static_cast<Combo*>(ctx)->items.push_back({text, id != nullptr, id ? id : ""});
                    },
                    [](void* ctx, int i) { static_cast<Combo*>(ctx)->index = i; }};
        lib.fn<void(const RwCombo*, const char*, int)>("SzCboList")(&ref, sql, mode);
        return combo;
    }

    Library lib;
};

// Record i of a flat list with the given stride.
inline Strings record(const Strings& list, size_t stride, size_t i)
{
    // Record i runs from i·stride up to (i+1)·stride, exclusive, so stride 7 and i = 1 give
    // entries 7–13. The list must have at least (i+1)·stride entries.
    return Strings(list.begin() + static_cast<long>(i * stride), list.begin() + static_cast<long>((i + 1) * stride));
}

} // namespace rwtest
