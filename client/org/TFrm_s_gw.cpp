/*
 * A search dialog that narrows the post or staff list: it fills a department combo and a second
 * combo, then runs a query in the background and hands the records to the list window. FormShow
 * runs once, on the first show. In posts mode the second combo holds categories, filled only after
 * the department fill completes. In persons mode it holds the chosen department's posts, refilled
 * by departmentChosen. Each fill and the query report their worker mode through requestDone.
 */
#include "TFrm_s_gw.h"

#include "Iemp1.h"
#include "TFrm_gw_emp.h"
#include "combo_fill.h"
#include "kind.h"

#include <QComboBox>
#include <QLabel>

#include <memory>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

TFrm_s_gw::TFrm_s_gw(TFrm_gw_emp* list) : SearchDialog(list, QStringLiteral("Frm_s_gw"), 180), m_list(list)
{
    RzComboBox1 = addChoice(QStringLiteral("部    门："), "RzComboBox1");
    RzComboBox2 = addChoice(QStringLiteral("岗    位："), "RzComboBox2", &Label2);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Only the user's choice refills the posts, not the library's filling.
    connect(RzComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { departmentChosen(); });
}

void TFrm_s_gw::showEvent(QShowEvent* event)
{
    SearchDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_s_gw::fill(int requestMode, QComboBox* combo, const QString& sql, std::function<void()> next)
{
    // The callback emits requestDone before starting next, so a chained fill begins only once this
    // combo's fill has finished.
    rw::client::fillCombo(this, requestMode, combo, sql, [this, next](int done) {
        emit requestDone(done);
        if (next)
            next();
    });
}

void TFrm_s_gw::FormShow()
{
    // In persons mode the second combo keeps its label and stays unfilled here; departmentChosen
    // fills it once a department is picked.
    const bool posts = kindOf(kind()) == Kind::Posts;
    if (posts)
        Label2->setText(QStringLiteral("类    别："));
    fill(Ts_gw_Thread::Departments, RzComboBox1, QStringLiteral("select id,bmname as sname from bumen order by px"),
         [this, posts] {
             if (posts)
                 fill(Ts_gw_Thread::Categories, RzComboBox2,
                      QStringLiteral("select id,lbname as sname from Leibie order by px"), nullptr);
         });
}

void TFrm_s_gw::departmentChosen()
{
    // Only persons mode ties the second combo to the department; in posts mode its categories do
    // not depend on it.
    if (kindOf(kind()) != Kind::Persons)
        return;
    const auto department = rw::client::chosenNumber(RzComboBox1);
    // With no department chosen, the posts combo goes back to its please-choose state instead of
    // being queried.
    if (!department) {
        rw::client::resetToPleaseChoose(RzComboBox2);
        return;
    }
    fill(Ts_gw_Thread::Posts, RzComboBox2,
         QStringLiteral("select id,gwname as sname from gangwei where bmid=") + QString::number(*department) +
             QStringLiteral(" order by px"),
         nullptr);
}

void TFrm_s_gw::search()
{
    const QString department = rw::client::chosenId(RzComboBox1);
    const QString second = rw::client::chosenId(RzComboBox2);
    const QString which = kind();
    // Shared so the worker writes the list and the completion handler reads the same list
    // afterwards.
    auto records = std::make_shared<QStringList>();
    runQuery(
        Ts_gw_Thread::Query,
        [department, second, which, records] { *records = Iemp1::GetregBydata(department, second, which); },
        [this, records] {
            // m_list is a QPointer: if the list window has closed meanwhile, the records are
            // dropped.
            if (m_list)
                m_list->showRecords(*records);
        });
}
