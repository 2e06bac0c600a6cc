// The frame every list window of the client is made of: a toolbar of
// commands with a progress bar at its end, the styled grid, the status text
// with the record count, and the waiting panel; plus the commands all list
// windows share (load, delete by id, import, export).  A list window's own
// file holds only its columns, its loads and its commands.
//
//   class TFrm_kpi : public rw::client::ListWindow {
//       TFrm_kpi() : ListWindow("Frm_kpi") { addCommands({{"增加", [this] { add(); }}, ...}); }
//       void FormShow() override { ...headers...; refresh(); }
//       void setColumnWidths() override { ... }
//   };
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "kind.h"

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace rw::client {

class Grid;
class GridSnapshot;
class WaitPanel;

// The request modes the list windows share, so that tests can tell them
// apart: the window's worker classes use the same numbers.
namespace ListRequest {
enum Mode { Load = 0, Delete = 1, Export = 2, Import = 3, Tidy = 4 };
}

class ListWindow : public QWidget {
    Q_OBJECT
public:
    explicit ListWindow(const QString& objectName, QWidget* parent = nullptr);

    QLineEdit* Edit1; // the kind, as text
    Grid* asg;
    QString kind() const; // Edit1, trimmed

    // The toolbar's commands under the form's names: ToolButtonNClick()
    // runs the Nth command, when the window has one.
    void ToolButton1Click() { runCommand(0); }
    void ToolButton2Click() { runCommand(1); }
    void ToolButton3Click() { runCommand(2); }
    void ToolButton4Click() { runCommand(3); }
    void ToolButton5Click() { runCommand(4); }
    void ToolButton6Click() { runCommand(5); }
    void ToolButton7Click() { runCommand(6); }
    // What the window lists: the opener sets it before the window shows.
    void setKind(Kind kind);

signals:
    // A request of this window has completed (its mode).
    void requestDone(int mode);

protected:
    struct Command {
        QString caption;
        std::function<void()> handler;
    };
    // Toolbar buttons ToolButton1, ToolButton2, ... in this order.
    void addCommands(const std::vector<Command>& commands);

    // Once, when the window is first shown: headers, then the first load.
    virtual void FormShow() = 0;
    // On every resize: the widths of the kind's columns.
    virtual void setColumnWidths() = 0;

    // The docked window's shell, disabled while a request changes data.
    QWidget* shell() const;

    // Loads with the shell disabled and the waiting panel shown; the fill
    // runs on the user-interface thread also when the work failed.
    void startLoad(std::function<void()> work, std::function<void()> fill);

    // Puts record i of a flat list in grid row i + 1: grid column c takes
    // the record's field fields[c], trimmed (nothing for -1).  Answers the
    // record count; an empty list (or one whose first entry is blank) leaves
    // one empty row.
    int fillGrid(const QStringList& list, int stride, const std::vector<int>& fields);

    // Asks, then deletes the selected rows by the ids in idColumn on a
    // worker with the shell disabled; only rows whose delete answered true
    // leave the grid.  Afterwards (once) the tidy work runs, when given and
    // something was deleted; then done, when given, on this thread.
    void deleteSelectedRows(int idColumn, const QString& question, std::function<bool(const QString& id)> deleteOne,
                            std::function<void()> tidy, std::function<void()> done = nullptr);

    // What an import answers: whether it took every row, and, when it did
    // not, what to tell the user (empty: the general explanation).
    struct ImportAnswer {
        bool complete = false;
        QString detail;
    };
    // Asks for a workbook, imports it with the progress bar showing and the
    // shell disabled, says so when the import did not take every row, then
    // reloads through refresh().
    void importWorkbook(std::function<ImportAnswer(QPointer<QProgressBar> bar, const QString& file)> import);
    // Asks for a file name (.xls or .xlsx) and writes the grid as it is shown.
    void exportGrid(std::function<bool(const GridSnapshot& grid, const QString& file)> write);

    virtual void refresh() = 0;

    void setRecordCount(int count);
    // After a fill: rows grow to their texts, and the status counts them.
    void finishFill(int records);
    // The status after rows left the grid.
    void countFromGrid();
    // The texts of a grid row, each trimmed: what an editor is handed.
    QStringList rowTexts(int row) const;
    // A row's hidden id: trimmed, cut at the first "|".
    QString idOfRow(int idColumn, int row) const;
    // The data row whose id column holds this id; -1 when none.
    int rowOfId(int idColumn, const QString& id) const;
    // Whether the selection is exactly one row holding a record.
    bool oneRecordSelected() const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QProgressBar* rp;
    QLabel* RzGlyphStatus1;
    WaitPanel* ls_p;

private:
    void runCommand(size_t index);

    QWidget* m_toolbar;
    std::vector<std::function<void()>> m_commands;
    bool m_shown = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace rw::client
