/*
 * This picker dialog belongs to a template editor. Its upper grid offers indicator levels of the
 * editor's kind, and a collapsible strip narrows them by dimension and then by element. Chosen
 * rows are copied into a lower grid and, on finishing, into the editor's grid, either replacing
 * its rows or appending to them. Every load runs as a background Request that increments
 * m_generation. A completion fills anything only if its generation is still the latest, so a late
 * answer never overwrites a newer one. A dimensions answer chooses the first dimension, which
 * loads its elements; that chooses the first element, which loads its indicators.
 */
#include "TFrm_load_kpi.h"

#include "Ikpi.h"
#include "Itpl.h"
#include "Public_s.h"
#include "TFrm_add_tpl.h"
#include "grid.h"
#include "request.h"
#include "wait_panel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// This is the strip's width while only its toggle shows.
constexpr int kCollapsed = 32;
// This is the strip's width while both lists show.
constexpr int kExpanded = 165;
} // namespace

// m_editor is a QPointer, so kind() and finishLoading can tell when the editor has already been
// destroyed.
TFrm_load_kpi::TFrm_load_kpi(TFrm_add_tpl* editor) : RoundedDialog(editor), m_editor(editor)
{
    setObjectName(QStringLiteral("Frm_load_kpi"));
    useDialogLook();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xC3, 0xC3, 0xC3));
    setPalette(colours);
    resize(1000, 620);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    auto* body = new QHBoxLayout;

    // The filter strip: dimensions, then the elements of the chosen one.
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("filterStrip"));
    // The strip starts collapsed, matching m_expanded being false and the lists being hidden
    // below.
    m_strip->setFixedWidth(kCollapsed);
    auto* strip = new QVBoxLayout(m_strip);
    strip->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    m_dimensionCaption = new QLabel(QStringLiteral("评估纬度"), m_strip);
    head->addWidget(m_dimensionCaption, 1);
    Image1 = new rw::client::ClickLabel(m_strip);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("»"));
    Image1->setToolTip(QStringLiteral("按纬度和要素筛选"));
    Image1->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #026A95;"));
    head->addWidget(Image1, 0, Qt::AlignTop);
    strip->addLayout(head);
    RzListBox1 = new QListWidget(m_strip);
    RzListBox1->setObjectName(QStringLiteral("RzListBox1"));
    strip->addWidget(RzListBox1, 1);
    m_elementCaption = new QLabel(QStringLiteral("评估要素"), m_strip);
    strip->addWidget(m_elementCaption);
    RzListBox2 = new QListWidget(m_strip);
    RzListBox2->setObjectName(QStringLiteral("RzListBox2"));
    strip->addWidget(RzListBox2, 1);
    // Collapsed, the strip is its toggle at the top.
    m_gap = new QWidget(m_strip);
    strip->addWidget(m_gap, 1);
    for (QWidget* part : {static_cast<QWidget*>(RzListBox1), static_cast<QWidget*>(RzListBox2),
                          static_cast<QWidget*>(m_elementCaption), static_cast<QWidget*>(m_dimensionCaption)})
        part->hide();
    body->addWidget(m_strip);

    auto* grids = new QVBoxLayout;
    // Both grids share this setup. Extended selection lets several rows be chosen and copied
    // together.
    auto makeGrid = [this](const char* name) {
        auto* grid = new rw::client::Grid(1, this);
        grid->setObjectName(QString::fromLatin1(name));
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        grid->setStyleSheet(QStringLiteral(
            "QTableWidget { gridline-color: silver; selection-background-color: #F0F0F0; selection-color: black; }"
            "QHeaderView::section { background: #026A95; color: white; font-weight: bold; border: 0px;"
            " border-right: 1px solid silver; }"));
        return grid;
    };
    asg1 = makeGrid("asg1");
    // This filter catches right-button presses and releases on the upper grid for drag-copying.
    asg1->viewport()->installEventFilter(this);
    grids->addWidget(asg1, 3);
    auto* arrowBar = new QHBoxLayout;
    arrowBar->addStretch(1);
    Image2 = new rw::client::ClickLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setText(QStringLiteral("▼"));
    Image2->setToolTip(QStringLiteral("选中的指标加入下方"));
    Image2->setStyleSheet(QStringLiteral("font-size: 18px; color: #026A95;"));
    arrowBar->addWidget(Image2);
    arrowBar->addStretch(1);
    grids->addLayout(arrowBar);
    asg2 = makeGrid("asg2");
    grids->addWidget(asg2, 2);
    auto* lowerBar = new QHBoxLayout;
    auto* removeRows = new QToolButton(this);
    removeRows->setObjectName(QStringLiteral("RzToolButton1"));
    removeRows->setText(QStringLiteral("删除行"));
    removeRows->setAutoRaise(true);
    lowerBar->addWidget(removeRows);
    lowerBar->addStretch(1);
    RzRadioButton1 = new QRadioButton(QStringLiteral("覆盖"), this);
    RzRadioButton1->setObjectName(QStringLiteral("RzRadioButton1"));
    // Overwrite is the default. finishLoading checks only this button, so append is simply the
    // other case.
    RzRadioButton1->setChecked(true);
    RzRadioButton2 = new QRadioButton(QStringLiteral("追加"), this);
    RzRadioButton2->setObjectName(QStringLiteral("RzRadioButton2"));
    lowerBar->addWidget(RzRadioButton1);
    lowerBar->addWidget(RzRadioButton2);
    grids->addLayout(lowerBar);
    body->addLayout(grids, 1);
    outer->addLayout(body, 1);

    addConfirmAndClose(outer, QStringLiteral("完成"), [this] { finishLoading(); }, [this] { closeDialog(); });

    connect(Image1, &rw::client::ClickLabel::clicked, this, &TFrm_load_kpi::toggleFilterStrip);
    connect(Image2, &rw::client::ClickLabel::clicked, this, &TFrm_load_kpi::copyChosenDown);
    connect(removeRows, &QToolButton::clicked, this, &TFrm_load_kpi::deleteSelectedRows);
    connect(RzListBox1, &QListWidget::itemClicked, this, [this] { dimensionChosen(); });
    connect(RzListBox2, &QListWidget::itemClicked, this, [this] { elementChosen(); });

    // The column count and captions follow the editor's kind at construction and are not rebuilt
    // afterwards.
    setUpGrid(asg1);
    setUpGrid(asg2);
    // The wait panel is shown only for indicator loads, not for dimension or element loads.
    ls_p = new rw::client::WaitPanel(this);
    rw::client::roundCorners(this);
}

