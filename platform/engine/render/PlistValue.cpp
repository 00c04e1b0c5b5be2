/*
 * Parses XML property lists into a tree of PlistValue nodes and reads values back out of it.
 * Parsing is all or nothing: one unknown or misplaced element makes the whole result null, with a
 * log line. Reading is lenient: a lookup that misses yields a shared empty value and a failed
 * conversion yields the caller's fallback, so lookups can be chained without checks.
 */
#include "engine/render/PlistValue.h"

#include <tinyxml2.h>

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
const PlistValue& emptyValue() {
    static const PlistValue value;
    return value;
}
}  // namespace

class PlistParser {
public:
    // Fills `out` from one element and calls itself for nested ones. On false `out` may be half
    // filled, so the caller has to discard it.
    static bool read(const tinyxml2::XMLElement* e, PlistValue& out, int depth) {
        // Bounds the recursion so that deeply nested input cannot exhaust the stack; the top
        // element has depth 0.
        if (depth > 64) return false;
        const std::string tag = e->Name();
        if (tag == "dict") {
            out._type = PlistValue::Type::Dict;
            for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
                // Children come in pairs of key and value. The step at the end of the body moves
                // onto the value, and the loop's own step then reaches the next key.
                if (std::string(k->Name()) != "key") return false;
                const tinyxml2::XMLElement* v = k->NextSiblingElement();
                if (!v) return false;
                PlistValue child;
                if (!read(v, child, depth + 1)) return false;
                // A repeated key overwrites the earlier value. An empty key element has no text
                // and is stored under "".
                out._dict[k->GetText() ? k->GetText() : ""] = std::move(child);
                k = v;
            }
            return true;
        }
        if (tag == "array") {
            out._type = PlistValue::Type::Array;
            for (const tinyxml2::XMLElement* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
                PlistValue child;
                if (!read(v, child, depth + 1)) return false;
                out._array.push_back(std::move(child));
            }
            return true;
        }
        const char* text = e->GetText();
        // An empty element gives a null text, which must not reach std::string. Numbers are not
        // checked here: an integer element holding "abc" parses, and asDouble() later returns its
        // fallback.
        out._text = text ? text : "";
        if (tag == "string") out._type = PlistValue::Type::String;
        else if (tag == "integer") out._type = PlistValue::Type::Integer;
        else if (tag == "real") out._type = PlistValue::Type::Real;
        else if (tag == "data") out._type = PlistValue::Type::Data;
        else if (tag == "date") out._type = PlistValue::Type::String;
        else if (tag == "true" || tag == "false") {
            out._type = PlistValue::Type::Bool;
            out._bool = tag == "true";
        } else {
            return false;
        }
        return true;
    }
};

std::unique_ptr<PlistValue> PlistValue::parseFile(const std::string& fullPath) {
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance()->getContents(fullPath, bytes)) {
        Log::print("plist", "%s: cannot read the file", fullPath.c_str());
        return nullptr;
    }
    const std::string text(bytes.begin(), bytes.end());
    return parseText(text, fullPath);
}

std::unique_ptr<PlistValue> PlistValue::parseText(const std::string& xml, const std::string& name) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS) {
        Log::print("plist", "%s: not well-formed XML (%s)", name.c_str(), doc.ErrorStr());
        return nullptr;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* top = root ? root->FirstChildElement() : nullptr;
    auto value = std::make_unique<PlistValue>();
    if (!top || !PlistParser::read(top, *value, 0)) {
        Log::print("plist", "%s: not a property list", name.c_str());
        return nullptr;
    }
    return value;
}

// Works on any type: _dict is filled only for dictionaries, so a scalar or array misses here and
// returns the empty value.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    auto it = _dict.find(key);
    return it == _dict.end() ? emptyValue() : it->second;
}

bool PlistValue::has(const std::string& key) const { return _dict.count(key) != 0; }

const PlistValue& PlistValue::at(size_t index) const {
    return index < _array.size() ? _array[index] : emptyValue();
}

// Scalars and the empty value have size 0, because their _array stays empty.
size_t PlistValue::size() const { return _type == Type::Dict ? _dict.size() : _array.size(); }

std::string PlistValue::asString(const std::string& fallback) const {
    if (_type == Type::None || _type == Type::Dict || _type == Type::Array) return fallback;
    if (_type == Type::Bool) return _bool ? "true" : "false";
    return _text;
}

double PlistValue::asDouble(double fallback) const {
    if (_type == Type::Bool) return _bool ? 1 : 0;
    if (_type != Type::String && _type != Type::Integer && _type != Type::Real) return fallback;
    char* end = nullptr;
    double v = std::strtod(_text.c_str(), &end);
    // strtod leaves `end` at the start when it finds no number. Trailing text is ignored, so
    // "12px" gives 12.
    return end == _text.c_str() ? fallback : v;
}

bool PlistValue::asBool(bool fallback) const {
    if (_type == Type::Bool) return _bool;
    // Text that is neither "true" nor a number reads as false, not as the fallback: "yes" gives
    // false, "1" gives true.
    if (_type == Type::String || _type == Type::Integer) return _text == "true" || asDouble(0) != 0;
    return fallback;
}

}  // namespace engine
