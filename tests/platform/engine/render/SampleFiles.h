#pragma once
// Small encoded files the render tests write themselves: base64 text, zlib and gzip streams, and
// TIFF pictures written with libtiff.

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace render_test {

std::string base64(const std::vector<unsigned char>& bytes);
// One zlib stream, or a gzip file with `gzip`.
std::vector<unsigned char> deflate(const std::vector<unsigned char>& bytes, bool gzip);

struct TiffPicture {
    int width = 4, height = 4;
    int samples = 4;               // 1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha
    int compression = 1;           // a TIFF compression scheme (1: none)
    bool associatedAlpha = false;  // alpha stored premultiplied
    int tileSide = 0;              // a multiple of 16; 0 writes strips
    int rowsPerStrip = 0;          // 0: libtiff's choice
    // Straight-alpha colour of pixel (x, y), y down; grey pictures take the red channel.
    std::function<engine::Color4B(int, int)> pixel;
};
// The bytes of the picture as a TIFF file.
std::vector<unsigned char> encodeTiff(const TiffPicture& picture);

}  // namespace render_test