QString TFrm_load_kpi::kind() const
{
    // An editor that has already been destroyed gives an empty kind.
    return m_editor ? m_editor->kind() : QString();
}

TemplateRows::Layout TFrm_load_kpi::layout() const
{
    return TemplateRows::Layout::of(kind());
}

void TFrm_load_kpi::setUpGrid(rw::client::Grid* grid)
{
    const TemplateRows::Layout columns = layout();
    grid->setColCount(columns.columns);
    grid->setCell(0, 0, QString());
    const QStringList captions = columns.captions();
    for (int col = 1; col <= columns.lastShown(); ++col)
        grid->setCell(col, 0, captions[col - 1]);
    grid->setRowCount(2);
}

void TFrm_load_kpi::setColumnWidths()
{
    const TemplateRows::Layout columns = layout();
    // The viewport can have zero width before the first layout, so the widget's own width is used
    // instead.
    const int width = asg1->viewport()->width() > 0 ? asg1->viewport()->width() : asg1->width();
    // For example, with a 700-pixel viewport in the competency layout, columns 1 and 2 get 100
    // each. The last entry, 0, hides the indicator id column (column 8 or column 7). The list
    // lengths, 9 and 8, match the two layouts' column counts.
    const QList<int> widths = columns.competency
                                  ? QList<int>{5, width / 7, width / 7, 200, 38, 38, 200, 38, 0}
                                  : QList<int>{5, width / 6, width / 6, 40, 40, 300, 40, 0};
    for (rw::client::Grid* grid : {asg1, asg2})
        for (int col = 0; col < widths.size() && col < grid->colCount(); ++col)
            grid->setColWidth(col, widths[col]);
}

void TFrm_load_kpi::resizeEvent(QResizeEvent* event)
{
    // Two columns are fractions of the width, so the widths are recomputed on every resize.
    RoundedDialog::resizeEvent(event);
    setColumnWidths();
}

void TFrm_load_kpi::showEvent(QShowEvent* event)
{
    RoundedDialog::showEvent(event);
    setColumnWidths();
    // Only the first show loads indicators. A later show keeps whatever the grid holds.
    if (m_shown)
        return;
    m_shown = true;
    // An empty element id is the same call that collapsing the strip makes.
    loadIndicators(QString());
}

