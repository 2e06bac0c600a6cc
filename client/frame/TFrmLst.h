// The main shell: top bar with logo and commands, the navigation column,
// the host panel Frm_tk that holds one module window at a time, and the
// status line naming the user.
#pragma once

#include <QWidget>

#include <array>

class DatabaseBackup;
class QLabel;
class QLineEdit;
class QSpacerItem;
class QVBoxLayout;

namespace rw::client {
class ClickLabel;
}

// What the login learned of the administrator's password.
enum class AdminPassword {
    Changed,         // or an ordinary user's login
    Initial,         // still "qm470": the shell reminds once
    InitialOnServer, // still "qm470" on a shared server: nothing but its change
};

class TFrmLst : public QWidget {
    Q_OBJECT
public:
    // A row of the navigation table.
    struct Entry;

    explicit TFrmLst(QWidget* parent = nullptr);

    QLabel* Label1;   // "当前用户：" + who
    QLineEdit* Edit1; // role: "1" administrator's view, "2" ordinary user's
    QWidget* Frm_tk;  // the host panel

    // The window docked now, if any.
    QWidget* dockedWindow() const;
    // Before the shell is shown.
    void setAdminPassword(AdminPassword state) { m_adminPassword = state; }
    // While the administrator must change the initial password first.
    bool restricted() const { return m_restricted; }

    // The navigation, as clicks on the groups and their entries.
    void openSetupGroup();
    void openPostsGroup();
    void openPersonsGroup();
    void openEntryNamed(const QString& entryName);

    void backUpData(); // 备份数据
    void restoreData(); // 恢复数据
    void changePassword(); // 密码修改
    void logOut(); // 注销
    void quit(); // 退出
    void openProductPage(); // logo

    // The same, under the form's own names.
    void g_pClick() { openSetupGroup(); }
    void RzPanel19Click() { openPostsGroup(); }
    void RzPanel14Click() { openPersonsGroup(); }
    void entryClick(const QString& entryName) { openEntryNamed(entryName); }
    void RzGlyphStatus4Click() { backUpData(); }
    void RzGlyphStatus5Click() { restoreData(); }
    void RzGlyphStatus3Click() { changePassword(); }
    void RzGlyphStatus1Click() { logOut(); }
    void RzGlyphStatus2Click() { quit(); }
    void Image1Click() { openProductPage(); }

signals:
    void loggedOut();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    QWidget* buildTopBar();
    QWidget* buildNavigation();
    QWidget* buildStatusLine();
    void openGroup(QWidget* group);
    void openEntry(const Entry& entry);
    // Offers nothing but 密码修改, 注销 and 退出 while on.
    void restrict(bool on);

    QWidget* pp1;
    QWidget* pp2;
    QWidget* pp3;
    QWidget* RzPanel80;
    QWidget* gw_p;
    QWidget* srl_p;
    QVBoxLayout* m_column = nullptr;
    QSpacerItem* m_gap = nullptr;
    bool m_shown = false;
    bool m_leaving = false;  // logging out: the login window comes back
    bool m_quitting = false; // the program ends: asked already
    AdminPassword m_adminPassword = AdminPassword::Changed;
    bool m_restricted = false;
    DatabaseBackup* m_backup;
};
