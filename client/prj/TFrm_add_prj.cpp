/*
 * The project editor: a name, the evaluated objects (posts or persons, by the kind in Edit1), each
 * selection's judges with weights, and a template with an optional preview. prepareAdd or
 * prepareEdit fill the hidden fields before the first show, which builds the preview columns and
 * calls load. A background read feeds loaded, which rebuilds assign_list and the grids.
 * assign_list holds one entry per object, "objectId=name|id|weight,…" or "objectId=0" when it has
 * no judges. The picker writes into it through this editor as its target, and the weight delegate
 * and the delete actions also edit it. saveProject checks, asks, and saves through save, which can
 * first ask about scores a save would drop, and saved reports the answer.
 */
#include "TFrm_add_prj.h"

#include "Iprj.h"
#include "Itpl.h"
#include "Public_s.h"
#include "TFrmprj.h"
#include "assign_list.h"
#include "grid.h"
#include "messages.h"
#include "request.h"
#include "text_limits.h"
#include "widgets.h"
#include "stats/figures.h"
#include "kind.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

using rw::client::Messages;

namespace {

const QString kSystem = QStringLiteral("系统提示");
constexpr int kPaneWidth = 145;

// Weights are typed as whole numbers from 0 to 100 and nothing else; an
// emptied cell counts as 0.
class WeightDelegate : public QStyledItemDelegate {
public:
    WeightDelegate(rw::client::Grid* grid, std::function<void(int, const QString&)> edited)
        : QStyledItemDelegate(grid), m_grid(grid), m_edited(std::move(edited))
    {
    }
    // Only column 1, the weight, gets an editor; the name and hidden id columns stay read-only.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != 1)
            return nullptr;
        auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (editor) {
            editor->setValidator(new QIntValidator(0, rw::stats::kObjectWeight, editor));
            editor->setMaxLength(3);
        }
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Model rows leave out the grid's fixed header rows, so fixedRows is added to reach the
        // grid's own row number.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(m_grid->cell(index.column(), index.row() + m_grid->fixedRows()));
    }
    // The editor window is going: a cell still being edited has nowhere to go.
    void forget() { m_edited = nullptr; }

    // An emptied cell becomes "0" and any other text that is not a weight is ignored, leaving the
    // cell as it was.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || !m_edited)
            return;
        QString weight = Public_s::Trimmed(line->text());
        if (weight.isEmpty())
            weight = QStringLiteral("0");
        if (!AssignList::isWeight(weight))
            return;
        const int row = index.row() + m_grid->fixedRows();
        // The empty row of objects whose judges differ holds no judge.
        if (Public_s::Trimmed(m_grid->cell(2, row)).isEmpty())
            return;
        // Stored as the parsed number, so a typed "050" becomes "50" both in the cell and in
        // assign_list.
        m_grid->setCell(1, row, QString::number(weight.toInt()));
        m_edited(row, QString::number(weight.toInt()));
    }

private:
    rw::client::Grid* m_grid;
    std::function<void(int, const QString&)> m_edited;
};

