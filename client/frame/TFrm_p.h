// Password change: an ordinary user's own password, or the built-in
// administrator's, which also asks for the old one.
#pragma once

#include "widgets.h"

class QLineEdit;
class QToolButton;

// The password window's worker mode.
namespace Tpass_Thread {
enum Mode { UpdatePassword = 0 };
}

class TFrm_p : public rw::client::RoundedDialog {
    Q_OBJECT
public:
    explicit TFrm_p(QWidget* parent = nullptr, bool administrator = false);

    void savePassword(); // 保存
    void closeDialog(); // 关闭

    // The same, under the form's own names.
    void RzGlyphStatus3Click() { savePassword(); }
    void RzGlyphStatus1Click() { closeDialog(); }

signals:
    // The update has answered (true when the password was changed).
    void saveFinished(bool saved);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    bool fieldsAreSound();
    void saveUserPassword();
    void saveAdministratorPassword();

    bool m_administrator;
    QLineEdit* RzEdit1; // department
    QLineEdit* RzEdit2; // post
    QLineEdit* RzEdit3; // name
    QLineEdit* RzEdit4; // account
    QLineEdit* RzEdit7; // the administrator's old password
    QLineEdit* RzEdit6; // new password
    QLineEdit* RzEdit5; // confirmation
    QToolButton* RzGlyphStatus3;
    QToolButton* RzGlyphStatus1;
};
