// The login window: the program's main window for its whole life.  It checks
// the account through the staff library, remembers who logged in and opens
// the main shell in the administrator's or the ordinary user's view.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace rw::client {
class ClickLabel;
}

#include "TFrmLst.h"

// The login window's worker modes.
namespace Tlog_Thread {
enum Mode { CheckAccount = 0, FetchRecord = 1, CheckData = 2 };
}

class TFrmlog : public QWidget {
    Q_OBJECT
public:
    explicit TFrmlog(QWidget* parent = nullptr);

    // The shell opened by the last login, while it is open.
    TFrmLst* shell() const { return m_shell; }

    // Brought back by the shell's logout.
    void restoreAfterLogout();

public slots:
    void logIn(); // the login button
    void closeLogin(); // the close button

    // The same, under the form's own names.
    void rzbtnClick() { logIn(); }
    void RzBmpButton1Click() { closeLogin(); }

signals:
    // A login attempt has ended, with or without a shell.
    void attemptFinished();
    // The check of the database's files made at start has answered.
    void dataChecked();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // The hint row; adminState: 1 initial, 0 changed, else unknown.
    void showHints(int adminState);
    void checkData();
    // Whether the database's files can be used; says why not, with the path,
    // and once what was made private.  False when they cannot.
    bool dataUsable(const QStringList& check);
    void stageOneDone();
    void stageTwoDone(AdminPassword adminPassword);
    void openShell(const QString& display, const QString& person, const QString& role, AdminPassword adminPassword);

    QLabel* Image1;
    rw::client::ClickLabel* Image2;
    rw::client::ClickLabel* Image3;
    QLineEdit* txtUserId;
    QLineEdit* txtpwd;
    QString m_account;
    QLabel* m_hints;
    bool m_locked = false; // the last refused login found its account locked
    bool m_checked = false;
    bool m_noticeShown = false;
    QPointer<TFrmLst> m_shell;
};
