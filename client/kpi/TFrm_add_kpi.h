// The editor of one indicator level, opened by the indicator window.
#pragma once

#include "widgets.h"

#include <QPointer>
#include <QStringList>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class TFrm_kpi;

// The editor's worker modes.
namespace Tadd_kpi_Thread {
enum Mode { Save = 0 };
}

class TFrm_add_kpi : public rw::client::RoundedDialog {
    Q_OBJECT
public:
    explicit TFrm_add_kpi(TFrm_kpi* list);

    // Fields as the indicator window sets them.
    void prepareAdd();
    // The indicator as its grid row shows it (rowTexts()).
    void prepareEdit(const QStringList& row);

    void saveIndicator(); // 保存
    void closeEditor(); // 关闭

    // The same, under the form's own names.
    void RzGlyphStatus3Click() { saveIndicator(); }
    void RzGlyphStatus1Click() { closeEditor(); }

    QGroupBox* RzGroupBox1;
    QLineEdit* RzEdit1;      // dimension
    QLineEdit* RzEdit2;      // element
    QPlainTextEdit* RzMemo2; // element summary (kind "2")
    QLineEdit* RzEdit3;      // weight, read-only
    QLineEdit* RzEdit4;      // level
    QPlainTextEdit* RzMemo1; // level definition
    QLineEdit* RzEdit5;      // point value
    QLineEdit* txtlb;        // kind
    QLineEdit* txta;         // "add" or "edit"
    QLineEdit* txtid;        // id of the level edited

signals:
    void requestDone(int mode);

private:
    void saveDone(int answer); // the library's answer: 1 saved, 0 the level exists
    bool competency() const;
    // The box's lines, each trimmed, joined with nothing between them.
    static QString joinedLines(const QPlainTextEdit* box);

    QPointer<TFrm_kpi> m_list;
    QWidget* m_summaryRow;
};
