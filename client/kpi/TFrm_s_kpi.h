// Narrows the indicator list to a dimension and, optionally, an element.
#pragma once

#include "widgets.h"

#include <QPointer>

class QComboBox;
class QLineEdit;
class TFrm_kpi;

// The search dialog's worker modes.
namespace Ts_kpi_Thread {
enum Mode { Dimensions = 0, Query = 2, Elements = 3 };
}

class TFrm_s_kpi : public rw::client::RoundedDialog {
    Q_OBJECT
public:
    explicit TFrm_s_kpi(TFrm_kpi* list);

    QLineEdit* Edit1;       // kind, copied from the indicator window
    QComboBox* RzComboBox1; // dimensions
    QComboBox* RzComboBox2; // elements of the chosen dimension

    void RzComboBox1Change();
    void RzGlyphStatus3Click(); // 查询
    void RzGlyphStatus1Click(); // 关闭

signals:
    void requestDone(int mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString kind() const;

    QPointer<TFrm_kpi> m_list;
    bool m_shown = false;
};
