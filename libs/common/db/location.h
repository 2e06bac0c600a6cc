// Where the shared database lives.
#pragma once

#include <string>

namespace rw::db {

// The places the program keeps its data in.
struct DataPlaces {
    std::string programDir;  // the running program's directory
    std::string siteConfig;  // names a site-wide data directory when it exists
    std::string userDataHome; // the user's data directory ($XDG_DATA_HOME)
};

// The places of this run: /etc/rankwise/data-dir and $XDG_DATA_HOME (else
// ~/.local/share).
DataPlaces dataPlaces(const std::string& programDir);

// The directory (with its trailing separator) that holds database/: beside
// the program in a build tree or any writable program directory; for an
// installed program (one that carries the file `installed`, or whose
// directory cannot be written) the site-wide directory named by the first
// line of the site configuration when there is one (a full path), otherwise
// <user data home>/rankwise/.
std::string dataDirectory(const DataPlaces& places);

// RANKWISE_DB when set; otherwise the first line of database/server.url in
// the data directory, or else beside the program, when such a file exists
// (a server's URL); otherwise database/Gw_db.db in the data directory.
// The files are read once per run.
std::string databaseLocation();
std::string databaseLocationFor(const DataPlaces& places);
std::string databaseLocationFor(const std::string& programDir);

// Where the safety copies of an embedded database are kept: beside it.
std::string safetyFolderFor(const std::string& databaseFile);

// The directory of the running program, with a trailing separator.
std::string programDirectory();

} // namespace rw::db
