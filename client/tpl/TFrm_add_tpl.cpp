/*
 * A dialog for adding or editing one assessment template: a name plus a grid with one row per
 * level of an element. The template list calls prepareAdd or prepareEdit, which store the mode,
 * kind and id in hidden fields and lay out the columns for the kind. On the first show of an edit,
 * a worker loads the rows and the revision. Saving runs rowsAreSound and asks for confirmation,
 * then checks the name and saves on two chained workers. The dialog stays disabled behind the wait
 * panel until saved or nameChecked ends that chain.
 */
#include "TFrm_add_tpl.h"

#include "Itpl.h"
#include "Public_s.h"
#include "TFrm_gw_emp_tpl.h"
#include "TFrm_load_kpi.h"
#include "control_refs.h"
#include "grid.h"
#include "messages.h"
#include "request.h"
#include "text_limits.h"
#include "template_rows.h"
#include "wait_panel.h"
#include "widgets.h"

#include <QGridLayout>
#include <QHash>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>


using rw::client::Messages;

namespace {

// Caption of every message box the editor shows.
const QString kSystem = QStringLiteral("系统提示");
// Cells store line breaks as CR LF; the delegate converts them to plain newlines for its
// multi-line editor and back.
const QString kCrLf = QStringLiteral("\r\n");

// Names a dimension and an element, each followed by a blank line, to open a validation message.
QString placeText(const QString& dimension, const QString& element)
{
    return QStringLiteral("【评估纬度】-【") + dimension + QStringLiteral("】") + kCrLf + kCrLf +
           QStringLiteral("【评估要素】-【") + element + QStringLiteral("】") + kCrLf + kCrLf;
}

// True for trimmed text of one to nine ASCII digits whose value is at most largest. Nine digits
// keep toLongLong well in range, and signs, inner spaces or decimals all fail. For example " 0600
// " with largest 1000 passes as 600, while "1001" and "-5" fail.
bool isWholeNumber(const QString& text, qlonglong largest)
{
    const QString value = Public_s::Trimmed(text);
    if (value.isEmpty() || value.size() > 9)
        return false;
    for (const QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return value.toLongLong() <= largest;
}

// How the editor's cells are edited: the weight not at all, levels and
// point values as whole numbers (anything else empties the cell), the
// definition and summary over several lines.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(rw::client::Grid* grid, TemplateRows::Layout layout)
        : QStyledItemDelegate(grid), m_grid(grid), m_layout(layout)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = index.column();
        // Column 0, which is the drag handle, and columns past the last shown one get no editor,
        // just like the weight.
        if (col == m_layout.weight || col == 0 || col > m_layout.lastShown())
            return nullptr;
        if (multiLine(col))
            return new QPlainTextEdit(parent);
        // Single-line cells get the default editor, with limitToName applied when that editor is a
        // line edit.
        auto* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            rw::client::limitToName(line);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The delegate's row excludes the fixed rows, so fixedRows is added to get the grid's own
        // row number, in which the captions sit in row 0.
        const QString text = m_grid->cell(index.column(), index.row() + m_grid->fixedRows());
        if (auto* box = qobject_cast<QPlainTextEdit*>(editor))
            box->setPlainText(QString(text).replace(kCrLf, QStringLiteral("\n")));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const int col = index.column(), row = index.row() + m_grid->fixedRows();
        QString text;
        if (auto* box = qobject_cast<QPlainTextEdit*>(editor))
            text = box->toPlainText().replace(QLatin1Char('\n'), kCrLf);
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        // A level or point value that is not a whole number up to 999999 is emptied. So "12a"
        // leaves an empty cell, which rowsAreSound then reports as incomplete.
        if ((col == m_layout.level || col == m_layout.points) && !text.isEmpty() && !isWholeNumber(text, 999999))
            text.clear();
        m_grid->setCell(col, row, text);
    }

private:
    // Which columns are the definition and summary depends on the layout chosen for the kind.
    bool multiLine(int col) const { return col == m_layout.definition || col == m_layout.summary; }
    rw::client::Grid* m_grid;
    TemplateRows::Layout m_layout;
};

} // namespace

