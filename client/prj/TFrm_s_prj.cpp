#include "TFrm_s_prj.h"

#include "Iprj.h"
#include "Public_s.h"
#include "TFrmprj.h"
#include "prj_state.h"
#include "request.h"
#include "text_limits.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TFrm_s_prj::TFrm_s_prj(TFrmprj* list) : RoundedDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("Frm_s_prj"));
    useDialogLook();
    setFixedSize(360, 140);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 22, 24, 14);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("项目名称："), this), 0, 0);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    rw::client::limitToName(RzEdit1);
    grid->addWidget(RzEdit1, 0, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);

    QHBoxLayout* buttons = buttonRow();
    connect(addButton(buttons, "RzGlyphStatus3", QStringLiteral("查询")), &QToolButton::clicked, this,
            &TFrm_s_prj::RzGlyphStatus3Click);
    connect(addButton(buttons, "RzGlyphStatus1", QStringLiteral("关闭")), &QToolButton::clicked, this,
            &TFrm_s_prj::RzGlyphStatus1Click);
    outer->addLayout(buttons);
    rw::client::roundCorners(this);
}

void TFrm_s_prj::RzGlyphStatus3Click()
{
    const QString name = Public_s::Trimmed(RzEdit1->text());
    const QString which = Public_s::Trimmed(Edit1->text());
    PrjState::prj_list.clear();
    PrjState::prj_obj_list.clear();
    PrjState::prj_judge_list.clear();
    rw::client::Request(this, Ts_prj_Thread::Query)
        .disabling(this)
        .run([name, which] {
            PrjState::prj_list = Iprj::Get_prj_Bydata(name, which);
            PrjState::prj_obj_list = Iprj::Get_prj_gw_Bydata(which);
            PrjState::prj_judge_list = Iprj::Get_prj_emp_Bydata(which);
        })
        .then([this](int done) {
            if (m_list)
                m_list->End_prj_asg();
            emit requestDone(done);
            accept();
        })
        .start();
}

void TFrm_s_prj::RzGlyphStatus1Click()
{
    reject();
}
