// Importing judges' result files into a project.  The files are read first,
// with no lock held and nothing open on the database; then, in one short
// transaction, every file is checked against the project as it stands at
// that moment and all of them are stored, or none.
#pragma once

#include "abi/rankwise_abi.h"
#include "db/driver.h"
#include "result_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rw::sco {

// A result file as read, its choices not yet checked against the project.
struct ReadResults {
    std::string name; // the file's name, for messages
    std::vector<ResultChoice> choices;
};

// Reads each file, advancing the progress by one a file; "" when all were
// read, otherwise a message naming the file and the reason.  Touches no
// database.
std::string readResults(const std::vector<std::string>& files, std::vector<ReadResults>& read,
                        const RwProgress* progress);

// What storing answers: "" when every file's choices were stored, with how
// many results (one judge's scoring of one object) they held; otherwise a
// message naming the file and the reason, and nothing stored.
struct Stored {
    std::string refusal;
    int results = 0;
};
Stored storeResults(db::Connection& db, const std::vector<ReadResults>& files, std::int64_t project, int kind);

// The progress has one step a file and one for storing.
void reportTotal(const RwProgress* progress, int files);
void reportStored(const RwProgress* progress, int files);

} // namespace rw::sco
