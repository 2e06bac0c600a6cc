/*
 * Shows a scoring sheet in which the current user picks one level per template element for each
 * object of one project, two elements per page, and saves one object at a time. The task list
 * calls prepare() to fill hidden fields and copy its object records. The first show loads the
 * elements, levels and stored choices on a worker. opened() then fills the object list on the
 * right and builds the first page on the left. Ticks go through levelTicked() into choice_list and
 * mark the object in m_dirty; save() sends the object's level ids and takes back what is stored on
 * failure. While m_building is set, the grids' signal handlers do nothing, so code that rebuilds
 * or changes the grids does not count as a user choice.
 */
#include "TFrm_sco_info.h"

#include "Isco.h"
#include "Public_s.h"
#include "TFrmpg.h"
#include "control_refs.h"
#include "grid.h"
#include "login_state.h"
#include "messages.h"
#include "request.h"
#include "stats/figures.h"
#include "widgets.h"
#include "kind.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <array>
#include <memory>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

using rw::client::Messages;

namespace {

// Caption for this sheet's message boxes.
const QString kSystem = QStringLiteral("系统");
// Hidden columns of the page grid, kept at width 0. The flag column holds "1" on header rows and
// the "dimension,element" key on level rows; the points and level id columns feed levelTicked().
constexpr int kFlagColumn = 6, kPointsColumn = 7, kLevelColumn = 8;
// Width used to count how many lines a definition or summary wraps to across the merged columns 2
// to 4.
constexpr int kTextWidth = 579; // sheet columns 2 to 4
// Background and bold style for element header rows, and for the level head rows of competency
// sheets.
const QColor kFixed{0xF0, 0xF0, 0xF0};

// Saved objects are written in red, also on the chosen row.
class ObjectDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Without this, the selected row's text would take the palette's highlight colour and lose the
    // red or black that colourObjects() set on the item.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (foreground.isValid())
            option->palette.setColor(QPalette::HighlightedText, foreground.value<QBrush>().color());
    }
};

// Splits a stored choice on commas and trims each piece, dropping blanks. A choice with a blank
// field therefore has fewer than five parts, and every size() == 5 check rejects it: "A, d1
// ,e1,,5" gives four parts.
QStringList fieldsOf(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString value = Public_s::Trimmed(piece);
        if (!value.isEmpty())
            out.append(value);
    }
    return out;
}

// A text's lines, each trimmed, joined with nothing between them.
QString oneLine(const QString& text)
{
    // Lone CRs become LFs first, so CRLF endings leave empty pieces that trim away: "a \r\n b"
    // joins to "ab".
    QString joined;
    for (const QString& line : QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n')))
        joined += Public_s::Trimmed(line);
    return Public_s::Trimmed(joined);
}

} // namespace

