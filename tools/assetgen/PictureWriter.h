#pragma once
// Pictures: an RGBA PNG of a given size ("size": [w, h], default 64 x 64) filled with a colour
// derived from its path and showing the path, with an optional alpha shape:
//   "shape": "mask"    opaque ellipse inscribed in the picture, transparent corners;
//            "hole"    transparent ellipse in the rectangle "hole": [x, y, w, h] (default the
//                      middle half);
//            "polygon" opaque inside "polygon": [[x, y], ...] (pixels, y down), transparent outside.
// "alpha": n gives every opaque pixel that alpha; "colour": [r, g, b] replaces the derived colour;
// "label": false leaves the name out; "variants": ["_s", "_l", ...] also writes each suffix before
// the extension ("a/b.png" -> "a/b_s.png"), same size and shape, its own colour and name.

#include "AssetWriter.h"
#include "Raster.h"

namespace assetgen {

class PictureWriter : public AssetWriter {
  public:
    const char* kind() const override { return "picture"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;

    // The raster an entry describes, for writers that place pictures on pages.
    static bool render(const std::string& path, const rapidjson::Value& entry, AssetPack& pack, Raster& out);
    // "a/b.png" + "_s" -> "a/b_s.png".
    static std::string variantPath(const std::string& path, const std::string& suffix);
};

}  // namespace assetgen
