// The staff structure picker ("人员结构"): departments, posts and employees
// as a tree, from which the project editor takes its evaluated posts (mode
// "1"), evaluated persons ("3") or judges ("2").
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the picker writes into: the editor's object list, its judge
// assignment list, and its judge display.
class StaffPickerTarget {
public:
    virtual ~StaffPickerTarget() = default;
    virtual QListWidget* objectList() = 0;
    virtual QStringList& assignments() = 0;
    virtual void showJudges() = 0;
};

// The picker's worker modes.
namespace Ttree_Thread {
enum Mode { Departments = 0, Posts = 1, Employees = 2 };
}

class TFrm_gw_emp_tree : public QDialog {
    Q_OBJECT
public:
    TFrm_gw_emp_tree(QWidget* parent, StaffPickerTarget* target);

    QLineEdit* Edit1;            // mode: "1" posts, "3" persons, "2" judges
    QTreeWidget* RzTreeView1;
    QToolButton* RzGlyphStatus2; // 全选

    // Node levels: 1 department, 2 post, 3 employee; 0 for "暂无".
    static int levelOf(const QTreeWidgetItem* node);
    static QString idOf(const QTreeWidgetItem* node);

    void checkAll(); // 全选
    void confirmChoice(); // 确定
    void closePicker(); // 关闭

    // The same, under the form's own names.
    void RzGlyphStatus2Click() { checkAll(); }
    void RzGlyphStatus3Click() { confirmChoice(); }
    void RzGlyphStatus1Click() { closePicker(); }

signals:
    void requestDone(int mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString mode() const;
    void buildTree(const QStringList& departments, const QStringList& posts, const QStringList& employees);
    void expanding(QTreeWidgetItem* node);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, const QString& id, int level);

    StaffPickerTarget* m_target;
    bool m_shown = false;
};