TFrm_sco_info::TFrm_sco_info(TFrmpg* tasks) : RoundedDialog(tasks), m_tasks(tasks)
{
    setObjectName(QStringLiteral("Frm_sco_info"));
    useDialogLook();
    setFixedSize(938, 628);
    // The hidden fields carry prepare()'s values: Edit1 the project id, Edit2 the template id,
    // Edit3 the kind. kind() and project() read them back trimmed.
    Edit1 = rw::client::hiddenField(this, "Edit1");
    Edit2 = rw::client::hiddenField(this, "Edit2");
    Edit3 = rw::client::hiddenField(this, "Edit3");

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto* left = new QVBoxLayout;
    auto* header = new QHBoxLayout;
    auto readOnly = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        return edit;
    };
    RzEdit1 = readOnly("RzEdit1");
    RzEdit2 = readOnly("RzEdit2");
    header->addWidget(new QLabel(QStringLiteral("岗    位："), this));
    header->addWidget(RzEdit1, 1);
    header->addWidget(new QLabel(QStringLiteral("部门："), this));
    header->addWidget(RzEdit2, 1);
    left->addLayout(header);
    auto* duty = new QHBoxLayout;
    duty->addWidget(new QLabel(QStringLiteral("职责概述："), this), 0, Qt::AlignTop);
    RzRichEdit2 = new QPlainTextEdit(this);
    RzRichEdit2->setObjectName(QStringLiteral("RzRichEdit2"));
    RzRichEdit2->setReadOnly(true);
    RzRichEdit2->setFixedHeight(60);
    duty->addWidget(RzRichEdit2, 1);
    left->addLayout(duty);

    // The page grid. Its columns 5 to 8 are hidden by zero widths and hold flags, points and level
    // ids.
    asg = new rw::client::Grid(0, this);
    asg->setObjectName(QStringLiteral("asg"));
    asg->setColCount(9);
    // The first column is a little wider than designed, so "级别" shows whole.
    const int widths[] = {36, 30, 260, 264, 50, 0, 0, 0, 0};
    for (int col = 0; col < 9; ++col)
        asg->setColWidth(col, widths[col]);
    asg->setDefaultRowHeight(20);
    // Choosing happens through the check boxes in column 1, so rows themselves are never selected.
    asg->setSelectionMode(QAbstractItemView::NoSelection);
    asg->setTextElideMode(Qt::ElideNone);
    asg->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: silver; }"));
    // itemChanged also fires for changes made by code. The m_building check lets only a user's
    // tick in column 1 reach levelTicked().
    connect(asg, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_building && item->column() == 1)
            levelTicked(item->row());
    });
    left->addWidget(asg, 1);

    auto* commands = new QHBoxLayout;
    // The order in this table gives the object names RzToolButton1 to RzToolButton7; the export
    // button is RzToolButton8.
    const std::pair<const char*, void (TFrm_sco_info::*)()> buttons[] = {
        {"首页", &TFrm_sco_info::firstPage}, {"上页", &TFrm_sco_info::previousPage},
        {"下页", &TFrm_sco_info::nextPage},  {"尾页", &TFrm_sco_info::lastPage},
        {"保存", &TFrm_sco_info::save},      {"清空", &TFrm_sco_info::clear},
        {"退出", &TFrm_sco_info::leave},
    };
    int number = 1;
    for (const auto& [caption, handler] : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("RzToolButton%1").arg(number++));
        button->setText(QString::fromUtf8(caption));
        button->setFixedSize(64, 26);
        connect(button, &QToolButton::clicked, this, handler);
        commands->addWidget(button);
    }
    commands->addStretch(1);
    left->addLayout(commands);
    outer->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("评估项目"), this));
    RzRichEdit1 = new QPlainTextEdit(this);
    RzRichEdit1->setObjectName(QStringLiteral("RzRichEdit1"));
    RzRichEdit1->setReadOnly(true);
    RzRichEdit1->setFixedSize(240, 50);
    RzRichEdit1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: red; font-weight: bold; }"));
    right->addWidget(RzRichEdit1);
    objectCaption = new QLabel(QStringLiteral("待评估岗位"), this);
    right->addWidget(objectCaption);
    // Object list. Column 0 is the running number, 1 the shown name, 2 the total, 3 the hidden
    // object id, and 4 the hidden saved flag, "1" or empty.
    asg1 = new rw::client::Grid(1, this);
    asg1->setObjectName(QStringLiteral("asg1"));
    asg1->setFixedWidth(240);
    asg1->setColCount(5);
    // The running number shows whole up to three digits; the name gives
    // up what it needs.
    const int numberWidth = std::max(20, asg1->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 10);
    const int objectWidths[] = {numberWidth, 165 - numberWidth, 60, 0, 0};
    for (int col = 0; col < 5; ++col)
        asg1->setColWidth(col, objectWidths[col]);
    for (int col = 0; col < 5; ++col)
        asg1->setCell(col, 0, QString()); // the header row stays empty
    // A header row plus one empty row. fillObjects() writes its first object into that empty row
    // before it adds any more.
    asg1->setRowCount(2);
    asg1->setShowGrid(false);
    asg1->setSelectionMode(QAbstractItemView::SingleSelection);
    asg1->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: #F0F0F0; }"));
    asg1->setItemDelegate(new ObjectDelegate(asg1));
    // The object follows the current row, by mouse or by keyboard.
    connect(asg1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (!m_building && row != previous && row >= 0)
            objectChosen();
    });
    right->addWidget(asg1, 1);
    auto* exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("RzToolButton8"));
    exportButton->setText(QStringLiteral("结果导出"));
    exportButton->setFixedSize(90, 26);
    connect(exportButton, &QToolButton::clicked, this, &TFrm_sco_info::exportResults);
    right->addWidget(exportButton);
    outer->addLayout(right);
    rw::client::roundCorners(this);
}

