// `rankwise --check-libraries`: whether the program finds and can load each
// of its libraries, for installers and support, without a display.
#pragma once

class QTextStream;

namespace rw::client {

// Loads Sbin/<name>.so beside the program for every library and looks up
// its list release; writes one line per library.  Answers how many failed.
int checkLibraries(QTextStream& out);

} // namespace rw::client