TFrm_add_tpl::TFrm_add_tpl(TFrm_gw_emp_tpl* list) : RoundedDialog(list), m_list(list)
{
    setObjectName(QStringLiteral("Frm_add_tpl"));
    useDialogLook();
    resize(960, 560);

    // Hidden fields carry the mode, the kind and the template id; prepareAdd and prepareEdit set
    // them, and kind(), showEvent and savedId read them back trimmed.
    txta = rw::client::hiddenField(this, "txta");
    Edit1 = rw::client::hiddenField(this, "Edit1");
    txtid = rw::client::hiddenField(this, "txtid");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 12);
    RzGroupBox1 = addEditorGroup(outer, QStringLiteral("添加"), 1);
    auto* inner = new QVBoxLayout(RzGroupBox1);
    RzEdit1 = addNameRow(RzGroupBox1, inner, QStringLiteral("模板名称："));

    auto* tools = new QHBoxLayout;
    // Buttons are numbered in this order, RzToolButton1 to RzToolButton4, matching the Click
    // aliases in the header.
    const std::pair<const char*, void (TFrm_add_tpl::*)()> commands[] = {
        {"载入指标", &TFrm_add_tpl::loadIndicators},
        {"末尾添加行", &TFrm_add_tpl::appendRow},
        {"行后添加行", &TFrm_add_tpl::insertRowAfter},
        {"删除行", &TFrm_add_tpl::deleteRow},
    };
    int number = 1;
    for (const auto& [caption, handler] : commands) {
        auto* button = new QToolButton(RzGroupBox1);
        button->setObjectName(QStringLiteral("RzToolButton%1").arg(number++));
        button->setText(QString::fromUtf8(caption));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, handler);
        tools->addWidget(button);
    }
    tools->addStretch(1);
    inner->addLayout(tools);

    asg = new rw::client::Grid(1, RzGroupBox1);
    asg->setObjectName(QStringLiteral("asg"));
    asg->setSelectionBehavior(QAbstractItemView::SelectItems);
    asg->setSelectionMode(QAbstractItemView::ContiguousSelection);
    asg->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
    asg->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    asg->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    asg->setStyleSheet(QStringLiteral(
        "QTableWidget { gridline-color: silver; }"
        "QHeaderView::section { background: #026A95; color: white; font-weight: bold; border: 0px;"
        " border-right: 1px solid silver; }"));
    // Keys reach the table but mouse presses reach its viewport, so eventFilter watches both, for
    // Enter and for row dragging.
    asg->installEventFilter(this);
    asg->viewport()->installEventFilter(this);
    inner->addWidget(asg, 1);

    QHBoxLayout* buttons = buttonRow();
    connect(addButton(buttons, "RzGlyphStatus3", QStringLiteral("保存")), &QToolButton::clicked, this,
            &TFrm_add_tpl::saveTemplate);
    // A changed copy under a new name, for a template that scores rest on.
    RzGlyphStatus4 = addButton(buttons, "RzGlyphStatus4", QStringLiteral("另存为"));
    connect(RzGlyphStatus4, &QToolButton::clicked, this, &TFrm_add_tpl::saveAsNew);
    // Shown only by prepareEdit, since a copy needs an existing template.
    RzGlyphStatus4->hide();
    connect(addButton(buttons, "RzGlyphStatus1", QStringLiteral("关闭")), &QToolButton::clicked, this,
            &TFrm_add_tpl::closeEditor);
    outer->addLayout(buttons);

    ls_p = new rw::client::WaitPanel(this);
    rw::client::roundCorners(this);
}

QString TFrm_add_tpl::kind() const
{
    return Public_s::Trimmed(Edit1->text());
}

TemplateRows::Layout TFrm_add_tpl::layout() const
{
    return TemplateRows::Layout::of(kind());
}

// Must run before the dialog is shown, because setUpGrid takes its columns from the kind put in
// Edit1 here.
void TFrm_add_tpl::prepareAdd(const QString& kind)
{
    Edit1->setText(kind);
    txta->setText(QStringLiteral("add"));
    setUpGrid();
}