// Must be called before the first show, because showEvent() reads the hidden fields. Without a
// task list the object list is empty.
void TFrm_sco_info::prepare(const QString& projectTitle, const QString& kind, const QString& projectId,
                            const QString& templateId)
{
    RzRichEdit1->setPlainText(projectTitle);
    Edit3->setText(kind);
    Edit1->setText(projectId);
    Edit2->setText(templateId);
    // The sheet keeps its own copy: the task list may reload meanwhile.
    m_objects = m_tasks ? m_tasks->taskObjects() : QStringList();
}

QString TFrm_sco_info::kind() const
{
    return Public_s::Trimmed(Edit3->text());
}

QString TFrm_sco_info::project() const
{
    return Public_s::Trimmed(Edit1->text());
}

QString TFrm_sco_info::currentObject() const
{
    const int row = asg1->currentRowNumber();
    return row >= 1 ? Public_s::Trimmed(asg1->cell(3, row)) : QString();
}

// Loads only on the first show, since the dialog may be shown again after being hidden.
void TFrm_sco_info::showEvent(QShowEvent* event)
{
    RoundedDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (kindOf(kind()) == Kind::Persons)
        objectCaption->setText(QStringLiteral("待评估员工"));
    const QString templateId = Public_s::Trimmed(Edit2->text());
    const QString which = kind(), projectId = project(), user = Public_s::Trimmed(LoginState::cur_userid);
    // The worker writes into this heap array and the continuation reads it. The ids are read on
    // the GUI side beforehand and captured by value.
    auto lists = std::make_shared<std::array<QStringList, 3>>();
    rw::client::Request(this, Tpg_info_Thread::Open)
        .disabling(this)
        .run([=] {
            (*lists)[0] = Isco::Get_pg_w_y_Bydata(templateId);
            (*lists)[1] = Isco::Get_pg_mx_Bydata(templateId, which);
            (*lists)[2] = Isco::Get_pg_Lj_Bydata(projectId, user, which);
        })
        .then([this, lists](int done) {
            elem_list = (*lists)[0];
            level_list = (*lists)[1];
            // A first entry that is blank means the template has no elements. Clearing the list
            // makes elementCount() zero and m_loaded false, which blocks save, clear and export.
            if (!elem_list.isEmpty() && Public_s::Trimmed(elem_list.first()).isEmpty())
                elem_list.clear();
            m_loaded = elementCount() > 0;
            opened((*lists)[2]);
            emit requestDone(done);
        })
        .start();
}

// saved is a flat list, five entries per choice; a blank first entry means there are none. A
// trailing partial group is dropped: 12 entries give two choices.
void TFrm_sco_info::opened(const QStringList& saved)
{
    choice_list.clear();
    if (!saved.isEmpty() && !Public_s::Trimmed(saved.first()).isEmpty())
        for (int at = 0; at + 5 <= saved.size(); at += 5) {
            QStringList fields;
            for (int f = 0; f < 5; ++f)
                fields.append(Public_s::Trimmed(saved[at + f]));
            choice_list.append(fields.join(QLatin1Char(',')));
        }
    // fillObjects() selects row 1 first, so the header and the page below read the first object as
    // current.
    fillObjects();
    showObjectHeader();
    buildPage();
}

