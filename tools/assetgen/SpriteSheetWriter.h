#pragma once
// Sprite sheets: {"spriteSheet": "x.plist", "frames": ["f1.png", {"name": "f2.png", "size": [w, h]},
// ...]} draws each frame as a picture of its own (default 32 x 32, showing its name), packs them
// unrotated on one page "x.png" next to the plist and writes the format-2 frame list (frame,
// offset, rotated, sourceColorRect, sourceSize; metadata with the page file and size).

#include "AssetWriter.h"

namespace assetgen {

class SpriteSheetWriter : public AssetWriter {
  public:
    const char* kind() const override { return "spriteSheet"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
