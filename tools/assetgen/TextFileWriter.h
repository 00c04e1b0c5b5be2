#pragma once
// Plain text files such as shader sources: {"text": "shader/x.fsh", "lines": ["...", ...]}; each
// line ends in a newline.

#include "AssetWriter.h"

namespace assetgen {

class TextFileWriter : public AssetWriter {
  public:
    const char* kind() const override { return "text"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
