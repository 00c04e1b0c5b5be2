#pragma once
// Texture atlases in the skeleton runtime's text form, with their page picture. The text begins
// with an empty line (readers take a page name only after one), names one page "<base>.png" next
// to the atlas with size, format, filter and repeat lines, then every region unrotated with xy,
// size, orig, offset and index. The page PNG has exactly the page size and shows each region's
// name on the region's own colour. Lines end in LF.
//
// As a manifest kind: {"atlas": "x.atlas", "regions": ["a", {"name": "b", "size": [w, h]}]}
// (default region size 40 x 40).

#include <string>
#include <vector>

#include "AssetWriter.h"

namespace assetgen {

class AtlasWriter : public AssetWriter {
  public:
    struct Region {
        std::string name;
        int width = 40, height = 40;
    };

    const char* kind() const override { return "atlas"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;

    // Writes the atlas text and its page. Region names must be unique (the first of a name wins).
    static bool writeAtlas(const std::string& path, const std::vector<Region>& regions, AssetPack& pack);
};

}  // namespace assetgen
