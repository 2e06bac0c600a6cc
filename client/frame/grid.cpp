/*
 * A QTableWidget that numbers rows as the designs do. With one fixed row, row 0 is the horizontal
 * header and data rows start at 1; with none, row 0 is the first table row. Public methods convert
 * through tableRow and treat a negative result as the header row, which they route to horizontal
 * header items. Cell text is stored raw under kRawTextRole and shown with leading line breaks
 * stripped, so cell returns exactly what setCell stored. Moves and sorts take items out and put
 * them back, carrying each row's height along.
 */
#include "grid.h"

#include "look.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace rw::client {

namespace {

// Header texts of the designs begin with a carriage return; it is kept for
// readers of the cell but not drawn.
constexpr int kRawTextRole = Qt::UserRole + 1;

// Any number of leading line breaks is dropped: "\r\nName" shows as "Name".
QString displayed(const QString& text)
{
    QString shown = text;
    while (shown.startsWith(QLatin1Char('\r')) || shown.startsWith(QLatin1Char('\n')))
        shown.remove(0, 1);
    return shown;
}

// Numbers compare as numbers, everything else as text.
bool lessThan(const QString& a, const QString& b)
{
    // Only numeric parsing trims. Numbers sort before text, so "9" comes before "10" and both
    // before "abc". Two texts compare by locale.
    bool aNumber = false, bNumber = false;
    const double x = a.trimmed().toDouble(&aNumber);
    const double y = b.trimmed().toDouble(&bNumber);
    if (aNumber && bNumber)
        return x < y;
    if (aNumber != bNumber)
        return aNumber;
    return QString::localeAwareCompare(a, b) < 0;
}

const QColor kFixedColor{0xF0, 0xF0, 0xF0};

} // namespace

// fixedRows is clamped to 0 or 1. With 1 the header stands for row 0 and is 30 pixels high; with 0
// it is hidden.
Grid::Grid(int fixedRows, QWidget* parent) : QTableWidget(parent), m_fixedRows(qBound(0, fixedRows, 1))
{
    setFont(look::songti(12));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setFont(look::songti(12));
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    if (m_fixedRows == 0)
        horizontalHeader()->hide();
    else
        horizontalHeader()->setFixedHeight(30);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(true);
    // A row taller than the view scrolls through, not past.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral("QHeaderView::section { background: #F0F0F0; border: 0px; "
                                 "border-right: 1px solid #C8C8C8; border-bottom: 1px solid #C8C8C8; }"));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &Grid::onHeaderClicked);
}

int Grid::rowCount() const
{
    // The count includes the header row when there is one.
    return QTableWidget::rowCount() + m_fixedRows;
}

void Grid::setRowCount(int rows)
{
    // The fixed row is not a table row: with one fixed row, setRowCount(1) leaves no table rows.
    QTableWidget::setRowCount(qMax(rows - m_fixedRows, 0));
}

int Grid::addRow()
{
    const int row = rowCount();
    // Returns the new row's number in design numbering.
    setRowCount(row + 1);
    return row;
}

void Grid::insertRowAt(int row)
{
    // The header row is ignored, and a number past the end appends.
    if (tableRow(row) >= 0)
        insertRow(qMin(tableRow(row), QTableWidget::rowCount()));
}

void Grid::removeRowAt(int row)
{
    if (tableRow(row) >= 0 && tableRow(row) < QTableWidget::rowCount())
        removeRow(tableRow(row));
}

void Grid::moveRow(int from, int to)
{
    const int rows = QTableWidget::rowCount();
    const int source = tableRow(from), target = tableRow(to);
    if (source < 0 || target < 0 || source >= rows || target >= rows || source == target)
        return;
    // The items are taken and the height saved before removeRow, which would delete the items.
    // Inserting at target after the removal lands the row at index to in either direction: with
    // five rows, moving 1 to 3 ends with it at 3.
    const int height = rowHeight(source);
    QList<QTableWidgetItem*> items;
    for (int c = 0; c < columnCount(); ++c)
        items.append(takeItem(source, c));
    removeRow(source);
    insertRow(target);
    for (int c = 0; c < columnCount(); ++c)
        setItem(target, c, items[c]);
    setRowHeight(target, height);
}

QTableWidgetItem* Grid::itemAt(int col, int row, bool create)
{
    // Bounds use design numbering. Items are created only when create is set; the const overload
    // passes false.
    if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount())
        return nullptr;
    if (tableRow(row) < 0) {
        QTableWidgetItem* header = horizontalHeaderItem(col);
        if (!header && create) {
            header = new QTableWidgetItem;
            setHorizontalHeaderItem(col, header);
        }
        return header;
    }
    QTableWidgetItem* it = item(tableRow(row), col);
    if (!it && create) {
        it = new QTableWidgetItem;
        setItem(tableRow(row), col, it);
    }
    return it;
}

const QTableWidgetItem* Grid::itemAt(int col, int row) const
{
    return const_cast<Grid*>(this)->itemAt(col, row, false);
}

