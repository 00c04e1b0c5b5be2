#pragma once
// Particle systems: {"particle": "particles/x.plist", "duration": 0.5} writes the engine's
// particle property list (gravity emitter, 20 particles) with that emitter duration in seconds;
// -1 runs without end. "texture" names the particle picture relative to the plist's folder
// (default "<base>.png", planned as a 16 x 16 disc); "values": {...} replaces or adds keys.

#include "AssetWriter.h"

namespace assetgen {

class ParticleWriter : public AssetWriter {
  public:
    const char* kind() const override { return "particle"; }
    void plan(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