// Marks the mode "edit", so the first showEvent loads the rows, and reveals the save-as button.
void TFrm_add_tpl::prepareEdit(const QString& kind, const QString& name, const QString& id)
{
    Edit1->setText(kind);
    txta->setText(QStringLiteral("edit"));
    RzEdit1->setText(name);
    txtid->setText(id);
    RzGroupBox1->setTitle(QStringLiteral("修改"));
    RzGlyphStatus4->show();
    setUpGrid();
}

void TFrm_add_tpl::setUpGrid()
{
    const TemplateRows::Layout columns = layout();
    asg->setColCount(columns.columns);
    asg->setCell(0, 0, QString());
    const QStringList captions = columns.captions();
    for (int col = 1; col <= columns.lastShown(); ++col)
        asg->setCell(col, 0, QStringLiteral("\r") + captions[col - 1]);
    asg->setRowCount(2);
    // A new delegate on every call, parented to the grid, so it follows this kind's layout.
    asg->setItemDelegate(new CellDelegate(asg, columns));
    setColumnWidths();
}

void TFrm_add_tpl::setColumnWidths()
{
    const TemplateRows::Layout columns = layout();
    // Columns 1 and 2 each get a sixth of the viewport, or of the dialog while the viewport has no
    // width yet; a 900-pixel viewport gives 150 each. The loop stops at the grid's column count.
    const int part = asg->viewport()->width() > 0 ? asg->viewport()->width() / 6 : width() / 6;
    const QList<int> widths = columns.competency ? QList<int>{5, part, part, 200, 40, 40, 200, 40, 0}
                                                 : QList<int>{5, part, part, 40, 40, 300, 40, 0};
    for (int col = 0; col < widths.size() && col < asg->colCount(); ++col)
        asg->setColWidth(col, widths[col]);
}

void TFrm_add_tpl::showEvent(QShowEvent* event)
{
    RoundedDialog::showEvent(event);
    // Widths are reset on every show, since only now does the viewport have its real width; the
    // load runs once, on the first show of an edit.
    setColumnWidths();
    if (m_shown)
        return;
    m_shown = true;
    if (Public_s::Trimmed(txta->text()) == QLatin1String("edit"))
        loadTemplate();
}

void TFrm_add_tpl::loadTemplate()
{
    const QString which = kind();
    const QString id = Public_s::Trimmed(txtid->text());
    // Results sit in shared values that the worker and the completion both keep alive. If the
    // worker never sets revision, fillTemplate reads the -2 as a failed read and closes the
    // editor.
    auto revision = std::make_shared<int>(-2); // unknown until read
    auto items = std::make_shared<QStringList>();
    rw::client::Request(this, Tadd_tpl_Thread::Load)
        .disabling(this)
        .run([which, id, revision, items] {
            // The revision first: what is read after it is at least as new,
            // so a save on it can never write back anything older.
            *revision = Itpl::Get_tpl_rev(id);
            *items = Itpl::Get_tpl_Bydata2(which, id);
        })
        .then([this, revision, items](int done) {
            fillTemplate(*revision, *items);
            emit requestDone(done);
        })
        .start();
}

