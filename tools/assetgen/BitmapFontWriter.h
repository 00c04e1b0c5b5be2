#pragma once
// Bitmap fonts: {"bitmapFont": "fonts/x.fnt", "chars": "0123456789", "pixels": 32} renders the
// characters with FreeType (white, coverage in alpha) onto one page "x.png" next to the file and
// writes the text form of the .fnt description (info, common, page, chars, kernings).

#include "AssetWriter.h"

namespace assetgen {

class BitmapFontWriter : public AssetWriter {
  public:
    const char* kind() const override { return "bitmapFont"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
