/*
 * Search dialog of the indicator list. On its first show it fills the dimension box for the list's
 * kind. Choosing a dimension fills the element box. search() runs Ikpi::Get_kpi_Bydata on a worker
 * and hands the records to the list window's showIndicators.
 */
#include "TFrm_s_kpi.h"

#include "Ikpi.h"
#include "TFrm_kpi.h"
#include "combo_fill.h"
#include "kind.h"

#include <QComboBox>

#include <memory>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

TFrm_s_kpi::TFrm_s_kpi(TFrm_kpi* list) : SearchDialog(list, QStringLiteral("Frm_s_kpi"), 180), m_list(list)
{
    RzComboBox1 = addChoice(QStringLiteral("评估纬度："), "RzComboBox1");
    RzComboBox2 = addChoice(QStringLiteral("评估要素："), "RzComboBox2");
    // Only the user's choice refills the elements, not the library's filling.
    connect(RzComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { dimensionChosen(); });
}

void TFrm_s_kpi::showEvent(QShowEvent* event)
{
    SearchDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The kind goes into the statement as a bare number; only "1" or "2" do.
    const QString which = kindText(kindOf(kind()));
    rw::client::fillCombo(this, Ts_kpi_Thread::Dimensions, RzComboBox1,
                          QStringLiteral("select distinct a.wdname as sname,a.id from wd a Left Join gw_srl_Data b "
                                         "on a.id=b.msid where b.bs=") +
                              which,
                          [this](int done) { emit requestDone(done); });
}

void TFrm_s_kpi::dimensionChosen()
{
    const auto dimension = rw::client::chosenNumber(RzComboBox1);
    // With no number chosen (the "please choose" entry), the element box goes back to its empty
    // choice instead of querying.
    if (!dimension) {
        rw::client::resetToPleaseChoose(RzComboBox2);
        return;
    }
    rw::client::fillCombo(this, Ts_kpi_Thread::Elements, RzComboBox2,
                          QStringLiteral("select id,ysname as sname from ys where wdid=") +
                              QString::number(*dimension) + QStringLiteral(" "),
                          [this](int done) { emit requestDone(done); });
}

void TFrm_s_kpi::search()
{
    const QString dimension = rw::client::chosenId(RzComboBox1);
    const QString element = rw::client::chosenId(RzComboBox2);
    const QString which = kind();
    // Each search owns its result list: the worker fills it and the completion reads it, so a
    // later search cannot overwrite an earlier one's answer.
    auto records = std::make_shared<QStringList>();
    runQuery(
        Ts_kpi_Thread::Query,
        [dimension, element, which, records] { *records = Ikpi::Get_kpi_Bydata(dimension, element, which); },
        [this, records] {
            // m_list is a QPointer, so a list window closed while the query ran is simply skipped.
            if (m_list)
                m_list->showIndicators(*records);
        });
}