void TFrm_add_tpl::fillTemplate(int revision, const QStringList& items)
{
    // A missing template (-1) also refreshes the list if it is still open; any other negative
    // value is a failed read. Either way the dialog is rejected.
    if (revision < 0) {
        const bool gone = revision == -1;
        refuse(gone ? QStringLiteral("该模板已不存在，可能已被其他人删除！") : QStringLiteral("模板加载失败！"));
        if (gone && m_list)
            m_list->refresh();
        reject();
        return;
    }
    // Kept as the revision that save sends back with the grid.
    m_revision = revision;
    // Record: name, dimension, id, element, element id, weight, level,
    // definition, points, summary.
    const TemplateRows::Layout columns = layout();
    const int stride = TemplateRows::kItemStride;
    // Repaints are held off while the grid is reset to the caption row plus one cleared data row
    // and then filled.
    asg->setUpdatesEnabled(false);
    asg->setRowCount(2);
    asg->clearRow(1);
    // A trailing record shorter than the stride is skipped; the first record also supplies the
    // template's name.
    for (int at = 0; at + stride <= items.size(); at += stride) {
        if (at == 0)
            RzEdit1->setText(items[at]);
        // The first record fills the cleared row 1; each later one appends a row.
        const int row = Public_s::Trimmed(asg->cell(1, 1)).isEmpty() ? 1 : asg->addRow();
        asg->setCell(columns.dimension, row, items[at + 1]);
        asg->setCell(columns.element, row, items[at + 3]);
        if (columns.competency)
            asg->setCell(columns.summary, row, items[at + 9]);
        asg->setCell(columns.weight, row, items[at + 5]);
        asg->setCell(columns.level, row, items[at + 6]);
        asg->setCell(columns.definition, row, items[at + 7]);
        asg->setCell(columns.points, row, items[at + 8]);
        asg->setRowHeightOf(row, TemplateRows::rowHeight(asg, columns, row));
    }
    asg->setUpdatesEnabled(true);
}

bool TFrm_add_tpl::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is being edited its editor takes the keys; this sees
    // only those meant for the grid itself.
    if (watched == asg && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pressEnter();
            // Consumed, so the grid does not also act on this Enter.
            return true;
        }
    }
    // Rows are moved by dragging them by their narrow first column.
    if (watched == asg->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                       event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = asg->indexAt(mouse->position().toPoint());
        if (event->type() == QEvent::MouseButtonPress) {
            // A press on column 0 marks that grid row for dragging; a press anywhere else clears
            // the mark.
            m_dragRow = index.isValid() && index.column() == 0 ? index.row() + asg->fixedRows() : -1;
        } else if (m_dragRow >= 1 && index.isValid()) {
            // Releasing over another valid row moves the marked row there, for example from row 4
            // to row 2, and puts the cursor in its column 1. A release outside every cell keeps
            // the mark until the next press.
            const int target = index.row() + asg->fixedRows();
            if (target != m_dragRow) {
                asg->moveRow(m_dragRow, target);
                asg->setCurrentCell(target - asg->fixedRows(), 1);
            }
            m_dragRow = -1;
        }
    }
    return RoundedDialog::eventFilter(watched, event);
}

void TFrm_add_tpl::pressEnter()
{
    // Enter breaks the line of a definition or summary; in every cell it
    // then moves on to the next column.
    const TemplateRows::Layout columns = layout();
    const int row = asg->currentRowNumber();
    const int col = asg->currentColumn();
    // Nothing to do on the caption row or without a current cell.
    if (row < 1 || col < 0)
        return;
    if (col == columns.definition || col == columns.summary) {
        // The cell gains 16 pixels of height and a CR LF at the end of its stored text.
        asg->setRowHeightOf(row, asg->rowHeightOf(row) + 16);
        asg->setCell(col, row, asg->cell(col, row) + kCrLf);
    }
    // From the last shown column the cursor stays where it is.
    if (col + 1 <= columns.lastShown())
        asg->setCurrentCell(row - asg->fixedRows(), col + 1);
}

