// Narrows the project list to the projects whose name contains a text.
#pragma once

#include "search_dialog.h"

#include <QPointer>

class TFrmprj;

// The search dialog's worker modes.
namespace Ts_prj_Thread {
enum Mode { Query = 0 };
}

class TFrm_s_prj : public rw::client::SearchDialog {
    Q_OBJECT
public:
    explicit TFrm_s_prj(TFrmprj* list);

    QLineEdit* RzEdit1; // the name text

    void search() override; // 查询

private:
    QPointer<TFrmprj> m_list;
};
