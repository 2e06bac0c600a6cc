// The template editor: a template's name and rows (one per level of an
// element), checked and saved as a whole.
#pragma once

#include "template_rows.h"
#include "widgets.h"

#include <QPointer>

class QGroupBox;
class QLineEdit;
class QToolButton;
class TFrm_gw_emp_tpl;

namespace rw::client {
class Grid;
class WaitPanel;
}

// The editor's worker modes.
namespace Tadd_tpl_Thread {
enum Mode { CheckName = 0, Save = 2, Load = 3 };
}

class TFrm_add_tpl : public rw::client::RoundedDialog {
    Q_OBJECT
public:
    explicit TFrm_add_tpl(TFrm_gw_emp_tpl* list);

    // Fields as the template list sets them.
    void prepareAdd(const QString& kind);
    void prepareEdit(const QString& kind, const QString& name, const QString& id);

    void loadIndicators(); // 载入指标
    void appendRow(); // 末尾添加行
    void insertRowAfter(); // 行后添加行
    void deleteRow(); // 删除行
    void saveTemplate(); // 保存
    void saveAsNew();           // 另存为: a copy under a new name
    void closeEditor(); // 关闭

    // The same, under the form's own names.
    void RzToolButton1Click() { loadIndicators(); }
    void RzToolButton2Click() { appendRow(); }
    void RzToolButton3Click() { insertRowAfter(); }
    void RzToolButton4Click() { deleteRow(); }
    void RzGlyphStatus3Click() { saveTemplate(); }
    void RzGlyphStatus1Click() { closeEditor(); }

    QLineEdit* txta;    // "add" or "edit"
    QLineEdit* Edit1;   // kind
    QLineEdit* txtid;   // template id, empty when adding
    QLineEdit* RzEdit1; // template name
    QGroupBox* RzGroupBox1;
    rw::client::Grid* asg;
    QToolButton* RzGlyphStatus4; // 另存为, when editing

    TemplateRows::Layout layout() const;
    QString kind() const;

signals:
    void requestDone(int mode);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGrid();
    void setColumnWidths();
    void loadTemplate();
    void fillTemplate(int revision, const QStringList& items);
    // The checks before a save, in order; false after showing a message.
    bool rowsAreSound();
    void startSave(bool asNew);
    QString savedId() const;
    void checkName();
    void nameChecked(int answer); // 1 the name is free, 0 taken
    void save();
    void saved(int answer);       // what the library said of the save
    void stopWaiting();
    void refuse(const QString& text);
    void pressEnter();

    QPointer<TFrm_gw_emp_tpl> m_list;
    rw::client::WaitPanel* ls_p;
    bool m_shown = false;
    int m_dragRow = -1;
    int m_revision = 0;    // of the template as loaded
    bool m_asNew = false;  // the save under way makes a copy
};