// Column widths are user-resizable; the header style matches the pane headers' colour.
rw::client::Grid* makeGrid(QWidget* parent, const char* name)
{
    auto* grid = new rw::client::Grid(1, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->setStyleSheet(QStringLiteral(
        "QTableWidget { gridline-color: silver; selection-background-color: #F0F0F0; selection-color: black; }"
        "QHeaderView::section { background: #026A95; color: white; font-weight: bold; border: 0px;"
        " border-right: 1px solid silver; }"));
    return grid;
}

// A pane header: its caption (which also adds) and an add and a delete icon.
QWidget* paneHeader(QWidget* parent, QLabel** captionOut, const QString& caption, const char* addName,
                    const char* deleteName, std::function<void()> add, std::function<void()> remove)
{
    auto* header = new QWidget(parent);
    header->setAutoFillBackground(true);
    QPalette colours = header->palette();
    colours.setColor(QPalette::Window, QColor(0x02, 0x6A, 0x95));
    colours.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(colours);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(4, 2, 4, 2);
    auto* addIcon = new rw::client::ClickLabel(header);
    addIcon->setObjectName(QString::fromLatin1(addName));
    addIcon->setText(QStringLiteral("＋"));
    auto* captionLabel = new rw::client::ClickLabel(header);
    captionLabel->setText(caption);
    auto* deleteIcon = new rw::client::ClickLabel(header);
    deleteIcon->setObjectName(QString::fromLatin1(deleteName));
    deleteIcon->setText(QStringLiteral("✕"));
    line->addWidget(addIcon);
    line->addWidget(captionLabel, 1);
    line->addWidget(deleteIcon);
    // The header is the connections' context, so they end when the header is destroyed.
    QObject::connect(addIcon, &rw::client::ClickLabel::clicked, header, add);
    QObject::connect(captionLabel, &rw::client::ClickLabel::clicked, header, add);
    QObject::connect(deleteIcon, &rw::client::ClickLabel::clicked, header, remove);
    if (captionOut)
        *captionOut = captionLabel;
    return header;
}

} // namespace

// The hidden fields carry the editor's state: txta add or edit, Edit1 the kind, txtid the project
// id, txttplid the stored template id.
TFrm_add_prj::TFrm_add_prj(TFrmprj* list) : RoundedDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("Frm_add_prj"));
    useDialogLook();
    resize(980, 560);

    txta = rw::client::hiddenField(this, "txta");
    Edit1 = rw::client::hiddenField(this, "Edit1");
    txtid = rw::client::hiddenField(this, "txtid");
    txttplid = rw::client::hiddenField(this, "txttplid");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 12);
    RzGroupBox1 = addEditorGroup(outer, QStringLiteral("添加"), 1);
    auto* inner = new QVBoxLayout(RzGroupBox1);
    RzEdit1 = addNameRow(RzGroupBox1, inner, QStringLiteral("项目名称："));

    auto* panes = new QHBoxLayout;
    // Evaluated objects.
    m_objectPane = new QWidget(RzGroupBox1);
    m_objectPane->setFixedWidth(kPaneWidth);
    auto* objectLayout = new QVBoxLayout(m_objectPane);
    objectLayout->setContentsMargins(0, 0, 0, 0);
    objectLayout->addWidget(paneHeader(m_objectPane, &Label1, QStringLiteral("选择被评岗位"), "Image1", "Image2",
                                       [this] { addObjects(); }, [this] { deleteObjects(); }));
    rb1 = new QListWidget(m_objectPane);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The judges shown follow the selection, by mouse or by keyboard.
    connect(rb1, &QListWidget::itemSelectionChanged, this, [this] { showJudgesOfSelection(); });
    objectLayout->addWidget(rb1, 1);
    panes->addWidget(m_objectPane);

    // Judges of the selected objects.
    m_judgePane = new QWidget(RzGroupBox1);
    m_judgePane->setFixedWidth(kPaneWidth);
    auto* judgeLayout = new QVBoxLayout(m_judgePane);
    judgeLayout->setContentsMargins(0, 0, 0, 0);
    judgeLayout->addWidget(paneHeader(m_judgePane, nullptr, QStringLiteral("选择评委"), "Image3", "Image4",
                                      [this] { addJudges(); }, [this] { deleteJudges(); }));
    // asg2: row 0 holds the headers and row 1 the first judge. Column 2 holds the judge id at
    // width 0.
    asg2 = makeGrid(m_judgePane, "asg2");
    asg2->setColCount(3);
    asg2->setCell(0, 0, QStringLiteral("员工姓名"));
    asg2->setCell(1, 0, QStringLiteral("权重"));
    asg2->setColWidth(0, 90);
    asg2->setColWidth(1, 40);
    asg2->setColWidth(2, 0);
    asg2->setRowCount(2);
    asg2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    asg2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // Committed weights go to weightEdited, which applies them to assign_list.
    m_weights = new WeightDelegate(asg2, [this](int row, const QString& weight) { weightEdited(row, weight); });
    asg2->setItemDelegate(m_weights);
    judgeLayout->addWidget(asg2, 1);
    panes->addWidget(m_judgePane);

    // Templates, and their preview.
    auto* templatePane = new QWidget(RzGroupBox1);
    auto* templateLayout = new QVBoxLayout(templatePane);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    auto* templateHeader = new QHBoxLayout;
    templateHeader->addWidget(new QLabel(QStringLiteral("选择模板"), templatePane), 1);
    RzCheckBox1 = new QCheckBox(QStringLiteral("预览"), templatePane);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    connect(RzCheckBox1, &QCheckBox::clicked, this, [this] { togglePreview(); });
    templateHeader->addWidget(RzCheckBox1);
    templateLayout->addLayout(templateHeader);
    auto* templateRow = new QHBoxLayout;
    // asg3: column 1, at width 0, holds the template id that save sends.
    asg3 = makeGrid(templatePane, "asg3");
    asg3->setColCount(2);
    asg3->setCell(0, 0, QStringLiteral("模板名称"));
    asg3->setColWidth(0, 300);
    asg3->setColWidth(1, 0);
    asg3->setRowCount(2);
    // A click refreshes the preview, which templateChosen only does while preview is on.
    connect(asg3, &QTableWidget::cellClicked, this, [this] { templateChosen(); });
    templateRow->addWidget(asg3, 1);
    RzGroupBox2 = new QGroupBox(QStringLiteral("快速预览"), templatePane);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    auto* previewLayout = new QVBoxLayout(RzGroupBox2);
    asg4 = makeGrid(RzGroupBox2, "asg4");
    asg4->setDefaultRowHeight(25);
    previewLayout->addWidget(asg4);
    RzGroupBox2->hide();
    templateRow->addWidget(RzGroupBox2, 3);
    templateLayout->addLayout(templateRow, 1);
    panes->addWidget(templatePane, 1);
    inner->addLayout(panes, 1);

    addConfirmAndClose(outer, QStringLiteral("保存"), [this] { saveProject(); }, [this] { closeEditor(); });
    rw::client::roundCorners(this);
}

