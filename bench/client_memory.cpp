// The client's side of the benchmark:
//   rankwise-bench-client        shows the staff list of every employee and
//                                prints the peak memory in megabytes
//   rankwise-bench-client tree   opens the staff picker on every employee
//                                and prints the seconds it took
//   rankwise-bench-client sheet PROJECT TEMPLATE JUDGE
//                                opens the judge's scoring sheet and prints
//                                the seconds to its first page
//   rankwise-bench-client stats PROJECT VIEW
//                                queries a posts project in the statistics
//                                window (view 0 every post, 1 every judge, 2
//                                the raw summary) and prints the seconds from
//                                the click to the grid on screen
#include "TFrm_gw_emp.h"
#include "Iprj.h"
#include "Isco.h"
#include "TFrm_gw_emp_tree.h"
#include "TFrm_sco_info.h"
#include "TFrm_search.h"
#include "TFrmpg.h"
#include "grid.h"
#include "login_state.h"
#include "messages.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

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
    TFrmpg tasks;
    tasks.showTasks({Isco::Get_sco_Bydata(QStringLiteral("1"), judge), Isco::Get_pg_gw_Bydata(judge, QStringLiteral("1"))});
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

int queryStatistics(const QString& project, int view)
{
    QWidget shell;
    shell.resize(1200, 800);
    auto* layout = new QVBoxLayout(&shell);
    auto* search = new TFrm_search;
    search->Edit2->setText(QStringLiteral("1"));
    layout->addWidget(search);
    QSignalSpy done(search, &TFrm_search::requestDone);
    shell.show();
    if (!done.wait(60000))
        return 1;
    search->RzComboBox1->setCurrentIndex(search->RzComboBox1->findData(project));
    QRadioButton* views[] = {search->RzRadioButton1, search->RzRadioButton2, search->RzRadioButton3};
    views[view]->click();
    if (view == 2) {
        search->RzComboBox2->setCurrentIndex(1);
    } else {
        const QStringList pairs = Iprj::Get_prj_emp_prjid(project, view, QStringLiteral("1"));
        QStringList names, ids;
        for (int at = 0; at + 1 < pairs.size(); at += 2) {
            ids.append(pairs[at]);
            names.append(pairs[at + 1]);
        }
        search->takeSelection(names.join(QLatin1Char(',')), ids.join(QLatin1Char(',')));
    }
    const int last = view == 2 ? Tsearch_Thread::Totals : Tsearch_Thread::Details;
    done.clear();
    QElapsedTimer clock;
    clock.start();
    search->RzBitBtn1Click();
    auto finished = [&] {
        for (const QList<QVariant>& call : done)
            if (call.at(0).toInt() == last)
                return true;
        return false;
    };
    while (!finished())
        if (!done.wait(60000))
            return 1;
    QApplication::processEvents(); // painted
    if (!search->resultArea->isVisible() || search->asg1->rowCount() < 3)
        return 1;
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
    if (argc > 3 && QByteArray(argv[1]) == "stats")
        return queryStatistics(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]) % 3);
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
