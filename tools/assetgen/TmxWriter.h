#pragma once
// Orthogonal tile maps: {"tmx": "maps/x.tmx", "size": [columns, rows] (default 4 x 3),
// "tile": [w, h] (default 40 x 30), "encoding": "csv" (default) or "xml"}. One tile set whose
// picture ("<base>_tiles.png" next to the map, two tiles wide) is planned as well, and one layer
// "layer1" whose tiles alternate between the two.

#include "AssetWriter.h"

namespace assetgen {

class TmxWriter : public AssetWriter {
  public:
    const char* kind() const override { return "tmx"; }
    void plan(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
