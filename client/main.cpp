// Rankwise: the login window opens; everything else follows from a login.
#include "frame/TFrmlog.h"
#include "frame/artwork.h"
#include "frame/library_check.h"
#include "frame/look.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTextStream>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--check-libraries") == 0) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        return rw::client::checkLibraries(out) == 0 ? 0 : 1;
    }

    QApplication app(argc, argv);
    // Qt's own dialogs (choosing a file or a folder) speak Chinese too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    rw::client::look::installFontSubstitutes();
    app.setFont(rw::client::look::songti(12));
    app.setWindowIcon(QIcon(rw::client::artwork::applicationIcon(256)));
    // The menu entry names the program; the windows belong to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("rankwise"));
    // The login window ends the program, not the last window to close.
    app.setQuitOnLastWindowClosed(false);

    TFrmlog login;
    login.show();
    return app.exec();
}
