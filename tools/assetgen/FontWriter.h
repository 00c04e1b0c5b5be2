#pragma once
// TrueType fonts: {"font": "fonts/x.ttf"} copies the generator's font file (DejaVu Sans) there,
// byte for byte, so labels render real glyphs.

#include "AssetWriter.h"

namespace assetgen {

class FontWriter : public AssetWriter {
  public:
    const char* kind() const override { return "font"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
