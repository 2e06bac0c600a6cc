// The server's address as a QR code, drawn as SVG, for judges in the room
// to scan.
#pragma once

#include <string>

namespace rw::web {

// An SVG image of the text's QR code; empty when it cannot be encoded.
std::string qrSvg(const std::string& text);

} // namespace rw::web