// elem_list holds four entries per element: entries 0 and 1 form the key checked here, and 2 and 3
// are the captions buildPage() shows.
bool TFrm_sco_info::complete(const QString& object) const
{
    // Every element of the template has a level for the object.
    if (elementCount() == 0)
        return false;
    QSet<QString> chosen;
    for (const QString& text : choice_list) {
        const QStringList f = fieldsOf(text);
        if (f.size() == 5 && f[0] == object)
            chosen.insert(f[1] + QLatin1Char(',') + f[2]);
    }
    for (int e = 0; e < elementCount(); ++e)
        if (!chosen.contains(Public_s::Trimmed(elem_list[e * 4]) + QLatin1Char(',') +
                             Public_s::Trimmed(elem_list[e * 4 + 1])))
            return false;
    return true;
}

// Returns only the level ids, in choice_list order; this is what save() sends.
QStringList TFrm_sco_info::levelsOf(const QString& object) const
{
    QStringList levels;
    for (const QString& text : choice_list) {
        const QStringList f = fieldsOf(text);
        if (f.size() == 5 && f[0] == object)
            levels.append(f[3]);
    }
    return levels;
}

// Each record in m_objects spans objectStride() entries. Only records whose entry 0 equals this
// project are listed: entry 2 is the object id, and entries 4 and 1 make the shown name.
void TFrm_sco_info::fillObjects()
{
    m_building = true;
    Public_s::Clear_asg(asg1, 2);
    const QStringList& objects = m_objects;
    const int stride = TaskLists::objectStride(kindOf(kind()));
    int number = 0;
    if (!objects.isEmpty() && !Public_s::Trimmed(objects.first()).isEmpty()) {
        for (int at = 0; at + stride <= objects.size(); at += stride) {
            if (Public_s::Trimmed(objects[at]) != project())
                continue;
            // The first match fills the empty row that Clear_asg left; later matches add rows.
            const int row = Public_s::Trimmed(asg1->cell(1, 1)).isEmpty() ? 1 : asg1->addRow();
            asg1->setCell(0, row, QString::number(++number));
            asg1->setCell(1, row, objects[at + 4] + QStringLiteral("—") + objects[at + 1]);
            asg1->setCell(3, row, Public_s::Trimmed(objects[at + 2]));
            setTotal(row);
            // Saved means every element has a stored level, whatever it is worth.
            asg1->setCell(4, row, complete(Public_s::Trimmed(objects[at + 2])) ? QStringLiteral("1") : QString());
        }
    }
    // Selected while m_building is still set, so objectChosen() does not run. opened() draws the
    // header and the page itself.
    if (number > 0)
        asg1->selectRow(1);
    m_building = false;
    colourObjects();
}

// Passes the points of every choice this object has to JudgeTotal. If there are none, the cell
// shows "(未评估)"; otherwise it shows the total's text in parentheses.
void TFrm_sco_info::setTotal(int row)
{
    const QString object = Public_s::Trimmed(asg1->cell(3, row));
    rw::stats::JudgeTotal total;
    for (const QString& text : choice_list) {
        const QStringList f = fieldsOf(text);
        if (f.size() == 5 && f[0] == object)
            total.add(f[4].toStdString());
    }
    asg1->setCell(2, row, total.empty() ? QStringLiteral("(未评估)")
                                        : QStringLiteral("(") + QString::fromStdString(total.text()) + QStringLiteral(")"));
}

// Columns 0 to 2 turn red on saved rows and black elsewhere. The grid's row r is item row r - 1
// here, one below the grid's numbering.
void TFrm_sco_info::colourObjects()
{
    for (int row = 1; row < asg1->rowCount(); ++row) {
        const bool saved = asg1->cell(4, row) == QLatin1String("1");
        for (int col = 0; col < 3; ++col)
            if (QTableWidgetItem* item = asg1->item(row - 1, col))
                item->setForeground(saved ? QColor(Qt::red) : QColor(Qt::black));
    }
}

// Returns -1 when no row carries this object id.
int TFrm_sco_info::objectRow(const QString& object) const
{
    for (int row = 1; row < asg1->rowCount(); ++row)
        if (Public_s::Trimmed(asg1->cell(3, row)) == object)
            return row;
    return -1;
}

