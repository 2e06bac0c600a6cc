// The frame every search dialog of a list window is made of: the hidden
// kind (or mode) field, a column of captioned fields, "查询" and "关闭", and
// the query request that refills the list window and closes the dialog.  A
// search dialog's own file holds only its fields and its query.
//
//   TFrm_s_tpl(list) : SearchDialog(list, "Frm_s_tpl", 140) { RzEdit1 = addNameField("模板名称："); }
//   void search() override
//   {
//       auto lists = std::make_shared<TemplateLists>();
//       runQuery(Ts_tpl_Thread::Query, [=] { *lists = ...; }, [=] { m_list->showTemplates(*lists); });
//   }
#pragma once

#include "widgets.h"

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace rw::client {

class SearchDialog : public RoundedDialog {
    Q_OBJECT
public:
    SearchDialog(QWidget* list, const QString& objectName, int height);

    QLineEdit* Edit1; // the kind or mode, copied from the list window

    virtual void search() = 0; // 查询
    void closeDialog(); // 关闭

    // The same, under the form's own names.
    void RzGlyphStatus3Click() { search(); }
    void RzGlyphStatus1Click() { closeDialog(); }

signals:
    void requestDone(int mode);

protected:
    // The trimmed kind or mode.
    QString kind() const;

    // A captioned row of the form: a name field, or a combo box offering
    // "请选择" until it is filled.
    QLineEdit* addNameField(const QString& caption);
    QComboBox* addChoice(const QString& caption, const char* name, QLabel** label = nullptr);

    // Runs the query on a worker with the dialog disabled; then, on this
    // thread, fills the list window and closes the dialog.
    void runQuery(int mode, std::function<void()> work, std::function<void()> fill);

private:
    QGridLayout* m_fields;
};

} // namespace rw::client
