#pragma once
// Sounds: {"mp3": "sound/x.mp3", "seconds": 0.5} encodes a quiet tone of that length (default
// 0.3 s) with LAME, mono 22 050 Hz, constant 64 kbit/s, with the info tag that tells decoders
// the encoder delay and padding, so the decoded length is the requested one.
// "frequency": Hz of the tone (default derived from the name, 300..900).

#include "AssetWriter.h"

namespace assetgen {

class Mp3Writer : public AssetWriter {
  public:
    const char* kind() const override { return "mp3"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