// Does nothing when the list is empty. Posts show record entries 1 and 4 in the two header fields;
// other kinds show entries 4 and 5.
void TFrm_sco_info::showObjectHeader()
{
    if (Public_s::Trimmed(asg1->cell(1, 1)).isEmpty())
        return;
    const QStringList& objects = m_objects;
    const int stride = TaskLists::objectStride(kindOf(kind()));
    const QString object = currentObject();
    for (int at = 0; at + stride <= objects.size(); at += stride) {
        if (Public_s::Trimmed(objects[at]) != project() || Public_s::Trimmed(objects[at + 2]) != object)
            continue;
        const bool posts = kindOf(kind()) == Kind::Posts;
        RzEdit1->setText(Public_s::Trimmed(posts ? objects[at + 1] : objects[at + 4]));
        RzEdit2->setText(Public_s::Trimmed(posts ? objects[at + 4] : objects[at + 5]));
        RzRichEdit2->setPlainText(oneLine(objects[at + 3]));
        return;
    }
}

// Draws up to two elements, starting at page_start. For each element it adds a header row, a
// summary row on competency sheets, a level head row, one row per level, and a spacer after the
// first element. level_list records span 8 entries for competency sheets, where entry 7 is the
// element summary, and 7 for posts. Entries 0 and 1 match the element; 3, 4, 5 and 6 are the level
// caption, definition, points and level id.
void TFrm_sco_info::buildPage()
{
    m_building = true;
    Public_s::Clear_asg0(asg, 1);
    const int total = elementCount();
    const bool competency = kindOf(kind()) != Kind::Posts;
    const int levelStride = competency ? 8 : 7;
    const QString object = currentObject();
    auto styleRow = [this](int row, bool fixed) {
        for (int col = 0; col < 5; ++col) {
            asg->setCellColor(col, row, fixed ? kFixed : QColor(Qt::white));
            asg->setCellBold(col, row, fixed);
        }
    };
    int row = -1;
    // The e < total bound ends the last page early when the element count is odd.
    for (int block = 1, e = page_start; block <= 2 && e >= 0 && e < total; ++block, ++e) {
        const QString dimension = Public_s::Trimmed(elem_list[e * 4]);
        const QString element = Public_s::Trimmed(elem_list[e * 4 + 1]);
        const QString key = dimension + QLatin1Char(',') + element;
        // The first row reuses row 0, which Clear_asg0 left in place; later rows are appended.
        row = row < 0 ? 0 : asg->addRow();
        asg->setCell(0, row, QStringLiteral("评估纬度：") + elem_list[e * 4 + 2]);
        asg->mergeCells(0, row, 3, 1);
        asg->setCell(3, row, QStringLiteral("评估要素：") + elem_list[e * 4 + 3]);
        // Only the first block shows the page: with five elements, page_no 0 reads "(1/3)".
        if (block == 1)
            asg->setCell(4, row, QStringLiteral("(%1/%2)").arg(page_no + 1).arg(pageCount()));
        asg->setCell(kFlagColumn, row, QStringLiteral("1"));
        styleRow(row, true);
        bool first = true;
        for (int at = 0; at + levelStride <= level_list.size(); at += levelStride) {
            if (Public_s::Trimmed(level_list[at]) != dimension || Public_s::Trimmed(level_list[at + 1]) != element)
                continue;
            if (first) {
                first = false;
                if (competency) {
                    const int summary = asg->addRow();
                    asg->setCell(0, summary, QStringLiteral("要素概述"));
                    asg->mergeCells(0, summary, 2, 1);
                    const QString text = oneLine(level_list[at + 7]);
                    asg->setCell(2, summary, text);
                    asg->mergeCells(2, summary, 3, 1);
                    // Rows wrapping to more than one line grow by 16 pixels per line.
                    const int lines = asg->wrappedLinesIn(kTextWidth, text);
                    if (lines > 1)
                        asg->setRowHeightOf(summary, 16 * lines);
                    styleRow(summary, false);
                }
                const int head = asg->addRow();
                asg->setCell(0, head, QStringLiteral("级别"));
                asg->setCell(1, head, QStringLiteral("分级定义说明"));
                asg->mergeCells(1, head, 4, 1);
                // On posts the flag stays empty. Either way, levelTicked() ignores this row,
                // because it skips empty and "1" keys.
                asg->setCell(kFlagColumn, head, competency ? QStringLiteral("1") : QString());
                styleRow(head, competency);
            }
            const int levelRow = asg->addRow();
            asg->setCell(0, levelRow, level_list[at + 3]);
            const QString levelId = Public_s::Trimmed(level_list[at + 6]);
            const QString points = Public_s::Trimmed(level_list[at + 5]);
            bool ticked = false;
            // A box is ticked only if a choice matches this object, this level id and these
            // points.
            for (const QString& text : choice_list) {
                const QStringList f = fieldsOf(text);
                ticked = ticked || (f.size() == 5 && f[0] == object && f[3] == levelId && f[4] == points);
            }
            asg->addCheckBox(1, levelRow, ticked);
            const QString definition = oneLine(level_list[at + 4]);
            asg->setCell(2, levelRow, definition);
            asg->mergeCells(2, levelRow, 3, 1);
            const int lines = asg->wrappedLinesIn(kTextWidth, definition);
            if (lines > 1)
                asg->setRowHeightOf(levelRow, 16 * lines);
            asg->setCell(kPointsColumn, levelRow, points);
            asg->setCell(kLevelColumn, levelRow, levelId);
            // Rows with the same key are the levels of one element, which lets levelTicked()
            // untick a level's siblings.
            asg->setCell(kFlagColumn, levelRow, key);
            styleRow(levelRow, false);
        }
        if (block == 1) {
            const int spacer = asg->addRow();
            asg->setRowHeightOf(spacer, 10);
            asg->mergeCells(0, spacer, 5, 1);
        }
    }
    m_building = false;
}