void Grid::clearRow(int row)
{
    // The header row is cleared by blanking its texts, not by deleting header items.
    if (tableRow(row) < 0) {
        for (int col = 0; col < columnCount(); ++col)
            setCell(col, row, QString());
        return;
    }
    if (tableRow(row) >= QTableWidget::rowCount())
        return;
    for (int col = 0; col < columnCount(); ++col) {
        // A cleared row loses its merges as well as its items.
        if (rowSpan(tableRow(row), col) > 1 || columnSpan(tableRow(row), col) > 1)
            setSpan(tableRow(row), col, 1, 1);
        delete takeItem(tableRow(row), col);
    }
}

QString Grid::cell(int col, int row) const
{
    const QTableWidgetItem* it = itemAt(col, row);
    // Returns the raw text, leading line breaks included, not the shown text.
    return it ? it->data(kRawTextRole).toString() : QString();
}

void Grid::setCell(int col, int row, const QString& text)
{
    if (QTableWidgetItem* it = itemAt(col, row, true)) {
        it->setData(kRawTextRole, text);
        it->setText(displayed(text));
    }
}

int Grid::rowHeightOf(int row) const
{
    // The header row's height is the header's own height.
    if (tableRow(row) < 0)
        return horizontalHeader()->height();
    return rowHeight(tableRow(row));
}

void Grid::setRowHeightOf(int row, int height)
{
    if (tableRow(row) < 0)
        horizontalHeader()->setFixedHeight(height);
    else if (tableRow(row) < QTableWidget::rowCount())
        setRowHeight(tableRow(row), height);
}

void Grid::setDefaultRowHeight(int height)
{
    m_defaultRowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
}

void Grid::setColWidth(int col, int width)
{
    if (col < 0 || col >= columnCount())
        return;
    // A width of zero or less hides the column instead of sizing it. colWidth reports a hidden
    // column as 0, so the pair round-trips.
    setColumnHidden(col, width <= 0);
    if (width > 0)
        setColumnWidth(col, width);
}

int Grid::colWidth(int col) const
{
    return isColumnHidden(col) ? 0 : columnWidth(col);
}

void Grid::mergeCells(int col, int row, int cols, int rows)
{
    // The header row cannot be merged, and a 1 by 1 request does nothing. setSpan takes rows
    // before columns, the reverse of this method's order.
    if (tableRow(row) >= 0 && (cols > 1 || rows > 1))
        setSpan(tableRow(row), col, qMax(rows, 1), qMax(cols, 1));
}

void Grid::setCellColor(int col, int row, const QColor& color)
{
    if (QTableWidgetItem* it = itemAt(col, row, true))
        it->setBackground(color);
}

QColor Grid::cellColor(int col, int row) const
{
    const QTableWidgetItem* it = itemAt(col, row);
    // A NoBrush background means no colour was set, which gives an invalid QColor.
    return it && it->background().style() != Qt::NoBrush ? it->background().color() : QColor();
}

void Grid::setCellBold(int col, int row, bool bold)
{
    if (QTableWidgetItem* it = itemAt(col, row, true)) {
        QFont f = it->font();
        f.setBold(bold);
        it->setFont(f);
    }
}

