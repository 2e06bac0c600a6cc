// A room of judges against the scoring server, all on one event loop in
// this process: judges who log in at once and save over their own
// kept-alive connections (back to back, or every 10 to 20 seconds), phones
// that opened the page and went idle, slow networks that drip a header, and
// new visitors opening the page meanwhile.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rwbench::room {

// Times of one kind of request, in milliseconds, and how many failed.
struct Timings {
    std::vector<double> ms;
    long failed = 0;
    long reconnected = 0; // a kept-alive connection the server had closed
    double percentile(double p) const;
    double slowest() const;
};

struct Shape {
    int port = 0;
    int judges = 300;
    std::chrono::seconds backToBack{10}; // each room's saves
    int idle = 1500;                     // phones that opened the page and went idle
    int slow = 300;                      // connections that drip a header line
    std::chrono::seconds dripEvery{4};
    std::chrono::seconds paced{60};      // judges saving every 10 to 20 s, for this long
};

struct Results {
    Timings logins;
    Timings room, crowded, paced; // saves
    Timings visitors;             // a new visitor's page and session
    double roomSeconds = 0, crowdedSeconds = 0;
    int idleHeld = 0, slowHeld = 0; // open at the crowded room's end
    long slowCut = 0;               // slow connections the server closed
    // The levels each judge's last answered save stored, per object: what
    // the database must hold afterwards.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> lastSaved;
};

// Runs the room against the server on 127.0.0.1 and answers what it saw.
// Judges are the accounts 8001 on, password "1"; connections come from
// several loopback addresses, as a room's phones come from several.
Results run(const Shape& shape);

} // namespace rwbench::room
