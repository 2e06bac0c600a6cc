#include "TFrm_s_prj.h"

#include "Iprj.h"
#include "Public_s.h"
#include "TFrmprj.h"
#include "prj_state.h"

#include <QLineEdit>

TFrm_s_prj::TFrm_s_prj(TFrmprj* list) : SearchDialog(list, QStringLiteral("Frm_s_prj"), 140), m_list(list)
{
    RzEdit1 = addNameField(QStringLiteral("项目名称："));
}

void TFrm_s_prj::RzGlyphStatus3Click()
{
    const QString name = Public_s::Trimmed(RzEdit1->text());
    const QString which = kind();
    PrjState::prj_list.clear();
    PrjState::prj_obj_list.clear();
    PrjState::prj_judge_list.clear();
    runQuery(
        Ts_prj_Thread::Query,
        [name, which] {
            PrjState::prj_list = Iprj::Get_prj_Bydata(name, which);
            PrjState::prj_obj_list = Iprj::Get_prj_gw_Bydata(which);
            PrjState::prj_judge_list = Iprj::Get_prj_emp_Bydata(which);
        },
        [this] {
            if (m_list)
                m_list->End_prj_asg();
        });
}
