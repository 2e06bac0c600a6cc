// The evaluation tasks of one kind: a judge's projects to score with their
// state ("评估打分"), or, for the administrator, every project with how
// many of its judges have finished and the import of result files
// ("评估结果批量导入").
#pragma once

#include "list_window.h"

#include <QStringList>

// The window's worker modes.
namespace Tpg_Thread {
enum Mode { Load = 0, Import = 2 };
}

// What the task list shows, as one load answered it.
struct TaskLists {
    QStringList tasks;   // project id, name, template id, state
    QStringList objects; // project id, name, object id, duty, department [, department]

    // Strings per object record: 5 for posts, 6 for persons.
    static int objectStride(rw::client::Kind kind) { return kind == rw::client::Kind::Posts ? 5 : 6; }
};

class TFrmpg : public rw::client::ListWindow {
    Q_OBJECT
public:
    explicit TFrmpg(QWidget* parent = nullptr);

    void refresh() override;
    void showTasks(const TaskLists& lists);
    // The evaluated objects of the tasks shown, as the last load answered
    // them; the scoring sheet takes its project's from here.
    const QStringList& taskObjects() const { return m_lists.objects; }

    void scoreSelected(); // 评估打分
    void importResults(); // 选择一个项目导入

    // The same, under the form's own names.
    void RzToolButton1Click() { importResults(); }

    // The sheet reports a project its judge has finished.
    void setState(const QString& projectId, const QString& state);

    static constexpr int kStateColumn = 3;
    static constexpr int kIdColumn = 4;
    static constexpr int kTemplateColumn = 5;

protected:
    void FormShow() override;
    void setColumnWidths() override;

private:
    bool oneTaskChosen() const;

    // After an import: the project to choose again, and what it stored.
    QString m_selectAfterLoad;
    QString m_importNote;
    TaskLists m_lists;
};
