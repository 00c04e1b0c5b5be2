#pragma once
// Bezier paths: {"bezier": "x.plist", "points": [[ax, ay, ix, iy, ox, oy], ...],
// "curves": [[0, 1, 2], ...]} writes "points" as "{ax,ay}|{ix,iy}|{ox,oy}" and "curves" as
// "0,1,2". Without points, a three-point path with one curve through them. Indices must lie
// within the points.

#include "AssetWriter.h"

namespace assetgen {

class BezierWriter : public AssetWriter {
  public:
    const char* kind() const override { return "bezier"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
