// The indicator picker of the template editor: indicator levels of the
// template's kind, narrowed by dimension and element, are chosen into a
// lower grid and handed to the editor's grid.
#pragma once

#include "template_rows.h"
#include "widgets.h"

#include <QPointer>

class QLabel;
class QListWidget;
class QRadioButton;
class TFrm_add_tpl;

namespace rw::client {
class ClickLabel;
class Grid;
class WaitPanel;
}

// The picker's worker modes.
namespace Tload_kpi_Thread {
enum Mode { Indicators = 0, Dimensions = 1, Elements = 2 };
}

class TFrm_load_kpi : public rw::client::RoundedDialog {
    Q_OBJECT
public:
    explicit TFrm_load_kpi(TFrm_add_tpl* editor);

    rw::client::Grid* asg1; // the indicators offered
    rw::client::Grid* asg2; // the rows chosen
    QListWidget* RzListBox1; // dimensions
    QListWidget* RzListBox2; // elements
    rw::client::ClickLabel* Image1; // toggles the filter strip
    rw::client::ClickLabel* Image2; // the arrow between the grids
    QRadioButton* RzRadioButton1; // 覆盖
    QRadioButton* RzRadioButton2; // 追加

    void toggleFilterStrip(); // expand or collapse the filter strip
    void dimensionChosen(); // a dimension chosen
    void elementChosen(); // an element chosen
    void copyChosenDown(); // the arrow: chosen upper rows down
    void deleteSelectedRows(); // 删除行
    void finishLoading(); // 完成
    void closeDialog(); // 关闭

    // The same, under the form's own names.
    void Image1Click() { toggleFilterStrip(); }
    void RzListBox1Click() { dimensionChosen(); }
    void RzListBox2Click() { elementChosen(); }
    void Image2Click() { copyChosenDown(); }
    void RzToolButton1Click() { deleteSelectedRows(); }
    void RzGlyphStatus3Click() { finishLoading(); }
    void RzGlyphStatus1Click() { closeDialog(); }

    bool filterExpanded() const { return m_expanded; }

signals:
    void requestDone(int mode);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString kind() const;
    TemplateRows::Layout layout() const;
    void setUpGrid(rw::client::Grid* grid);
    void setColumnWidths();
    void loadIndicators(const QString& elementId);
    void loadPairs(int mode, int selector, const QString& parentId);
    void fillIndicators(const QStringList& records);
    void fillDimensions(const QStringList& pairs);
    void fillElements(const QStringList& pairs);
    void copyChosen();

    QPointer<TFrm_add_tpl> m_editor;
    QWidget* m_strip;
    QLabel* m_dimensionCaption;
    QLabel* m_elementCaption;
    QWidget* m_gap;
    rw::client::WaitPanel* ls_p;
    bool m_shown = false;
    bool m_expanded = false;
    bool m_dragging = false;
    int m_generation = 0; // completions of superseded requests are dropped
};
