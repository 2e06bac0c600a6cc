#include "TFrmprj.h"

#include "Iprj.h"
#include "Public_s.h"
#include "TFrm_add_prj.h"
#include "TFrm_s_prj.h"
#include "grid.h"
#include "prj_state.h"

#include <QHash>
#include <QLineEdit>

namespace {

// The names of the records of each project (field 1), by project id.
QHash<QString, QStringList> namesByProject(const QStringList& list, int stride)
{
    QHash<QString, QStringList> names;
    for (int at = 0; at + stride <= list.size(); at += stride)
        names[Public_s::Trimmed(list[at])].append(list[at + 1]);
    return names;
}

} // namespace

TFrmprj::TFrmprj(QWidget* parent) : ListWindow(QStringLiteral("Frmprj"), parent)
{
    addCommands({
        {QStringLiteral("增加"), [this] { ToolButton1Click(); }},
        {QStringLiteral("修改"), [this] { ToolButton2Click(); }},
        {QStringLiteral("删除"), [this] { ToolButton3Click(); }},
        {QStringLiteral("刷新"), [this] { ToolButton4Click(); }},
        {QStringLiteral("查询"), [this] { ToolButton5Click(); }},
    });
    asg->setDefaultRowHeight(25);
    connect(asg, &QTableWidget::cellDoubleClicked, this, [this] { ToolButton2Click(); });
    for (QStringList* list :
         {&PrjState::prj_list, &PrjState::prj_obj_list, &PrjState::prj_judge_list, &PrjState::prj_scorer_list})
        list->clear();
    PrjState::prj_row_id.clear();
}

void TFrmprj::FormShow()
{
    asg->setColCount(5);
    const bool posts = kind() == QLatin1String("1");
    const QStringList headers = posts ? QStringList{"岗位评估项目", "被评估岗位", "评分人员"}
                                      : QStringList{"胜任力测评项目", "被测评人员", "测评人员"};
    for (int col = 0; col < headers.size(); ++col)
        asg->setCell(col, 0, QStringLiteral("\r") + headers[col]);
    asg->setRowCount(2);
    setColumnWidths();
    refresh();
}

void TFrmprj::setColumnWidths()
{
    const int widths[] = {width() / 4, 300, 300, 0, 0};
    for (int col = 0; col < 5 && col < asg->colCount(); ++col)
        asg->setColWidth(col, widths[col]);
}

void TFrmprj::refresh()
{
    PrjState::prj_row_id.clear();
    load();
}

void TFrmprj::prj_dy()
{
    load();
}

void TFrmprj::load()
{
    const QString which = kind();
    // A load that fails shows nothing, never the lists before it.
    for (QStringList* list :
         {&PrjState::prj_list, &PrjState::prj_obj_list, &PrjState::prj_judge_list, &PrjState::prj_scorer_list})
        list->clear();
    startLoad(
        [which] {
            PrjState::prj_list = Iprj::Get_prj_Bydata(QString(), which);
            PrjState::prj_obj_list = Iprj::Get_prj_gw_Bydata(which);
            PrjState::prj_judge_list = Iprj::Get_prj_emp_Bydata(which);
            PrjState::prj_scorer_list = Iprj::Get_bcf_emp_Bydata(which);
        },
        [this] { End_prj_asg(); });
}

void TFrmprj::End_prj_asg()
{
    const int records = fillGrid(PrjState::prj_list, 3, {1, -1, -1, 2, 0});
    const QHash<QString, QStringList> objects = namesByProject(PrjState::prj_obj_list, 3);
    const QHash<QString, QStringList> judges = namesByProject(PrjState::prj_scorer_list, 3);
    for (int row = 1; row <= records; ++row) {
        const QString id = idOfRow(kIdColumn, row);
        const QString objectText = objects.value(id).join(QLatin1Char(','));
        const QString judgeText = judges.value(id).join(QLatin1Char(','));
        asg->setCell(1, row, objectText);
        asg->setCell(2, row, judgeText);
        // The taller text sets the row, 22 pixels a line.
        const int lines = qMax(asg->wrappedLinesIn(300, objectText), asg->wrappedLinesIn(300, judgeText));
        asg->setRowHeightOf(row, lines > 1 ? 22 * lines : 25);
    }
    const int again = rowOfId(kIdColumn, PrjState::prj_row_id);
    if (again >= 1)
        asg->selectRow(again);
    finishFill(records);
}

void TFrmprj::ToolButton1Click()
{
    auto* editor = new TFrm_add_prj(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->prepareAdd(kind());
    editor->open();
}

void TFrmprj::ToolButton2Click()
{
    if (!oneRecordSelected())
        return;
    const int row = asg->currentRowNumber();
    auto* editor = new TFrm_add_prj(this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->prepareEdit(kind(), Public_s::Trimmed(asg->cell(0, row)), idOfRow(kTemplateColumn, row),
                        idOfRow(kIdColumn, row));
    editor->open();
}

void TFrmprj::ToolButton3Click()
{
    const QString which = kind();
    // The project library removes the project with its assignments and
    // scores in one go; a row leaves only when that happened.
    deleteSelectedRows(
        kIdColumn, QStringLiteral("删除项目，确定吗？"),
        [which](const QString& id) { return Iprj::I_del_prj(id, which) == 1; }, nullptr);
}

void TFrmprj::ToolButton4Click()
{
    refresh();
}

void TFrmprj::ToolButton5Click()
{
    auto* search = new TFrm_s_prj(this);
    search->setAttribute(Qt::WA_DeleteOnClose);
    search->Edit1->setText(kind());
    search->open();
}
