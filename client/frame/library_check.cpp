/*
 * Tries to load each of six libraries from Sbin beside the program, writes one line per library
 * and answers how many failed.
 */
#include "library_check.h"

#include "library_binding.h"
#include "program_paths.h"

#include <QFile>
#include <QTextStream>

#include <dlfcn.h>

namespace rw::client {

int checkLibraries(QTextStream& out)
{
    int failed = 0;
    for (const char* library : {"emp", "kpi", "tpl", "prj", "sco", "Iquery"}) {
        const QString path = programDirectory() + QStringLiteral("Sbin/") + libraryFileName(library);
        // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies
        // fails here rather than later.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            out << path << ": " << QString::fromLocal8Bit(dlerror()) << Qt::endl;
            ++failed;
            continue;
        }
        // Loading alone is not enough: a missing rw_list_free also counts as a failure.
        if (!dlsym(handle, "rw_list_free")) {
            out << path << ": rw_list_free is missing" << Qt::endl;
            ++failed;
        } else {
            out << path << ": ok" << Qt::endl;
        }
        dlclose(handle);
    }
    return failed;
}

} // namespace rw::client