void TFrm_sco_info::firstPage()
{
    page_no = 0;
    page_start = 0;
    buildPage();
}

// page_start stays at twice page_no. On the first page nothing moves and the page is only redrawn.
void TFrm_sco_info::previousPage()
{
    if (page_no != 0) {
        --page_no;
        page_start -= 2;
    }
    buildPage();
}

void TFrm_sco_info::nextPage()
{
    if (page_no + 1 < pageCount()) {
        ++page_no;
        page_start += 2;
    }
    buildPage();
}

// With no elements, the formula below would give page_no -1 and page_start -2.
void TFrm_sco_info::lastPage()
{
    if (elementCount() == 0)
        return;
    page_no = pageCount() - 1;
    // Equal to 2 × (pageCount() - 1). With 5 elements it gives 4, so the last page shows element 4
    // alone; with 4 elements it gives 2.
    page_start = elementCount() - 2 + (elementCount() % 2);
    buildPage();
}

// Every change of object starts again at the first page.
void TFrm_sco_info::objectChosen()
{
    page_no = 0;
    page_start = 0;
    showObjectHeader();
    buildPage();
}

// Rows whose flag is empty (summaries, spacers) or "1" (headers) hold no level, and nothing
// happens without a current object.
void TFrm_sco_info::levelTicked(int tableRow)
{
    const int row = tableRow; // the sheet grid has no fixed rows
    const QString key = Public_s::Trimmed(asg->cell(kFlagColumn, row));
    const QString object = currentObject();
    if (key.isEmpty() || key == QLatin1String("1") || object.isEmpty())
        return;
    m_building = true;
    // The state is read before the siblings are unticked; those untickings happen under
    // m_building, so they do not come back here.
    const bool ticked = asg->isChecked(1, row);
    for (int other = 0; other < asg->rowCount(); ++other)
        if (other != row && Public_s::Trimmed(asg->cell(kFlagColumn, other)) == key)
            asg->setChecked(1, other, false);
    m_building = false;
    // Builds "object,dimension,element,level,points". Each element has at most one choice per
    // object: a tick replaces or adds it, an untick removes it.
    const QString text = object + QLatin1Char(',') + key + QLatin1Char(',') +
                         Public_s::Trimmed(asg->cell(kLevelColumn, row)) + QLatin1Char(',') +
                         Public_s::Trimmed(asg->cell(kPointsColumn, row));
    int found = -1;
    for (int i = 0; i < choice_list.size() && found < 0; ++i) {
        const QStringList f = fieldsOf(choice_list[i]);
        if (f.size() == 5 && f[0] == object && f[1] + QLatin1Char(',') + f[2] == key)
            found = i;
    }
    if (found >= 0) {
        if (ticked)
            choice_list[found] = text;
        else
            choice_list.removeAt(found);
    } else if (ticked) {
        choice_list.append(text);
    }
    // Unticking also marks the object unsaved, since what is stored now differs from the sheet.
    m_dirty.insert(object);
    setTotal(asg1->currentRowNumber());
}

