#pragma once
// Physics bodies: {"physics": "x.plist", "ptm": 32, "bodies": {"name": {"anchor": [0.5, 0.5],
// "fixtures": [{"type": "POLYGON", "polygons": [[[x, y], ...], ...]} |
// {"type": "CIRCLE", "radius": r, "position": [x, y]}]}}} writes "metadata" (format 1, ptm_ratio)
// and "bodies" with every fixture member (filters, friction, density, restitution, sensor flag,
// userdataCbValue). Without bodies: one body "body" with a 64 x 64 square.

#include "AssetWriter.h"

namespace assetgen {

class PhysicsBodyWriter : public AssetWriter {
  public:
    const char* kind() const override { return "physics"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
