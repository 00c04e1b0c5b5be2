#pragma once
// Serialises a JSON value the same way on every run (member order as built, shortest exact
// numbers, two-space indent, final newline).

#include <rapidjson/document.h>

#include <string>

namespace assetgen {

class JsonText {
  public:
    static std::string write(const rapidjson::Value& value);
    // Compact form, for JSON carried inside a JSON string.
    static std::string writeCompact(const rapidjson::Value& value);
};

}  // namespace assetgen
