// The evaluation projects of one kind: each with its evaluated objects and
// judges; add, edit, delete (with the project's scores) and search.
#pragma once

#include "list_window.h"

#include <QStringList>

// The window's worker modes.
namespace Tprj_Thread {
using namespace rw::client::ListRequest;
}

// What the project list shows, as one load or search answered it.
struct ProjectLists {
    QStringList projects; // project id, name, template id
    QStringList objects;  // project id, object name, object id
    QStringList judges;   // project id, judge name, judge id

    // The projects of the kind whose name holds the text (all for an
    // empty one), with the objects and judges of the kind's projects.
    static ProjectLists load(const QString& name, const QString& kind);
};

// One project, as the list hands it to the editor.
struct Project {
    QString kind;
    QString name;
    QString templateId;
    QString id;
};

class TFrmprj : public rw::client::ListWindow {
    Q_OBJECT
public:
    explicit TFrmprj(QWidget* parent = nullptr);

    void refresh() override;   // reload, no row forced
    // A reload that selects this project again (after it was saved).
    void reloadSelecting(const QString& id);
    void showProjects(const ProjectLists& lists);

    void addProject(); // 增加
    void editSelected(); // 修改
    void deleteSelected(); // 删除
    void reload(); // 刷新
    void searchProjects(); // 查询

    static constexpr int kTemplateColumn = 3;
    static constexpr int kIdColumn = 4;

protected:
    void FormShow() override;
    void setColumnWidths() override;

private:
    void load();

    QString m_reselectId; // the project to select again after a reload; empty for none
};
