// Narrows the post or staff list to a department and a category or post.
#pragma once

#include "search_dialog.h"

#include <QPointer>

#include <functional>

class TFrm_gw_emp;

// The search dialog's worker modes.
namespace Ts_gw_Thread {
enum Mode { Departments = 0, Categories = 1, Query = 2, Posts = 3 };
}

class TFrm_s_gw : public rw::client::SearchDialog {
    Q_OBJECT
public:
    explicit TFrm_s_gw(TFrm_gw_emp* list);

    QComboBox* RzComboBox1; // departments
    QComboBox* RzComboBox2; // categories (posts mode) or posts (staff mode)
    QLabel* Label2;

    void departmentChosen();

    // The same, under the form's own names.
    void RzComboBox1Change() { departmentChosen(); }
    void search() override; // 查询

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void fill(int requestMode, QComboBox* combo, const QString& sql, std::function<void()> next);

    QPointer<TFrm_gw_emp> m_list;
    bool m_shown = false;
};
