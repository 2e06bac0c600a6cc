// The scoring sheet: a judge ticks one level per element for each object
// of a project, two elements a page, and saves object by object.
#pragma once

#include "widgets.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidgetItem;
class QToolButton;
class TFrmpg;

namespace rw::client {
class Grid;
}

// The sheet's worker modes.
namespace Tpg_info_Thread {
enum Mode { Open = 0, Save = 3, Reread = 4 };
}

class TFrm_sco_info : public rw::client::RoundedDialog {
    Q_OBJECT
public:
    explicit TFrm_sco_info(TFrmpg* tasks);

    void prepare(const QString& projectTitle, const QString& kind, const QString& projectId,
                 const QString& templateId);

    QLineEdit* Edit1;       // project id
    QLineEdit* Edit2;       // template id
    QLineEdit* Edit3;       // kind
    QLineEdit* RzEdit1;     // post (or person)
    QLineEdit* RzEdit2;     // department (or post)
    QPlainTextEdit* RzRichEdit1; // project title
    QPlainTextEdit* RzRichEdit2; // duty summary
    QLabel* objectCaption;  // "待评估岗位" / "待评估员工"
    rw::client::Grid* asg;  // the page of the template
    rw::client::Grid* asg1; // the objects

    // The working choices: "object,dimension id,element id,level id,points".
    QStringList choice_list;
    QStringList elem_list, level_list;
    int page_start = 0, page_no = 0;

    void firstPage();  // 首页
    void previousPage(); // 上页
    void nextPage();   // 下页
    void lastPage();   // 尾页
    void save();       // 保存
    void clear();      // 清空
    void leave();      // 退出
    void exportResults(); // 结果导出
    void objectChosen(); // an object chosen
    void levelTicked(int row);

    // The same, under the form's own names.
    void asg1Click() { objectChosen(); }
    void asgCheckBoxClick(int row) { levelTicked(row); }

    int elementCount() const { return static_cast<int>(elem_list.size()) / 4; }
    int pageCount() const { return (elementCount() + 1) / 2; }
    QString currentObject() const;
    bool hasUnsavedTicks() const { return !m_dirty.isEmpty(); }

signals:
    void requestDone(int mode);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    QString kind() const;
    QString project() const;
    void opened(const QStringList& saved);
    void fillObjects();
    void showObjectHeader();
    void buildPage();
    void setTotal(int row);
    bool complete(const QString& object) const;
    QStringList levelsOf(const QString& object) const;
    void saved(bool stored, const QString& object, const QStringList& reread);
    void colourObjects();
    int objectRow(const QString& object) const;
    void takeStoredChoices(const QString& object, const QStringList& stored);

    QPointer<TFrmpg> m_tasks;
    QStringList m_objects; // the task list's object records, as prepare() found them
    QSet<QString> m_dirty; // objects with ticks not yet saved
    bool m_shown = false;
    bool m_building = false;
    bool m_loaded = false;
};
