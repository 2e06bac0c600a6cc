/*
 * Encodes text as a QR symbol with libqrencode and draws it as SVG: one path of unit squares on a
 * white background, inside a four-module quiet zone.
 */
#include "qr_code.h"

#include <qrencode.h>

namespace rw::web {

std::string qrSvg(const std::string& text)
{
    // Version 0 lets the library choose the smallest symbol that fits, at error level M in 8-bit
    // mode. A null result gives the empty answer.
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    // A 21-module symbol gives a 29-unit viewBox, and the dark module at (0,0) is drawn at (4,4).
    const int width = code->width, quiet = 4, size = width + 2 * quiet;
    std::string path;
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            if (code->data[y * width + x] & 1)
                path += "M" + std::to_string(x + quiet) + "," + std::to_string(y + quiet) + "h1v1h-1z";
    QRcode_free(code);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(size) + " " +
           std::to_string(size) + "\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" "
           "fill=\"#fff\"/><path fill=\"#000\" d=\"" + path + "\"/></svg>";
}

} // namespace rw::web
