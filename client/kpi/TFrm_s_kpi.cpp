#include "TFrm_s_kpi.h"

#include "Ikpi.h"
#include "Public_s.h"
#include "TFrm_kpi.h"
#include "combo_fill.h"
#include "kpi_state.h"
#include "request.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TFrm_s_kpi::TFrm_s_kpi(TFrm_kpi* list) : RoundedDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("Frm_s_kpi"));
    useDialogLook();
    setFixedSize(360, 180);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 22, 24, 14);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    grid->addWidget(new QLabel(QStringLiteral("评估纬度："), this), 0, 0);
    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    grid->addWidget(RzComboBox1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("评估要素："), this), 1, 0);
    RzComboBox2 = new QComboBox(this);
    RzComboBox2->setObjectName(QStringLiteral("RzComboBox2"));
    grid->addWidget(RzComboBox2, 1, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);
    for (QComboBox* combo : {RzComboBox1, RzComboBox2})
        rw::client::resetToPleaseChoose(combo);

    QHBoxLayout* buttons = buttonRow();
    connect(addButton(buttons, "RzGlyphStatus3", QStringLiteral("查询")), &QToolButton::clicked, this,
            &TFrm_s_kpi::RzGlyphStatus3Click);
    connect(addButton(buttons, "RzGlyphStatus1", QStringLiteral("关闭")), &QToolButton::clicked, this,
            &TFrm_s_kpi::RzGlyphStatus1Click);
    outer->addLayout(buttons);
    // Only the user's choice refills the elements, not the library's filling.
    connect(RzComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { RzComboBox1Change(); });
    rw::client::roundCorners(this);
}

QString TFrm_s_kpi::kind() const
{
    return Public_s::Trimmed(Edit1->text());
}

void TFrm_s_kpi::showEvent(QShowEvent* event)
{
    RoundedDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The kind goes into the statement as a bare number; only "1" or "2" do.
    const QString which = kind() == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1");
    rw::client::fillCombo(this, Ts_kpi_Thread::Dimensions, RzComboBox1,
                          QStringLiteral("select distinct a.wdname as sname,a.id from wd a Left Join gw_srl_Data b "
                                         "on a.id=b.msid where b.bs=") +
                              which,
                          [this](int done) { emit requestDone(done); });
}

void TFrm_s_kpi::RzComboBox1Change()
{
    const auto dimension = rw::client::chosenNumber(RzComboBox1);
    if (!dimension) {
        rw::client::resetToPleaseChoose(RzComboBox2);
        return;
    }
    rw::client::fillCombo(this, Ts_kpi_Thread::Elements, RzComboBox2,
                          QStringLiteral("select id,ysname as sname from ys where wdid=") +
                              QString::number(*dimension) + QStringLiteral(" "),
                          [this](int done) { emit requestDone(done); });
}

void TFrm_s_kpi::RzGlyphStatus3Click()
{
    const QString dimension = rw::client::chosenId(RzComboBox1);
    const QString element = rw::client::chosenId(RzComboBox2);
    const QString which = kind();
    KpiState::kpi_list.clear();
    rw::client::Request(this, Ts_kpi_Thread::Query)
        .disabling(this)
        .run([dimension, element, which] { KpiState::kpi_list = Ikpi::Get_kpi_Bydata(dimension, element, which); })
        .then([this](int done) {
            if (m_list)
                m_list->End_kpi_asg();
            emit requestDone(done);
            accept();
        })
        .start();
}

void TFrm_s_kpi::RzGlyphStatus1Click()
{
    reject();
}