void TFrm_load_kpi::loadIndicators(const QString& elementId)
{
    const QString which = kind();
    // The generation is taken before the request starts, and the completion compares it with the
    // current value.
    const int generation = ++m_generation;
    auto records = std::make_shared<QStringList>();
    ls_p->raise();
    ls_p->show();
    rw::client::Request(this, Tload_kpi_Thread::Indicators)
        .disabling(this)
        .run([which, elementId, records] { *records = Ikpi::Get_kpi_Bydata(QString(), elementId, which); })
        .then([this, generation, records](int done) {
            // The panel is hidden even for a superseded answer. requestDone is emitted for every
            // completion, whether or not the answer was used.
            ls_p->hide();
            if (generation == m_generation)
                fillIndicators(*records);
            emit requestDone(done);
        })
        .start();
}

void TFrm_load_kpi::loadPairs(int mode, int selector, const QString& parentId)
{
    const QString which = kind();
    // This shares the counter with loadIndicators. Starting a dimension or element load therefore
    // drops any indicator answer that is still pending, and the reverse also holds.
    const int generation = ++m_generation;
    auto pairs = std::make_shared<QStringList>();
    rw::client::Request(this, mode)
        .disabling(this)
        .run([which, selector, parentId, pairs] { *pairs = Itpl::Get_wd_ys_v(selector, parentId, which); })
        .then([this, generation, pairs, mode](int done) {
            // This is emitted before the generation check, so listeners hear about superseded
            // completions too.
            emit requestDone(done);
            if (generation != m_generation)
                return;
            // The captured mode picks the target list. Any mode other than Dimensions fills the
            // elements.
            if (mode == Tload_kpi_Thread::Dimensions)
                fillDimensions(*pairs);
            else
                fillElements(*pairs);
        })
        .start();
}

void TFrm_load_kpi::fillIndicators(const QStringList& records)
{
    const TemplateRows::Layout columns = layout();
    // Records are 9 strings in the competency layout and 8 otherwise. Field 8, the summary, exists
    // only in the longer form. Field 0 is the indicator id, which goes to the hidden column.
    const int stride = columns.competency ? 9 : 8;
    // The grid is cleared before the emptiness check, so an empty answer leaves an empty grid
    // rather than the previous rows.
    Public_s::Clear_asg(asg1, 2);
    // A blank first string counts as no records.
    if (records.isEmpty() || Public_s::Trimmed(records.first()).isEmpty())
        return;
    // Repainting is suspended while rows are added and then resumed once after the loop.
    asg1->setUpdatesEnabled(false);
    for (int at = 0; at + stride <= records.size(); at += stride) {
        // The first record reuses the empty data row 1, and later ones append. For example, 24
        // strings at stride 8 fill rows 1, 2 and 3.
        const int row = Public_s::Trimmed(asg1->cell(1, 1)).isEmpty() ? 1 : asg1->addRow();
        auto put = [&](int col, int field) { asg1->setCell(col, row, Public_s::Trimmed(records[at + field])); };
        put(columns.dimension, 1);
        put(columns.element, 2);
        if (columns.competency)
            put(columns.summary, 8);
        put(columns.weight, 3);
        put(columns.level, 4);
        put(columns.definition, 5);
        put(columns.points, 6);
        put(columns.indicator, 0);
        // The height is set after all cells are written, because rowHeight measures the definition
        // and summary texts of the row.
        asg1->setRowHeightOf(row, TemplateRows::rowHeight(asg1, columns, row));
    }
    asg1->setUpdatesEnabled(true);
}

void TFrm_load_kpi::fillDimensions(const QStringList& pairs)
{
    // An answer without a full pair leaves the list, the elements and the grid as they were. Pairs
    // are id then caption, and the trimmed id is kept under Qt::UserRole.
    if (pairs.size() < 2)
        return;
    RzListBox1->clear();
    for (int at = 0; at + 2 <= pairs.size(); at += 2) {
        auto* item = new QListWidgetItem(pairs[at + 1], RzListBox1);
        item->setData(Qt::UserRole, Public_s::Trimmed(pairs[at]));
    }
    // setCurrentRow does not emit itemClicked, so dimensionChosen is called directly to load the
    // first dimension's elements.
    RzListBox1->setCurrentRow(0);
    dimensionChosen();
}

