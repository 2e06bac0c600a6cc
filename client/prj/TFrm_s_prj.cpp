/*
 * Builds the project search dialog with one name field; a search loads the matching projects of
 * the dialog's kind on a worker and hands them to the list window.
 */
#include "TFrm_s_prj.h"

#include "Iprj.h"
#include "Public_s.h"
#include "TFrmprj.h"

#include <QLineEdit>

#include <memory>

TFrm_s_prj::TFrm_s_prj(TFrmprj* list) : SearchDialog(list, QStringLiteral("Frm_s_prj"), 140), m_list(list)
{
    RzEdit1 = addNameField(QStringLiteral("项目名称："));
}

void TFrm_s_prj::search()
{
    const QString name = Public_s::Trimmed(RzEdit1->text());
    const QString which = kind();
    // The search's own answer, every list the grid reads.
    auto lists = std::make_shared<ProjectLists>();
    runQuery(
        Ts_prj_Thread::Query, [name, which, lists] { *lists = ProjectLists::load(name, which); },
        [this, lists] {
            // m_list is a QPointer, so an answer arriving after the list window closed is dropped.
            if (m_list)
                m_list->showProjects(*lists);
        });
}
