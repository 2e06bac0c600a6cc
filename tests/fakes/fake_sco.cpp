// A stand-in scoring library whose result import stops half-way until the
// test lets it go, so a window can be closed while an import is under way.
// The test reaches the two controls below by loading this same file.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex gate;
std::condition_variable changed;
bool importing = false;
bool letGo = false;

void report(const RwProgress* progress, void (*RwProgress::*call)(void*, int), int value)
{
    if (progress && progress->*call)
        (progress->*call)(progress->ctx, value);
}

} // namespace

extern "C" {

RW_EXPORT RwList* Load_result_Excel(const RwProgress* progress, const RwList*, const char*, const char*)
{
    report(progress, &RwProgress::set_total, 2);
    report(progress, &RwProgress::set_position, 1);
    {
        std::unique_lock lock(gate);
        importing = true;
        changed.notify_all();
        changed.wait(lock, [] { return letGo; });
    }
    report(progress, &RwProgress::set_position, 2);
    return rw::makeList({"", "2", "4"});
}

// For the test: waits until an import is under way, and lets it finish.
RW_EXPORT void fake_wait_for_import()
{
    std::unique_lock lock(gate);
    changed.wait(lock, [] { return importing; });
}

RW_EXPORT void fake_finish_import()
{
    std::lock_guard lock(gate);
    letGo = true;
    changed.notify_all();
}

} // extern "C"
