#pragma once
// XML row tables: {"messages": "configXml/x.xml", "rows": [{"Key": "...", "Text": "..."}, ...]}
// gives <XML_TABLE> with one element per row ("element", default "MessageTemplate") whose
// attributes are the row's members in
// order ("Key" first, as the readers expect).

#include "AssetWriter.h"

namespace assetgen {

class MessageTableWriter : public AssetWriter {
  public:
    const char* kind() const override { return "messages"; }
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
