// The demo evaluations the seeding tool adds once the organisation is
// there: for each kind an indicator library, a template, a project with its
// judges and their scores, one judge left unfinished.
#pragma once

#include <string>

namespace rwseed {

struct EvaluationSize {
    int objects = 12; // evaluated posts (and persons); the tool grows the organisation to hold them
    int judges = 5;   // judges of every object, at least 3
};

// Uses the libraries in this Sbin directory; prints what it added.  A kind
// whose demo template exists already is left as it is.  Answers false when
// something could not be saved.
bool seedEvaluations(const std::string& sbin, const EvaluationSize& size);

} // namespace rwseed