TFrm_add_prj::~TFrm_add_prj()
{
    // After forget, any edit committed while the dialog is torn down returns before it reaches
    // weightEdited.
    static_cast<WeightDelegate*>(m_weights)->forget();
}

QString TFrm_add_prj::kind() const
{
    return Public_s::Trimmed(Edit1->text());
}

QString TFrm_add_prj::objectWord() const
{
    return kindOf(kind()) == Kind::Posts ? QStringLiteral("岗位") : QStringLiteral("人员");
}

void TFrm_add_prj::prepareAdd(const QString& kind)
{
    Edit1->setText(kind);
    txta->setText(QStringLiteral("add"));
}

// The name and template set here are overwritten in loaded by what is stored when the load runs.
void TFrm_add_prj::prepareEdit(const Project& project)
{
    Edit1->setText(project.kind);
    txta->setText(QStringLiteral("edit"));
    RzEdit1->setText(project.name);
    txttplid->setText(project.templateId);
    txtid->setText(project.id);
    RzGroupBox1->setTitle(QStringLiteral("修改"));
}

// Runs only on the first show. Persons mode adds the 要素概述 column, giving seven preview columns
// against posts' six.
void TFrm_add_prj::showEvent(QShowEvent* event)
{
    RoundedDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (kindOf(kind()) != Kind::Posts)
        Label1->setText(QStringLiteral("选择被评人员"));
    const bool posts = kindOf(kind()) == Kind::Posts;
    const QStringList previewHeaders = posts ? QStringList{"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"}
                                             : QStringList{"评估纬度", "评估要素", "要素概述", "权重", "级别",
                                                           "分级定义说明", "点值"};
    const QList<int> widths = posts ? QList<int>{100, 100, 40, 40, 140, 40} : QList<int>{100, 100, 100, 40, 40, 100, 40};
    asg4->setColCount(static_cast<int>(previewHeaders.size()));
    for (int col = 0; col < previewHeaders.size(); ++col) {
        asg4->setCell(col, 0, previewHeaders[col]);
        asg4->setColWidth(col, widths[col]);
    }
    asg4->setRowCount(2);

    load();
}

