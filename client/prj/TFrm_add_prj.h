// The project editor: a project's name, its evaluated objects, each
// object's judges with their weights, and its template.
#pragma once

#include "TFrm_gw_emp_tree.h"
#include "TFrmprj.h"
#include "widgets.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStyledItemDelegate;

namespace rw::client {
class ClickLabel;
class Grid;
}

// The editor's worker modes.
namespace Tadd_prj_Thread {
enum Mode { Load = 0, Preview = 1, Save = 2 };
}

class TFrm_add_prj : public rw::client::RoundedDialog, public StaffPickerTarget {
    Q_OBJECT
public:
    explicit TFrm_add_prj(TFrmprj* list);
    ~TFrm_add_prj() override;

    void prepareAdd(const QString& kind);
    void prepareEdit(const Project& project);

    QLineEdit* txta;     // "add" or "edit"
    QLineEdit* Edit1;    // kind
    QLineEdit* txtid;    // project id, empty when adding
    QLineEdit* txttplid; // the project's template id
    QLineEdit* RzEdit1;  // project name
    QGroupBox* RzGroupBox1;
    QLabel* Label1;      // "选择被评岗位" / "选择被评人员"
    QListWidget* rb1;    // evaluated objects
    rw::client::Grid* asg2; // judges of the selected objects
    rw::client::Grid* asg3; // templates of the kind
    rw::client::Grid* asg4; // preview of the chosen template
    QCheckBox* RzCheckBox1; // 预览
    QGroupBox* RzGroupBox2; // 快速预览

    // The judge assignment list: one entry per object, in the list's order.
    QStringList assign_list;

    void addObjects();     // the object pane's header or add icon
    void deleteObjects();  // the object pane's delete icon
    void addJudges();      // the judge pane's header or add icon
    void deleteJudges();   // the judge pane's delete icon
    void showJudgesOfSelection();
    void togglePreview(); // 预览
    void templateChosen();
    void saveProject(); // 保存
    void closeEditor(); // 关闭

    // The same, under the form's own names.
    void RzCheckBox1Click() { togglePreview(); }
    void templateClick() { templateChosen(); }
    void RzGlyphStatus3Click() { saveProject(); }
    void RzGlyphStatus1Click() { closeEditor(); }

    // StaffPickerTarget
    QListWidget* objectList() override { return rb1; }
    QStringList& assignments() override { return assign_list; }
    void showJudges() override { showJudgesOfSelection(); }

signals:
    void requestDone(int mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What the editor loads, the project's revision first.
    struct LoadedProject {
        QStringList templates;
        int revision = -2; // unknown until read
        QStringList projects, objects, judges;
    };

    QString kind() const;
    QString objectWord() const;
    void load();
    QStringList selectedObjects() const;
    void weightEdited(int row, const QString& weight);
    void openPicker(const QString& mode, bool selectAll);
    void loaded(const LoadedProject& found);
    void fillPreview(const QStringList& records);
    void selectOnly(const QString& object);
    bool checkBeforeSave(); // names, template, judges, then the weight check
    // Saves; scoresToDrop names the judges of objects ("object id|judge id")
    // whose stored choices the administrator agreed may go.
    void save(const QStringList& scoresToDrop);
    void confirmScoresLost(const QStringList& lost);
    // agreedToDrops: the save named choices the administrator let go.
    void saved(int answer, bool agreedToDrops); // answer: what the library said of the save

    QPointer<TFrmprj> m_list;
    QWidget* m_objectPane;
    QWidget* m_judgePane;
    QStyledItemDelegate* m_weights;
    bool m_shown = false;
    int m_revision = 0; // of the project as loaded
};
