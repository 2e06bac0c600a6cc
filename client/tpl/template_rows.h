// The row layout the template editor and the indicator picker share: one
// row per level, column 0 left empty, the indicator id hidden after the
// last shown column.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace rw::client {
class Grid;
}

namespace TemplateRows {

// Strings per item record the library answers: template name, dimension,
// template id, element, element id, weight, level, definition, points,
// summary.
inline constexpr int kItemStride = 10;

struct Layout {
    bool competency = false;
    int dimension = 1, element = 2;
    int summary = -1; // kind "2" only
    int weight = 3, level = 4, definition = 5, points = 6;
    int indicator = 7; // hidden
    int columns = 8;

    static Layout of(const QString& kind);
    int lastShown() const { return indicator - 1; }
    // Captions of columns 1 to the last shown one.
    QStringList captions() const;
};

// Kind "1": the definition's lines at 300 pixels, 16 pixels a line; kind
// "2": the summary's lines at 200 pixels, 17 a line, and the definition's
// further lines on top.  21 for a row of one line.
int rowHeight(const rw::client::Grid* grid, const Layout& layout, int row);

// Copies these rows of one grid into another after its rows (or into its
// one empty row), with their heights, leaving out every row whose
// dimension, element and level the target already holds.  Answers how
// many were copied.
int copyRows(const rw::client::Grid* from, const QList<int>& rows, rw::client::Grid* to, const Layout& layout);

// Every data row, 1 to the last.
QList<int> allRows(const rw::client::Grid* grid);

// Removes the selected data rows; the grid keeps one (emptied) row.
void removeSelectedRows(rw::client::Grid* grid);

} // namespace TemplateRows