void TFrm_add_prj::load()
{
    const QString which = kind();
    const QString id = Public_s::Trimmed(txtid->text());
    auto found = std::make_shared<LoadedProject>();
    // The worker fills a shared LoadedProject; the completion handler passes it to loaded on
    // return.
    rw::client::Request(this, Tadd_prj_Thread::Load)
        .disabling(this)
        .run([which, id, found] {
            // Templates are always read. The project's revision and data are read only when
            // editing an existing project.
            found->templates = Itpl::Get_tpl_Bydata(QString(), which);
            if (id.isEmpty())
                return;
            // The revision first: what is read after it is at least as new,
            // so a save on it can never write back anything older.
            found->revision = Iprj::Get_prj_rev(id, which);
            found->projects = Iprj::Get_prj_Bydata(QString(), which);
            found->objects = Iprj::Get_prj_gw_Bydata(which);
            found->judges = Iprj::Get_prj_emp_Bydata(which);
        })
        .then([this, found](int done) {
            loaded(*found);
            emit requestDone(done);
        })
        .start();
}

void TFrm_add_prj::loaded(const LoadedProject& found)
{
    const QString project = Public_s::Trimmed(txtid->text());
    // A revision of -1 means the project is gone: the list is refreshed and the editor closes. Any
    // other negative value reports a load failure and closes too.
    if (!project.isEmpty() && found.revision < 0) {
        const bool gone = found.revision == -1;
        Messages::info(gone ? QStringLiteral("该项目已不存在，可能已被其他人删除！") : QStringLiteral("项目加载失败！"),
                       kSystem);
        if (gone && m_list)
            m_list->refresh();
        reject();
        return;
    }
    // A new project reads no revision, and any negative value is clamped, so it saves against
    // revision 0.
    m_revision = std::max(found.revision, 0);
    // The name and template as stored now.
    for (int at = 0; at + 3 <= found.projects.size(); at += 3) {
        if (Public_s::Trimmed(found.projects[at]) == project) {
            RzEdit1->setText(found.projects[at + 1]);
            txttplid->setText(Public_s::Trimmed(found.projects[at + 2]));
        }
    }
    // The project's assignments, rebuilt from its objects and judges.
    assign_list.clear();
    QList<std::pair<QString, QString>> objects;
    if (!project.isEmpty()) {
        const QStringList& objectList = found.objects;
        const QStringList& judgeList = found.judges;
        // Objects come as triples of project id, name and object id, and judges as five fields:
        // project, name, judge id, weight, object id. Example: object 7 with judges A (id 3,
        // weight 60) and B (id 4, weight 40) becomes "7=A|3|60,B|4|40".
        for (int o = 0; o + 3 <= objectList.size(); o += 3) {
            if (Public_s::Trimmed(objectList[o]) != project)
                continue;
            const QString object = Public_s::Trimmed(objectList[o + 2]);
            QStringList judges;
            for (int j = 0; j + 5 <= judgeList.size(); j += 5)
                if (Public_s::Trimmed(judgeList[j]) == project && Public_s::Trimmed(judgeList[j + 4]) == object)
                    judges.append(judgeList[j + 1] + QLatin1Char('|') + judgeList[j + 2] + QLatin1Char('|') +
                                  judgeList[j + 3]);
            assign_list.append(object + QLatin1Char('=') + (judges.isEmpty() ? QStringLiteral("0") : judges.join(',')));
            objects.append({objectList[o + 1], object});
        }
    }

    const QStringList& templates = found.templates;
    Public_s::Clear_asg(asg3, 2);
    // Templates come as name and id pairs. An empty first field means none exist, leaving the grid
    // cleared.
    if (!templates.isEmpty() && !Public_s::Trimmed(templates.first()).isEmpty()) {
        for (int at = 0; at + 2 <= templates.size(); at += 2) {
            const int row = Public_s::Trimmed(asg3->cell(0, 1)).isEmpty() ? 1 : asg3->addRow();
            asg3->setCell(0, row, templates[at]);
            asg3->setCell(1, row, templates[at + 1]);
            if (Public_s::Trimmed(templates[at + 1]) == Public_s::Trimmed(txttplid->text()))
                asg3->selectRow(row);
        }
        // A new project starts on the first template, as a grid's current
        // row would.
        if (asg3->currentRowNumber() < 1)
            asg3->selectRow(1);
    }

    {
        // Blocked so the refill does not redraw the judges for each item; the judges are shown
        // once below.
        const QSignalBlocker quiet(rb1);
        rb1->clear();
        for (const auto& [name, id] : objects) {
            auto* item = new QListWidgetItem(name, rb1);
            item->setData(Qt::UserRole, id);
            item->setSizeHint(QSize(0, 22));
        }
        if (rb1->count() > 0)
            rb1->setCurrentRow(0);
    }
    // showJudgesOfSelection returns early on an empty list, so the judges grid is cleared here
    // instead.
    if (rb1->count() == 0)
        Public_s::Clear_asg(asg2, 2);
    showJudgesOfSelection();
}