void TFrm_add_tpl::loadIndicators()
{
    auto* picker = new TFrm_load_kpi(this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->open();
}

void TFrm_add_tpl::appendRow()
{
    // setCurrentCell counts rows without the fixed ones, hence the subtraction.
    const int row = asg->addRow();
    asg->setCurrentCell(row - asg->fixedRows(), 1);
}

void TFrm_add_tpl::insertRowAfter()
{
    const int current = asg->currentRowNumber();
    // addRow appends at the end, so the new row is then moved up to follow the current one. With
    // rows 1 to 5 and row 2 current, row 6 is added and moved to 3, where the cursor lands; with
    // no data row current it stays last.
    const int row = asg->addRow();
    if (current >= 1 && current + 1 < row)
        asg->moveRow(row, current + 1);
    asg->setCurrentCell((current >= 1 ? current + 1 : row) - asg->fixedRows(), 1);
}

void TFrm_add_tpl::deleteRow()
{
    TemplateRows::removeSelectedRows(asg);
}

void TFrm_add_tpl::refuse(const QString& text)
{
    Messages::info(text, kSystem);
}

bool TFrm_add_tpl::rowsAreSound()
{
    const TemplateRows::Layout columns = layout();
    auto cell = [this](int col, int row) { return Public_s::Trimmed(asg->cell(col, row)); };
    // Every shown cell holds something.
    for (int row = 1; row < asg->rowCount(); ++row)
        for (int col = 1; col <= columns.lastShown(); ++col)
            if (cell(col, row).isEmpty()) {
                // The cursor goes to the first empty cell, scanning rows top to bottom and columns
                // left to right.
                refuse(QStringLiteral("请完善模板内容！"));
                asg->setCurrentCell(row - asg->fixedRows(), col);
                return false;
            }
    // Dimensions and elements are names.
    for (int row = 1; row < asg->rowCount(); ++row)
        for (int col : {columns.dimension, columns.element})
            if (!rw::client::isFitName(asg->cell(col, row))) {
                refuse(rw::client::kUnfitName);
                asg->setCurrentCell(row - asg->fixedRows(), col);
                return false;
            }
    // No level twice in one element; the last repeat is the one named.
    QStringList groups;
    QString duplicate;
    for (int row = 1; row < asg->rowCount(); ++row) {
        const QString dimension = cell(columns.dimension, row), element = cell(columns.element, row);
        const QString level = cell(columns.level, row);
        // Parts are joined with a NUL character, so "ab"+"c" and "a"+"bc" never form the same key.
        const QString key = dimension + QChar(0) + element + QChar(0) + level;
        if (groups.contains(key))
            duplicate = placeText(dimension, element) + QStringLiteral("【级别】-【") + level + QStringLiteral("】") +
                        kCrLf + kCrLf;
        else
            groups.append(key);
    }
    // For a repeat only the message is shown; the cursor does not move.
    if (!duplicate.isEmpty()) {
        refuse(duplicate + QStringLiteral("存在重复，请检查！"));
        asg->setFocus();
        return false;
    }
    // One weight per element, as typed.
    QHash<QString, QString> weights;
    QStringList elementOrder;
    for (int row = 1; row < asg->rowCount(); ++row) {
        const QString dimension = cell(columns.dimension, row), element = cell(columns.element, row);
        const QString weight = cell(columns.weight, row);
        const QString key = dimension + QChar(0) + element;
        // The first row of an element sets its weight; weights compare as trimmed text, so "0600"
        // and "600" count as different.
        if (!weights.contains(key)) {
            weights.insert(key, weight);
            elementOrder.append(key);
        } else if (weights.value(key) != weight) {
            refuse(placeText(dimension, element) + QStringLiteral("权重不一致，请检查！"));
            asg->setFocus();
            return false;
        }
    }
    // Weights are whole numbers up to 1000, and total exactly 1000.
    qlonglong total = 0;
    // Elements are checked in order of first appearance, so the first bad weight in row order is
    // the one named.
    for (const QString& key : elementOrder) {
        const QString weight = weights.value(key);
        if (!isWholeNumber(weight, 1000)) {
            const QStringList names = key.split(QChar(0));
            refuse(placeText(names[0], names[1]) + QStringLiteral("权重应为0到1000之间的整数，请检查！"));
            asg->setFocus();
            return false;
        }
        total += weight.toLongLong();
    }
    // For example weights of 600 and 400 pass, while 600 and 300 (total 900) fail.
    if (total != 1000) {
        refuse(QStringLiteral("项目权重之和不为1000，请检查！"));
        return false;
    }
    return true;
}

void TFrm_add_tpl::saveTemplate()
{
    startSave(false);
}

void TFrm_add_tpl::saveAsNew()
{
    startSave(true);
}

void TFrm_add_tpl::startSave(bool asNew)
{
    if (Public_s::Trimmed(RzEdit1->text()).isEmpty()) {
        refuse(QStringLiteral("模板名称不能为空！"));
        RzEdit1->setFocus();
        return;
    }
    if (!rw::client::isFitName(RzEdit1->text())) {
        refuse(rw::client::kUnfitName);
        RzEdit1->setFocus();
        return;
    }
    if (!rowsAreSound())
        return;
    const QString question = asNew ? QStringLiteral("确定要另存为新模板吗？") : QStringLiteral("确定要保存吗？");
    if (!Public_s::Msg_yes(question, kSystem))
        return;
    // Remembered for savedId, which both the name check and the save read.
    m_asNew = asNew;
    checkName();
}

QString TFrm_add_tpl::savedId() const
{
    // A copy is a new template: no id, and a name of its own.
    return m_asNew ? QString() : Public_s::Trimmed(txtid->text());
}

void TFrm_add_tpl::checkName()
{
    const QString name = Public_s::Trimmed(RzEdit1->text());
    const QString id = savedId();
    const QString which = kind();
    // The check's own answer: an aborted one leaves nothing to act on.
    auto answer = std::make_shared<int>(-1);
    // The dialog stays disabled with the wait panel up through the check and the save, until
    // stopWaiting or accept ends it.
    setEnabled(false);
    ls_p->raise();
    ls_p->show();
    rw::client::Request(this, Tadd_tpl_Thread::CheckName)
        .run([name, id, which, answer] { *answer = Itpl::Check_tplname(name, id, which); })
        .then([this, answer](int done) {
            emit requestDone(done);
            // An answer still at -1 is neither free nor taken, so nameChecked just re-enables the
            // dialog.
            nameChecked(*answer);
        })
        .start();
}

void TFrm_add_tpl::nameChecked(int answer)
{
    if (answer == 1) {
        save();
        return;
    }
    // Any answer other than 1 ends the wait; only a taken name gets a message.
    stopWaiting();
    if (answer == 0) {
        refuse(QStringLiteral("模板已经存在！"));
        RzEdit1->setFocus();
    }
}

void TFrm_add_tpl::save()
{
    const QString name = Public_s::Trimmed(RzEdit1->text());
    const QString id = savedId();
    const QString which = kind();
    const int revision = m_revision;
    // The grid is copied on the GUI thread before the worker starts, so the worker never reads the
    // live grid; when adding, the revision sent stays the initial 0.
    auto grid = std::make_shared<rw::client::GridSnapshot>(asg->snapshot());
    auto answer = std::make_shared<int>(-1);
    rw::client::Request(this, Tadd_tpl_Thread::Save)
        .run([name, id, which, grid, revision, answer] {
            *answer = Itpl::I_add_tpl_rev(name, id, which, *grid, revision);
        })
        .then([this, answer](int done) {
            saved(*answer);
            emit requestDone(done);
        })
        .start();
}

void TFrm_add_tpl::saved(int answer)
{
    if (answer == 1) {
        if (m_list)
            m_list->refresh();
        accept();
        return;
    }
    stopWaiting();
    if (answer == 0) {
        refuse(QStringLiteral("模板已经存在！"));
    } else if (answer == -2) {
        refuse(QStringLiteral("模板已有评估打分，只能修改名称和文字说明；要改变要素、权重、级别或点值，"
                              "请改用新名称“另存为”新模板！"));
    } else if (answer == -3) {
        refuse(QStringLiteral("模板已被其他人修改，请重新打开后再保存！"));
        // Reloading replaces the rows and the stored revision with the current ones, discarding
        // the edits.
        if (Public_s::Msg_yes(QStringLiteral("是否放弃本次修改，重新加载该模板？"), kSystem))
            loadTemplate();
    } else {
        refuse(QStringLiteral("模板保存失败！"));
    }
}

void TFrm_add_tpl::stopWaiting()
{
    // Undoes what checkName set up before the workers ran.
    setEnabled(true);
    ls_p->hide();
}

void TFrm_add_tpl::closeEditor()
{
    reject();
}
