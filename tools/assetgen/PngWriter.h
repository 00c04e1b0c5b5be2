#pragma once
// Encodes a raster as an RGBA PNG with libpng. No time or text chunks, fixed compression, so the
// same raster always gives the same bytes.

#include <string>
#include <vector>

#include "Raster.h"

namespace assetgen {

class PngWriter {
  public:
    // Empty on an encoder failure (with a message on stderr naming `name`).
    static std::vector<unsigned char> encode(const Raster& raster, const std::string& name);
};

}  // namespace assetgen
