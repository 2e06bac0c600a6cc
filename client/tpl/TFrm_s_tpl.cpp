/*
 * Loads, in the background, the templates of the kind whose name contains the trimmed text, and
 * hands both lists to the list window that opened the dialog.
 */
#include "TFrm_s_tpl.h"

#include "Itpl.h"
#include "Public_s.h"
#include "TFrm_gw_emp_tpl.h"
#include "template_rows.h"

#include <QLineEdit>

#include <memory>

TFrm_s_tpl::TFrm_s_tpl(TFrm_gw_emp_tpl* list)
    : SearchDialog(list, QStringLiteral("Frm_s_tpl"), 140), m_list(list)
{
    RzEdit1 = addNameField(QStringLiteral("模板名称："));
}

void TFrm_s_tpl::search()
{
    const QString name = Public_s::Trimmed(RzEdit1->text());
    const QString which = kind();
    // The search's own answer, both lists the grid reads.
    auto lists = std::make_shared<TemplateLists>();
    runQuery(
        Ts_tpl_Thread::Query, [name, which, lists] { *lists = TemplateLists::load(name, which); },
        [this, lists] {
            // m_list is a QPointer, so a list window closed before the answer arrives is skipped.
            if (m_list)
                m_list->showTemplates(*lists);
        });
}
