// Loads a run-time library from app/Sbin the way the client does: by path,
// each export looked up by its name.
#pragma once

#include "abi/loaded_library.h"

#include <string>

namespace rwtest {

std::string appDirectory();

class Library : public rw::LoadedLibrary {
public:
    explicit Library(const std::string& name) : rw::LoadedLibrary(appDirectory() + "/Sbin/" + name + ".so") {}
};

} // namespace rwtest