// Saving needs loaded elements, a current object, and a level for every element of that object.
void TFrm_sco_info::save()
{
    const QString object = currentObject();
    if (!m_loaded || object.isEmpty())
        return;
    const int row = asg1->currentRowNumber();
    if (!complete(object)) {
        Messages::info(QStringLiteral("[") + asg1->cell(1, row) + QStringLiteral("]，未完成评估！"), kSystem);
        return;
    }
    if (!Public_s::Msg_yes(QStringLiteral("确定要保存吗？"), QStringLiteral("系统提示")))
        return;
    const QString projectId = project(), which = kind(), user = Public_s::Trimmed(LoginState::cur_userid);
    const QStringList levels = levelsOf(object);
    auto stored = std::make_shared<bool>(false);
    auto reread = std::make_shared<QStringList>();
    // On failure, the same worker run reads back what is stored, so saved() can show it in place
    // of the rejected ticks.
    rw::client::Request(this, Tpg_info_Thread::Save)
        .disabling(this)
        .run([=] {
            *stored = Isco::I_save_sco(projectId, user, object, which, levels);
            if (!*stored)
                *reread = Isco::Get_pg_Lj_Bydata(projectId, user, which);
        })
        .then([this, stored, object, reread](int done) {
            saved(*stored, object, *reread);
            emit requestDone(done);
        })
        .start();
}

// All of this object's choices are replaced by the stored records for it, five entries each,
// trimmed; records of other objects are skipped.
void TFrm_sco_info::takeStoredChoices(const QString& object, const QStringList& stored)
{
    choice_list.removeIf([&object](const QString& text) { return fieldsOf(text).value(0) == object; });
    for (int at = 0; at + 5 <= stored.size(); at += 5) {
        if (Public_s::Trimmed(stored[at]) != object)
            continue;
        QStringList fields;
        for (int f = 0; f < 5; ++f)
            fields.append(Public_s::Trimmed(stored[at + f]));
        choice_list.append(fields.join(QLatin1Char(',')));
    }
}

// The row is looked up again by object id, because the current row may have changed while the
// request ran.
void TFrm_sco_info::saved(bool stored, const QString& object, const QStringList& reread)
{
    const int row = objectRow(object);
    if (!stored) {
        // What is stored is what counts: the object shows it again.
        Messages::info(QStringLiteral("保存失败！"), kSystem);
        // On failure the object's choices, total, saved flag and page all follow what is stored,
        // and it no longer counts as unsaved.
        takeStoredChoices(object, reread);
        if (row >= 1) {
            setTotal(row);
            asg1->setCell(4, row, complete(object) ? QStringLiteral("1") : QString());
        }
        m_dirty.remove(object);
        colourObjects();
        buildPage();
        return;
    }
    m_dirty.remove(object);
    if (row >= 1)
        asg1->setCell(4, row, QStringLiteral("1"));
    colourObjects();
    // m_building is clear, so this selection runs objectChosen() and opens the next object at its
    // first page.
    if (row >= 1 && row + 1 < asg1->rowCount())
        asg1->selectRow(row + 1); // the next object, its first page
    bool all = true;
    for (int r = 1; r < asg1->rowCount(); ++r)
        all = all && asg1->cell(4, r) == QLatin1String("1");
    // Once every row is saved, the task list shows the project as finished. m_tasks is null if
    // that window is gone.
    if (all && m_tasks)
        m_tasks->setState(project(), QStringLiteral("已完成"));
}

