// The scoring pages, built into the program from web/pages/: plain HTML,
// CSS and JavaScript, with nothing fetched from elsewhere.
#pragma once

#include <string_view>

namespace rw::web {

struct Page {
    std::string_view text;
    const char* type;
};

namespace pages {
extern const Page index;
extern const Page script;
extern const Page style;
} // namespace pages

} // namespace rw::web