QStringList TFrm_add_prj::selectedObjects() const
{
    QStringList ids;
    for (int i = 0; i < rb1->count(); ++i)
        if (rb1->item(i)->isSelected())
            ids.append(Public_s::Trimmed(rb1->item(i)->data(Qt::UserRole).toString()));
    return ids;
}

// Lists the judges common to all selected objects. When they differ, commonJudges can leave only
// the blank row 1.
void TFrm_add_prj::showJudgesOfSelection()
{
    if (rb1->count() == 0)
        return;
    Public_s::Clear_asg(asg2, 2);
    const QList<AssignList::Judge> judges = AssignList::commonJudges(assign_list, selectedObjects());
    for (const AssignList::Judge& judge : judges) {
        const int row = Public_s::Trimmed(asg2->cell(0, 1)).isEmpty() ? 1 : asg2->addRow();
        asg2->setCell(0, row, judge.name);
        asg2->setCell(1, row, judge.weight);
        asg2->setCell(2, row, judge.id);
    }
}

void TFrm_add_prj::weightEdited(int row, const QString& weight)
{
    const QString judgeId = Public_s::Trimmed(asg2->cell(2, row));
    // The empty placeholder row stands for no judge at all.
    if (rb1->count() == 0 || judgeId.isEmpty())
        return;
    const QStringList objects = selectedObjects();
    if (objects.isEmpty())
        return;
    // The weight goes to this judge in every selected object, so one edit with two objects
    // selected changes both.
    AssignList::setWeight(assign_list, objects, {asg2->cell(0, row), judgeId, weight});
}

