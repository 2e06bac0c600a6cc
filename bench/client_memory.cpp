// The client's side of the benchmark:
//   rankwise-bench-client        shows the staff list of every employee and
//                                prints the peak memory in megabytes
//   rankwise-bench-client tree   opens the staff picker on every employee
//                                and prints the seconds it took
//   rankwise-bench-client sheet PROJECT TEMPLATE JUDGE
//                                opens the judge's scoring sheet and prints
//                                the seconds to its first page
#include "TFrm_gw_emp.h"
#include "Isco.h"
#include "TFrm_gw_emp_tree.h"
#include "TFrm_sco_info.h"
#include "TFrmpg.h"
#include "login_state.h"
#include "sco_state.h"
#include "messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <cstdio>

namespace {

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Nothing is taken from the picker: only its opening is timed.
class NoTarget : public StaffPickerTarget {
public:
    QListWidget* objectList() override { return nullptr; }
    QStringList& assignments() override { return m_list; }
    void showJudges() override {}

private:
    QStringList m_list;
};

int openTree()
{
    NoTarget target;
    TFrm_gw_emp_tree picker(nullptr, &target);
    picker.Edit1->setText(QStringLiteral("3"));
    QSignalSpy built(&picker, &TFrm_gw_emp_tree::requestDone);
    QElapsedTimer clock;
    clock.start();
    picker.show();
    if (!built.wait(60000))
        return 1;
    QApplication::processEvents();
    std::printf("%.3f\n", clock.elapsed() / 1000.0);
    return 0;
}

int openSheet(const QString& project, const QString& templateId, const QString& judge)
{
    LoginState::cur_userid = judge;
    LoginState::login_list = {judge, QStringLiteral("评委"), QString(), QString(), QString()};
    QElapsedTimer clock;
    clock.start();
    // What the task list holds when the judge opens the sheet.
    ScoState::task_list = Isco::Get_sco_Bydata(QStringLiteral("1"), judge);
    ScoState::task_obj_list = Isco::Get_pg_gw_Bydata(judge, QStringLiteral("1"));
    TFrmpg tasks;
    TFrm_sco_info sheet(&tasks);
    sheet.prepare(QStringLiteral("项目"), QStringLiteral("1"), project, templateId);
    QSignalSpy opened(&sheet, &TFrm_sco_info::requestDone);
    sheet.show();
    if (!opened.wait(60000) || sheet.elementCount() == 0)
        return 1;
    QApplication::processEvents();
    std::printf("%.3f\n", clock.elapsed() / 1000.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rw::client::Messages::setHeadless(true);
    if (argc > 1 && QByteArray(argv[1]) == "tree")
        return openTree();
    if (argc > 4 && QByteArray(argv[1]) == "sheet")
        return openSheet(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    QWidget shell;
    shell.resize(1200, 800);
    auto* layout = new QVBoxLayout(&shell);
    auto* list = new TFrm_gw_emp;
    list->Edit1->setText(QStringLiteral("2"));
    layout->addWidget(list);
    QSignalSpy loaded(list, &TFrm_gw_emp::requestDone);
    shell.show();
    if (!loaded.wait(60000))
        return 1;
    QApplication::processEvents();
    std::printf("%.0f\n", peakMegabytes());
    return 0;
}
