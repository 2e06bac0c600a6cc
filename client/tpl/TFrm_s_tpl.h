// Narrows the template list to the templates whose name contains a text.
#pragma once

#include "widgets.h"

#include <QPointer>

class QLineEdit;
class TFrm_gw_emp_tpl;

// The search dialog's worker modes.
namespace Ts_tpl_Thread {
enum Mode { Query = 0 };
}

class TFrm_s_tpl : public rw::client::RoundedDialog {
    Q_OBJECT
public:
    explicit TFrm_s_tpl(TFrm_gw_emp_tpl* list);

    QLineEdit* Edit1;   // kind, copied from the template list
    QLineEdit* RzEdit1; // the name text

    void RzGlyphStatus3Click(); // 查询
    void RzGlyphStatus1Click(); // 关闭

signals:
    void requestDone(int mode);

private:
    QPointer<TFrm_gw_emp_tpl> m_list;
};
