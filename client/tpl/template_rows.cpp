/*
 * Holds the grid column layout, row heights, and row copying and removal shared by the template
 * grids. Row 0 is the header. Row 1 is a data row that is reused or emptied rather than removed,
 * so a grid always keeps one.
 */
#include "template_rows.h"

#include "Public_s.h"
#include "grid.h"
#include "kind.h"

#include <algorithm>

using rw::client::Kind;
using rw::client::kindOf;
using rw::client::kindText;

namespace TemplateRows {

using rw::client::Grid;

Layout Layout::of(const QString& kind)
{
    Layout layout;
    // The Persons kind inserts the summary at column 3 and shifts weight through indicator one
    // column to the right, making nine columns. Every other kind keeps the header's defaults.
    if (kindOf(kind) == Kind::Persons) {
        layout.competency = true;
        layout.summary = 3;
        layout.weight = 4;
        layout.level = 5;
        layout.definition = 6;
        layout.points = 7;
        layout.indicator = 8;
        layout.columns = 9;
    }
    return layout;
}

QStringList Layout::captions() const
{
    return competency ? QStringList{"评估纬度", "评估要素", "要素概述", "权重", "级别", "分级定义说明", "点值"}
                      : QStringList{"评估纬度", "评估要素", "权重", "级别", "分级定义说明", "点值"};
}

int rowHeight(const Grid* grid, const Layout& layout, int row)
{
    if (!layout.competency) {
        const int lines = grid->wrappedLinesIn(300, grid->cell(layout.definition, row));
        // For example, a definition wrapping to 3 lines gives 48, and a single line gives 21.
        return lines > 1 ? 16 * lines : 21;
    }
    const QString summary = Public_s::Trimmed(grid->cell(layout.summary, row));
    // For example, a 2-line summary and a 4-line definition give 34 + 17 × 2 = 68.
    const int summaryLines = summary.isEmpty() ? 0 : grid->wrappedLinesIn(200, summary);
    int height = summaryLines > 1 ? 17 * summaryLines : 21;
    const int definitionLines = grid->wrappedLinesIn(200, grid->cell(layout.definition, row));
    if (definitionLines > summaryLines)
        height += 17 * (definitionLines - summaryLines);
    return height;
}

namespace {

QString key(const Grid* grid, const Layout& layout, int row)
{
    // NUL separators keep fields from running together, so "ab" + "c" and "a" + "bc" give
    // different keys.
    return Public_s::Trimmed(grid->cell(layout.dimension, row)) + QChar(0) +
           Public_s::Trimmed(grid->cell(layout.element, row)) + QChar(0) +
           Public_s::Trimmed(grid->cell(layout.level, row));
}

} // namespace

int copyRows(const Grid* from, const QList<int>& rows, Grid* to, const Layout& layout)
{
    // The target's keys are collected first. Rows already in the target, and repeats within rows,
    // are then both skipped.
    QStringList held;
    for (int row = 1; row < to->rowCount(); ++row)
        if (!Public_s::Trimmed(to->cell(layout.dimension, row)).isEmpty())
            held.append(key(to, layout, row));
    int copied = 0;
    for (const int row : rows) {
        // The header row, rows out of range and rows with an empty dimension are not copied.
        if (row < 1 || row >= from->rowCount() || Public_s::Trimmed(from->cell(layout.dimension, row)).isEmpty())
            continue;
        const QString wanted = key(from, layout, row);
        if (held.contains(wanted))
            continue;
        held.append(wanted);
        // An empty first row in the target is filled before any row is added.
        const int target = Public_s::Trimmed(to->cell(1, 1)).isEmpty() && to->rowCount() >= 2 ? 1 : to->addRow();
        to->setRowHeightOf(target, from->rowHeightOf(row));
        // Column 0 is left out, and copying stops at the narrower grid's last column.
        for (int col = 1; col < from->colCount() && col < to->colCount(); ++col)
            to->setCell(col, target, Public_s::Trimmed(from->cell(col, row)));
        ++copied;
    }
    return copied;
}

QList<int> allRows(const Grid* grid)
{
    QList<int> rows;
    for (int row = 1; row < grid->rowCount(); ++row)
        rows.append(row);
    return rows;
}

void removeSelectedRows(Grid* grid)
{
    QList<int> rows;
    // Selected indexes are per cell and count model rows, so rows are deduplicated and shifted by
    // the fixed rows to get grid row numbers.
    for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row() + grid->fixedRows()))
            rows.append(index.row() + grid->fixedRows());
    // With nothing selected, the current data row is removed.
    if (rows.isEmpty() && grid->currentRowNumber() >= 1)
        rows.append(grid->currentRowNumber());
    // Removing in descending order keeps the row numbers still to be removed valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows) {
        if (row < 1)
            continue;
        // The last data row is emptied and reset to one line instead of being removed.
        if (row == 1 && grid->rowCount() == 2) {
            grid->clearRow(1);
            grid->setRowHeightOf(1, 21);
        } else {
            grid->removeRowAt(row);
        }
    }
}

} // namespace TemplateRows