// The picker deletes itself on close. The editor passes itself as the picker's target, so the
// picker's choices come back through it.
void TFrm_add_prj::openPicker(const QString& mode, bool selectAll)
{
    auto* picker = new TFrm_gw_emp_tree(this, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->Edit1->setText(mode);
    picker->RzGlyphStatus2->setVisible(selectAll);
    picker->open();
}

void TFrm_add_prj::addObjects()
{
    // Mode "1" picks posts and "3" picks persons; both may use select-all.
    openPicker(kindOf(kind()) == Kind::Posts ? QStringLiteral("1") : QStringLiteral("3"), true);
}

void TFrm_add_prj::addJudges()
{
    // Judges are attached to the selected objects, so without a selection there is nothing to add
    // them to.
    if (rb1->count() == 0 || selectedObjects().isEmpty())
        return;
    openPicker(QStringLiteral("2"), false);
}

void TFrm_add_prj::deleteObjects()
{
    // Walks back to front so the indices left to visit stay valid as items are taken out. Each
    // removed object's assignments go with it.
    for (int i = rb1->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = rb1->item(i);
        if (!item->isSelected())
            continue;
        const QString id = Public_s::Trimmed(item->data(Qt::UserRole).toString());
        assign_list.removeIf([&id](const QString& entry) { return AssignList::objectOf(entry) == id; });
        const QSignalBlocker quiet(rb1);
        delete rb1->takeItem(i);
    }
    if (rb1->count() == 0) {
        Public_s::Clear_asg(asg2, 2);
    } else {
        // Afterwards only the first object is selected, and its judges are shown.
        rb1->clearSelection();
        rb1->setCurrentRow(0);
        showJudgesOfSelection();
    }
}

void TFrm_add_prj::deleteJudges()
{
    const QStringList objects = selectedObjects();
    if (rb1->count() == 0 || objects.isEmpty() || Public_s::Trimmed(asg2->cell(0, 1)).isEmpty())
        return;
    // Row 0 is the header. Rows are sorted highest first so removing one does not shift those
    // still to remove.
    QList<int> rows = asg2->selectedRowNumbers();
    rows.removeIf([](int row) { return row < 1; });
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // All judge ids are read from the grid before any row is removed.
    for (const QString& object : objects)
        for (int row : rows)
            AssignList::removeJudge(assign_list, object, asg2->cell(2, row));
    for (int row : rows) {
        // The last judge row is blanked, not removed, so the grid keeps its header and one row.
        // Example: rows {3,1} of four rows remove 3, then 1 (three rows remain). A single row 1 of
        // two rows is cleared.
        if (row == 1 && asg2->rowCount() == 2)
            asg2->clearRow(1);
        else
            asg2->removeRowAt(row);
    }
}

// With preview on, both panes shrink to 25 px and hide their contents, and the template column
// narrows to 120. Turning it on shows the current template's preview.
void TFrm_add_prj::togglePreview()
{
    const bool on = RzCheckBox1->isChecked();
    for (QWidget* pane : {m_objectPane, m_judgePane}) {
        pane->setFixedWidth(on ? 25 : kPaneWidth);
        for (QWidget* child : pane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->setVisible(!on);
    }
    asg3->setColWidth(0, on ? 120 : 300);
    RzGroupBox2->setVisible(on);
    if (on)
        templateChosen();
}

void TFrm_add_prj::templateChosen()
{
    if (!RzCheckBox1->isChecked())
        return;
    // Nothing loads without a current data row or a template id in it.
    const int row = asg3->currentRowNumber();
    const QString id = row >= 1 ? Public_s::Trimmed(asg3->cell(1, row)) : QString();
    if (id.isEmpty())
        return;
    const QString which = kind();
    auto records = std::make_shared<QStringList>();
    rw::client::Request(this, Tadd_prj_Thread::Preview)
        .disabling(this)
        .run([which, id, records] { *records = Itpl::Get_tpl_Bydata2(which, id); })
        .then([this, records](int done) {
            fillPreview(*records);
            emit requestDone(done);
        })
        .start();
}

// Each template record has ten fields. fields picks the columns per kind: persons put the summary
// (field 9) third. For posts, column 2 shows field 5, the weight.
void TFrm_add_prj::fillPreview(const QStringList& records)
{
    Public_s::Clear_asg(asg4, 2);
    if (records.isEmpty() || Public_s::Trimmed(records.first()).isEmpty())
        return;
    const bool posts = kindOf(kind()) == Kind::Posts;
    // Record: name, dimension, id, element, element id, weight, level,
    // definition, points, summary.
    const QList<int> fields = posts ? QList<int>{1, 3, 5, 6, 7, 8} : QList<int>{1, 3, 9, 5, 6, 7, 8};
    for (int at = 0; at + 10 <= records.size(); at += 10) {
        const int row = Public_s::Trimmed(asg4->cell(0, 1)).isEmpty() ? 1 : asg4->addRow();
        for (int col = 0; col < fields.size(); ++col)
            asg4->setCell(col, row, records[at + fields[col]]);
    }
}

// Selects just this object so the judges pane shows the one a check complained about.
void TFrm_add_prj::selectOnly(const QString& object)
{
    for (int i = 0; i < rb1->count(); ++i) {
        if (Public_s::Trimmed(rb1->item(i)->data(Qt::UserRole).toString()) == object) {
            rb1->clearSelection();
            rb1->setCurrentRow(i);
            rb1->item(i)->setSelected(true);
            break;
        }
    }
    showJudgesOfSelection();
}

// Checks run in this order and stop at the first failure, moving focus to the field at fault:
// name, allowed name, at least one object, a chosen template, judges for every object, then
// weights.
bool TFrm_add_prj::checkBeforeSave()
{
    auto refuse = [](const QString& text) { Messages::info(text, kSystem); };
    if (Public_s::Trimmed(RzEdit1->text()).isEmpty()) {
        refuse(QStringLiteral("项目名称不能为空！"));
        RzEdit1->setFocus();
        return false;
    }
    if (!rw::client::isFitName(RzEdit1->text())) {
        refuse(rw::client::kUnfitName);
        RzEdit1->setFocus();
        return false;
    }
    if (rb1->count() == 0) {
        refuse(QStringLiteral("请选择被评") + objectWord() + QStringLiteral("！"));
        rb1->setFocus();
        return false;
    }
    const int templateRow = asg3->currentRowNumber();
    if (Public_s::Trimmed(asg3->cell(0, 1)).isEmpty() || templateRow < 1 ||
        Public_s::Trimmed(asg3->cell(1, templateRow)).isEmpty()) {
        refuse(QStringLiteral("请选择模板！"));
        asg3->setFocus();
        return false;
    }
    auto nameOf = [this](const QString& object) {
        for (int i = 0; i < rb1->count(); ++i)
            if (Public_s::Trimmed(rb1->item(i)->data(Qt::UserRole).toString()) == object)
                return rb1->item(i)->text();
        return QString();
    };
    const QString missing = AssignList::firstWithoutJudges(assign_list);
    if (!missing.isEmpty()) {
        refuse(QStringLiteral("被评") + objectWord() + QStringLiteral("[") + nameOf(missing) +
               QStringLiteral("]下未选择评委！"));
        selectOnly(missing);
        return false;
    }
    // The weight check: each judge's weight by the one rule, and an
    // object's weights together 100 (stats/figures.h).
    const QString wrong = AssignList::firstWithWrongWeights(assign_list);
    if (!wrong.isEmpty()) {
        refuse(QStringLiteral("被评") + objectWord() + QStringLiteral("[") + nameOf(wrong) +
               QStringLiteral("]下权重不是100！"));
        selectOnly(wrong);
        return false;
    }
    return true;
}

void TFrm_add_prj::saveProject()
{
    if (!checkBeforeSave())
        return;
    if (!Public_s::Msg_yes(QStringLiteral("确定要保存吗？"), kSystem))
        return;
    // The first save offers no agreed drops, so an existing project is asked about lost scores
    // first.
    save({});
}

// Values are copied before the worker starts, so later edits in the dialog do not reach this save.
void TFrm_add_prj::save(const QStringList& scoresToDrop)
{
    const QString name = Public_s::Trimmed(RzEdit1->text());
    const QString templateId = Public_s::Trimmed(asg3->cell(1, asg3->currentRowNumber()));
    const QString id = Public_s::Trimmed(txtid->text());
    const QString which = kind();
    const QStringList assignments = assign_list;
    const int revision = m_revision;
    // Until the administrator has agreed to what goes, the library is asked
    // first whose stored choices the save would drop.
    const bool askFirst = !id.isEmpty() && scoresToDrop.isEmpty();
    auto lost = std::make_shared<QStringList>();
    auto answer = std::make_shared<int>(-1);
    // The editor waits for its save: nothing changes the list meanwhile.
    rw::client::Request(this, Tadd_prj_Thread::Save)
        .disabling(this)
        .run([=] {
            if (askFirst) {
                // A project changed (or deleted) meanwhile is reloaded, not
                // asked about.
                const int current = Iprj::Get_prj_rev(id, which);
                // A different revision, or -1 for a deleted project, becomes -3 so saved offers a
                // reload. Any other negative value leaves -1, which saved reports as a plain
                // failure.
                if (current != revision) {
                    *answer = current == -1 || current >= 0 ? -3 : -1;
                    return;
                }
                *lost = Iprj::Get_prj_sco_lost(id, which, assignments);
                // When scores would be lost, nothing is saved: the completion handler asks about
                // them instead.
                if (!lost->isEmpty())
                    return;
            }
            *answer = Iprj::I_save_prj_rev(name, templateId, id, which, assignments, revision, scoresToDrop);
        })
        .then([this, lost, answer, agreed = !scoresToDrop.isEmpty()](int done) {
            if (lost->isEmpty())
                saved(*answer, agreed);
            else
                confirmScoresLost(*lost);
            emit requestDone(done);
        })
        .start();
}

// Objects are listed in the order they first appear. places collects "object id|judge id" pairs,
// the form scoresToDrop expects.
void TFrm_add_prj::confirmScoresLost(const QStringList& lost)
{
    // Records: object id, judge id, object name, judge name; the judges
    // named per object.
    QStringList order, places;
    QHash<QString, QString> nameOf;
    QHash<QString, QStringList> judgesOf;
    for (int at = 0; at + 4 <= lost.size(); at += 4) {
        const QString object = Public_s::Trimmed(lost[at]);
        if (!judgesOf.contains(object))
            order.append(object);
        nameOf[object] = lost[at + 2];
        judgesOf[object].append(lost[at + 3]);
        places.append(object + QLatin1Char('|') + Public_s::Trimmed(lost[at + 1]));
    }
    QString names;
    for (const QString& object : order)
        names += QStringLiteral("\r\n") + objectWord() + QStringLiteral("[") + nameOf.value(object) +
                 QStringLiteral("]：") + judgesOf.value(object).join(QStringLiteral("、"));
    // Agreeing saves again with these pairs, which skips the lost-scores query in save.
    if (Public_s::Msg_yes(QStringLiteral("以下评委/对象已有评分，保存后其评分将被删除，确定吗？") + names, kSystem))
        save(places);
}

void TFrm_add_prj::saved(int answer, bool agreedToDrops)
{
    switch (answer) {
    // Success reloads the list with this project selected, then closes the editor.
    case 1:
        if (m_list)
            m_list->reloadSelecting(Public_s::Trimmed(txtid->text()));
        accept();
        return;
    case 0:
        Messages::info(QStringLiteral("项目已存在！"), QStringLiteral("提示"));
        return;
    case -2:
        Messages::info(QStringLiteral("项目已有评分，不能更换模板！"), kSystem);
        return;
    // Reloading throws away the unsaved edits and reads the project as stored now.
    case -3:
        Messages::info(QStringLiteral("项目已被其他人修改，请重新打开后再保存！"), kSystem);
        if (Public_s::Msg_yes(QStringLiteral("是否放弃本次修改，重新加载该项目？"), kSystem))
            load();
        return;
    case -4:
        // Someone scored meanwhile on what the administrator agreed to let
        // go: ask again about what would go now.
        if (agreedToDrops) {
            save({});
            return;
        }
        Messages::info(QStringLiteral("项目保存失败！"), kSystem);
        return;
    default:
        Messages::info(QStringLiteral("项目保存失败！"), kSystem);
        return;
    }
}

void TFrm_add_prj::closeEditor()
{
    reject();
}