// Only this sheet changes; the server keeps its data until the next save. The object becomes
// unsaved and loses its saved flag.
void TFrm_sco_info::clear()
{
    if (!m_loaded || Public_s::Trimmed(asg1->cell(1, 1)).isEmpty())
        return;
    const int row = asg1->currentRowNumber();
    const QString object = currentObject();
    if (!Public_s::Msg_yes(QStringLiteral("确定要清空 [") + Public_s::Trimmed(asg1->cell(1, row)) +
                               QStringLiteral("] 下的评估吗？"),
                           QStringLiteral("系统提示")))
        return;
    // Only the boxes on the current page exist. They are unticked under m_building so that no
    // levelTicked() runs for each one.
    m_building = true;
    for (int r = 0; r < asg->rowCount(); ++r)
        if (asg->hasCheckBox(1, r))
            asg->setChecked(1, r, false);
    m_building = false;
    for (int i = choice_list.size() - 1; i >= 0; --i)
        if (fieldsOf(choice_list[i]).value(0) == object)
            choice_list.removeAt(i);
    asg1->setCell(2, row, QStringLiteral("(未评估)"));
    asg1->setCell(4, row, QString());
    m_dirty.insert(object);
    colourObjects();
}

// Export needs every object saved and none with ticks changed since. The default file name is the
// kind's title, the project title and the judge, joined by "_".
void TFrm_sco_info::exportResults()
{
    const bool posts = kindOf(kind()) == Kind::Posts;
    const QString first = posts ? QStringLiteral("岗位评估") : QStringLiteral("胜任力测评");
    const QString second = posts ? QStringLiteral("岗位的评估") : QStringLiteral("人员的测评");
    bool all = m_loaded && !Public_s::Trimmed(asg1->cell(1, 1)).isEmpty();
    for (int row = 1; all && row < asg1->rowCount(); ++row)
        all = asg1->cell(4, row) == QLatin1String("1") && !m_dirty.contains(Public_s::Trimmed(asg1->cell(3, row)));
    if (!all) {
        Messages::info(QStringLiteral("请完成所有") + second + QStringLiteral("，再进行导出操作！"), kSystem);
        return;
    }
    // The second entry of the login list, or empty if it has fewer entries.
    const QString judge = LoginState::login_list.value(1);
    const QString title = Public_s::Trimmed(RzRichEdit1->toPlainText());
    QString chosenFilter;
    QString file = Messages::saveFileName(this, QStringLiteral("结果导出"),
                                          QStringLiteral("Excel文件 (*.xls);;Excel 2007文件 (*.xlsx)"), &chosenFilter,
                                          first + QLatin1Char('_') + title + QLatin1Char('_') + judge);
    if (file.isEmpty())
        return;
    // If the xlsx filter was chosen and the name lacks the suffix, ".xlsx" is added.
    if (chosenFilter.contains(QLatin1String("xlsx")) && !file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    // Written while the sheet waits, as it holds the lists.
    bool written = false;
    try {
        // Runs on the GUI thread while the sheet waits. Any exception counts as a failed export.
        written = Isco::pg_dc_excel(rw::client::GridSnapshot(asg1->snapshot()), elem_list, level_list, choice_list,
                                    m_objects, file, title, judge, project(), kind());
    } catch (...) {
    }
    Messages::info(written ? QStringLiteral("导出成功！") : QStringLiteral("导出失败！"), kSystem);
}

void TFrm_sco_info::leave()
{
    reject();
}

// Also reached by Esc and the close button, so every way out asks before unsaved ticks are lost.
void TFrm_sco_info::reject()
{
    if (hasUnsavedTicks() &&
        !Public_s::Msg_yes(QStringLiteral("有未保存的评估，确定要退出吗？"), QStringLiteral("系统提示")))
        return;
    RoundedDialog::reject();
}
