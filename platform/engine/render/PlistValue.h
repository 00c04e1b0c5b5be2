#pragma once
// A parsed property list (the XML format): dictionaries, arrays, strings, numbers, booleans and
// data. Used for sprite sheets, particle systems and animation files. Lookups of missing keys give
// an empty value whose accessors return the defaults.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class PlistValue {
public:
    enum class Type { None, Dict, Array, String, Integer, Real, Bool, Data };

    // Parses a whole plist file (through FileUtils). Null with a log line naming the file
    // when it is missing or is not a well-formed plist.
    static std::unique_ptr<PlistValue> parseFile(const std::string& fullPath);
    static std::unique_ptr<PlistValue> parseText(const std::string& xml, const std::string& name);

    Type type() const { return _type; }
    bool isDict() const { return _type == Type::Dict; }
    bool isArray() const { return _type == Type::Array; }
    bool isNone() const { return _type == Type::None; }

    // Member of a dictionary (an empty value when absent or not a dictionary).
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;
    // Element of an array (an empty value when out of range).
    const PlistValue& at(size_t index) const;
    size_t size() const;
    const std::map<std::string, PlistValue>& dict() const { return _dict; }
    const std::vector<PlistValue>& array() const { return _array; }

    // Conversions: numbers parse from strings too, booleans from "true"/"1".
    std::string asString(const std::string& fallback = std::string()) const;
    double asDouble(double fallback = 0) const;
    float asFloat(float fallback = 0) const { return static_cast<float>(asDouble(fallback)); }
    int asInt(int fallback = 0) const { return static_cast<int>(asDouble(fallback)); }
    bool asBool(bool fallback = false) const;

private:
    friend class PlistParser;
    Type _type = Type::None;
    std::string _text;  // string, number and data text
    bool _bool = false;
    std::map<std::string, PlistValue> _dict;
    std::vector<PlistValue> _array;
};

}  // namespace engine