void TFrm_load_kpi::fillElements(const QStringList& pairs)
{
    if (pairs.size() < 2)
        return; // an empty answer leaves the elements and the grid as they were
    RzListBox2->clear();
    for (int at = 0; at + 2 <= pairs.size(); at += 2) {
        auto* item = new QListWidgetItem(pairs[at + 1], RzListBox2);
        item->setData(Qt::UserRole, Public_s::Trimmed(pairs[at]));
    }
    // The same direct call loads the first element's indicators.
    RzListBox2->setCurrentRow(0);
    elementChosen();
}

void TFrm_load_kpi::toggleFilterStrip()
{
    // Expanding fetches the dimensions (selector 0, no parent). Collapsing reloads indicators with
    // no element, so the filter no longer applies.
    m_expanded = !m_expanded;
    m_strip->setFixedWidth(m_expanded ? kExpanded : kCollapsed);
    Image1->setText(m_expanded ? QStringLiteral("«") : QStringLiteral("»"));
    for (QWidget* part : {static_cast<QWidget*>(RzListBox1), static_cast<QWidget*>(RzListBox2),
                          static_cast<QWidget*>(m_elementCaption), static_cast<QWidget*>(m_dimensionCaption)})
        part->setVisible(m_expanded);
    m_gap->setVisible(!m_expanded);
    if (m_expanded)
        loadPairs(Tload_kpi_Thread::Dimensions, 0, QString());
    else
        loadIndicators(QString());
}

void TFrm_load_kpi::dimensionChosen()
{
    // An empty list or one with no current item starts no load.
    if (RzListBox1->count() == 0 || !RzListBox1->currentItem())
        return;
    // Selector 1 with the dimension's id fetches the elements under that dimension.
    loadPairs(Tload_kpi_Thread::Elements, 1, RzListBox1->currentItem()->data(Qt::UserRole).toString());
}

void TFrm_load_kpi::elementChosen()
{
    if (RzListBox2->count() == 0 || !RzListBox2->currentItem())
        return;
    loadIndicators(RzListBox2->currentItem()->data(Qt::UserRole).toString());
}

void TFrm_load_kpi::copyChosen()
{
    // copyRows skips rows whose dimension, element and level the lower grid already holds.
    TemplateRows::copyRows(asg1, asg1->selectedRowNumbers(), asg2, layout());
}

bool TFrm_load_kpi::eventFilter(QObject* watched, QEvent* event)
{
    // The right button drags the chosen rows from the upper grid; releasing
    // it over the lower grid drops them there.  The left button only
    // chooses rows.
    if (watched == asg1->viewport()) {
        // The cast is used only after the type is known to be a press or a release.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
            m_dragging = true;
            asg1->viewport()->setCursor(Qt::DragCopyCursor);
            // Consuming the right press keeps it from changing the selection. Left clicks fall
            // through to the grid.
            return true;
        }
        // m_dragging ensures the release belongs to a press that started over the upper grid.
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton && m_dragging) {
            m_dragging = false;
            asg1->viewport()->unsetCursor();
            // The release point is mapped into the lower grid's coordinates. Releasing anywhere
            // else ends the drag without copying.
            const QPoint over = asg2->mapFromGlobal(mouse->globalPosition().toPoint());
            if (asg2->rect().contains(over))
                copyChosen();
            return true;
        }
    }
    return RoundedDialog::eventFilter(watched, event);
}

void TFrm_load_kpi::copyChosenDown()
{
    copyChosen();
}

void TFrm_load_kpi::deleteSelectedRows()
{
    TemplateRows::removeSelectedRows(asg2);
}

void TFrm_load_kpi::finishLoading()
{
    if (m_editor) {
        rw::client::Grid* target = m_editor->asg;
        if (RzRadioButton1->isChecked()) {
            // Rows are removed from the bottom up to row 2, then row 1 is emptied. The editor's
            // grid is left with one blank data row, which copyRows fills first.
            for (int row = target->rowCount() - 1; row >= 2; --row)
                target->removeRowAt(row);
            target->clearRow(1);
            target->setRowHeightOf(1, 21);
        }
        // When appending, rows whose key the editor's grid already holds are skipped.
        TemplateRows::copyRows(asg2, TemplateRows::allRows(asg2), target, layout());
    }
    // The dialog is accepted even when no editor remains to receive the rows.
    accept();
}

void TFrm_load_kpi::closeDialog()
{
    reject();
}
