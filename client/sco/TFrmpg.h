// The evaluation tasks of one kind: a judge's projects to score with their
// state ("评估打分"), or, for the administrator, every project with how
// many of its judges have finished and the import of result files
// ("评估结果批量导入").
#pragma once

#include "list_window.h"

// The window's worker modes.
namespace Tpg_Thread {
enum Mode { Load = 0, Import = 2 };
}

class TFrmpg : public rw::client::ListWindow {
    Q_OBJECT
public:
    explicit TFrmpg(QWidget* parent = nullptr);

    void refresh() override;
    void End_pg_asg();          // fills the grid from the task lists

    void ToolButton1Click();    // 评估打分
    void RzToolButton1Click();  // 选择一个项目导入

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
};
