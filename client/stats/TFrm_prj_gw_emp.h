// Choosing, for one project, the evaluated objects or the judges whose
// details the statistics window shows.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QToolButton;
class TFrm_search;

// The dialog's worker mode.
namespace Tsearch_for_Thread {
enum Mode { Load = 0 };
}

class TFrm_prj_gw_emp : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_prj_gw_emp(TFrm_search* search);

    // The caption, the list kind ("0" objects, "1" judges), the kind and the project.
    void prepare(const QString& caption, const QString& listKind, const QString& kind, const QString& projectId);

    QLineEdit* Edit1; // list kind
    QLineEdit* Edit2; // kind
    QLineEdit* Edit3; // project id
    QListWidget* rb1;
    QStringList sel_list; // id, name pairs as the project library answered

    void selectAll();  // 全选
    void confirm();    // 确定
    void leave();      // 关闭

signals:
    void requestDone(int mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<TFrm_search> m_search;
    bool m_shown = false;
};
