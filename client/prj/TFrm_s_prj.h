// Narrows the project list to the projects whose name contains a text.
#pragma once

#include "widgets.h"

#include <QPointer>

class QLineEdit;
class TFrmprj;

// The search dialog's worker modes.
namespace Ts_prj_Thread {
enum Mode { Query = 0 };
}

class TFrm_s_prj : public rw::client::RoundedDialog {
    Q_OBJECT
public:
    explicit TFrm_s_prj(TFrmprj* list);

    QLineEdit* Edit1;   // kind, copied from the project list
    QLineEdit* RzEdit1; // the name text

    void RzGlyphStatus3Click(); // 查询
    void RzGlyphStatus1Click(); // 关闭

signals:
    void requestDone(int mode);

private:
    QPointer<TFrmprj> m_list;
};
