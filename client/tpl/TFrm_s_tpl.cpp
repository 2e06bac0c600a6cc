#include "TFrm_s_tpl.h"

#include "Itpl.h"
#include "Public_s.h"
#include "TFrm_gw_emp_tpl.h"
#include "tpl_state.h"

#include <QLineEdit>

TFrm_s_tpl::TFrm_s_tpl(TFrm_gw_emp_tpl* list)
    : SearchDialog(list, QStringLiteral("Frm_s_tpl"), 140), m_list(list)
{
    RzEdit1 = addNameField(QStringLiteral("模板名称："));
}

void TFrm_s_tpl::RzGlyphStatus3Click()
{
    const QString name = Public_s::Trimmed(RzEdit1->text());
    const QString which = kind();
    TplState::tpl_list.clear();
    runQuery(
        Ts_tpl_Thread::Query, [name, which] { TplState::tpl_list = Itpl::Get_tpl_Bydata(name, which); },
        [this] {
            if (m_list)
                m_list->End_tpl_asg();
        });
}
