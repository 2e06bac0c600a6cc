// Shows the staff list window with every employee of the database and
// prints the client's peak memory in megabytes, for the benchmark.
#include "TFrm_gw_emp.h"
#include "messages.h"

#include <QApplication>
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rw::client::Messages::setHeadless(true);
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
