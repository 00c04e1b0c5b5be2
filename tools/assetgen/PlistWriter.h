#pragma once
// The XML property-list text of a JSON value: objects become dictionaries (members in order),
// arrays arrays, texts strings, whole numbers integers, other numbers reals, booleans true/false.
// Null has no plist form and is written as an empty string.

#include <rapidjson/document.h>

#include <string>

namespace assetgen {

class PlistWriter {
  public:
    static std::string write(const rapidjson::Value& root);
    static std::string escape(const std::string& text);  // XML character escapes
};

}  // namespace assetgen