void Grid::addCheckBox(int col, int row, bool checked)
{
    if (QTableWidgetItem* it = itemAt(col, row, true)) {
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Every cell may be checkable (an item's flags say so by default); a check
// box is drawn only where a check state was given.
bool Grid::hasCheckBox(int col, int row) const
{
    const QTableWidgetItem* it = itemAt(col, row);
    return it && (it->flags() & Qt::ItemIsUserCheckable) && it->data(Qt::CheckStateRole).isValid();
}

bool Grid::isChecked(int col, int row) const
{
    return hasCheckBox(col, row) && itemAt(col, row)->checkState() == Qt::Checked;
}

void Grid::setChecked(int col, int row, bool checked)
{
    if (hasCheckBox(col, row))
        itemAt(col, row, true)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void Grid::refreshRowStyle(int row)
{
    // A negative m_flagColumn turns this off. Any non-blank text in that column gives the whole
    // row the grey background and a bold font. Otherwise both are cleared. The font is rebuilt
    // from the grid's, so boldness set by setCellBold is replaced.
    if (m_flagColumn < 0 || tableRow(row) < 0)
        return;
    const bool fixedStyle = !cell(m_flagColumn, row).trimmed().isEmpty();
    for (int col = 0; col < columnCount(); ++col) {
        QTableWidgetItem* it = itemAt(col, row, true);
        it->setBackground(fixedStyle ? QBrush(kFixedColor) : QBrush());
        QFont f = font();
        f.setBold(fixedStyle);
        it->setFont(f);
    }
}

QList<int> Grid::selectedRowNumbers() const
{
    QList<int> rows;
    // selectedRows lists only fully selected rows. With none, the current row is used, and the
    // result is in design numbering, ascending.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row() + m_fixedRows);
    if (rows.isEmpty() && currentRow() >= 0)
        rows.append(currentRow() + m_fixedRows);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Grid::selectRow(int row)
{
    if (tableRow(row) >= 0 && tableRow(row) < QTableWidget::rowCount()) {
        setCurrentCell(tableRow(row), 0);
        QTableWidget::selectRow(tableRow(row));
    }
}

void Grid::selectRows(const QList<int>& rows)
{
    clearSelection();
    bool first = true;
    for (int row : rows) {
        if (tableRow(row) < 0 || tableRow(row) >= QTableWidget::rowCount())
            continue;
        const QModelIndex index = model()->index(tableRow(row), 0);
        if (first) {
            // The current index moves, without changing the selection, to the first in-range row
            // in list order. Out-of-range rows are skipped.
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            first = false;
        }
        selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

int Grid::currentRowNumber() const
{
    return currentRow() < 0 ? -1 : currentRow() + m_fixedRows;
}

void Grid::sortRowsBy(int col, Qt::SortOrder order)
{
    const int rows = QTableWidget::rowCount();
    struct Row {
        QList<QTableWidgetItem*> items;
        int height;
        QString key;
    };
    QVector<Row> taken;
    taken.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        // The key is the column's raw text, empty where there is no item. The header is not a
        // table row, so it never moves.
        Row row{{}, rowHeight(r), item(r, col) ? item(r, col)->data(kRawTextRole).toString() : QString()};
        for (int c = 0; c < columnCount(); ++c)
            row.items.append(takeItem(r, c));
        taken.append(row);
    }
    // stable_sort keeps rows with equal keys in their order. Descending swaps the arguments rather
    // than inverting the result, which keeps that stability.
    std::stable_sort(taken.begin(), taken.end(), [order](const Row& a, const Row& b) {
        return order == Qt::AscendingOrder ? lessThan(a.key, b.key) : lessThan(b.key, a.key);
    });
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columnCount(); ++c)
            setItem(r, c, taken[r].items[c]);
        setRowHeight(r, taken[r].height);
    }
}

void Grid::onHeaderClicked(int col)
{
    emit headerClicked(col);
    if (!m_sortOnClick)
        return;
    // Clicking the same column again flips between ascending and descending; a new column starts
    // ascending. headerClicked is emitted even when sorting is off.
    m_sortOrder = (col == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                             : Qt::AscendingOrder;
    m_sortColumn = col;
    sortRowsBy(col, m_sortOrder);
}

void Grid::growRowsToText()
{
    const QFontMetrics metrics(font());
    // The loop starts after the fixed row, and rows only ever grow here, never shrink.
    for (int row = m_fixedRows; row < rowCount(); ++row) {
        // Only a text that cannot stand on one line asks the cells (which
        // costs a text layout each) how tall they need to be.
        bool wraps = false;
        for (int col = 0; col < columnCount() && !wraps; ++col) {
            const QString text = cell(col, row);
            // An 8-pixel margin is allowed, and hidden or zero-width columns never count as
            // wrapping.
            wraps = !isColumnHidden(col) && colWidth(col) > 0 &&
                    (text.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(text) > colWidth(col) - 8);
        }
        if (!wraps)
            continue;
        const int needed = textHeightOf(row);
        if (needed > rowHeightOf(row))
            setRowHeightOf(row, needed);
    }
}

int Grid::wrappedLines(int col, const QString& text) const
{
    return wrappedLinesIn(colWidth(col), text);
}

int Grid::wrappedLinesIn(int boxWidth, const QString& text) const
{
    if (text.isEmpty())
        return 1;
    // A 6-pixel margin is taken off the width, and the box is 1 << 20 tall so height never limits
    // the layout. The line count rounds up: a 40-pixel block with 15-pixel spacing gives (40 + 14)
    // / 15 = 3. Empty text counts as one line.
    const int width = qMax(boxWidth - 6, 1);
    const QFontMetrics metrics(font());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    return qMax(1, (bounds.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
}

void Grid::fitRowHeight(int row, int lineHeight)
{
    int lines = 1;
    for (int col = 0; col < columnCount(); ++col)
        if (!isColumnHidden(col))
            lines = qMax(lines, wrappedLines(col, cell(col, row)));
    // A single line keeps the default height; more lines give lines times lineHeight, never below
    // the default. With a default of 24, three lines at 16 give 48. This can also shrink a row
    // taller than needed.
    setRowHeightOf(row, qMax(m_defaultRowHeight, lines > 1 ? lines * lineHeight : m_defaultRowHeight));
}

QVector<QVector<QByteArray>> Grid::snapshot() const
{
    // Includes the header row at index 0 when there is a fixed row, in raw text encoded as UTF-8.
    QVector<QVector<QByteArray>> rows(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        rows[row].resize(columnCount());
        for (int col = 0; col < columnCount(); ++col)
            rows[row][col] = cell(col, row).toUtf8();
    }
    return rows;
}

} // namespace rw::client
