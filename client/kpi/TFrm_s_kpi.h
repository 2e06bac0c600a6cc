// Narrows the indicator list to a dimension and, optionally, an element.
#pragma once

#include "search_dialog.h"

#include <QPointer>

class TFrm_kpi;

// The search dialog's worker modes.
namespace Ts_kpi_Thread {
enum Mode { Dimensions = 0, Query = 2, Elements = 3 };
}

class TFrm_s_kpi : public rw::client::SearchDialog {
    Q_OBJECT
public:
    explicit TFrm_s_kpi(TFrm_kpi* list);

    QComboBox* RzComboBox1; // dimensions
    QComboBox* RzComboBox2; // elements of the chosen dimension

    void dimensionChosen();

    // The same, under the form's own names.
    void RzComboBox1Change() { dimensionChosen(); }
    void search() override; // 查询

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<TFrm_kpi> m_list;
    bool m_shown = false;
};
