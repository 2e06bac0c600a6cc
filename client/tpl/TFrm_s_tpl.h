// Narrows the template list to the templates whose name contains a text.
#pragma once

#include "search_dialog.h"

#include <QPointer>

class TFrm_gw_emp_tpl;

// The search dialog's worker modes.
namespace Ts_tpl_Thread {
enum Mode { Query = 0 };
}

class TFrm_s_tpl : public rw::client::SearchDialog {
    Q_OBJECT
public:
    explicit TFrm_s_tpl(TFrm_gw_emp_tpl* list);

    QLineEdit* RzEdit1; // the name text

    void search() override; // 查询

private:
    QPointer<TFrm_gw_emp_tpl> m_list;
};
