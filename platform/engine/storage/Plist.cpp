/*
 * Turns plist XML into Value trees and back, with tinyxml2 doing the XML work. On the way in, a
 * file's bytes come through FileUtils, parse() finds the top-level value, and a Reader walks the
 * elements recursively; the first failure stops the walk and the partial tree is dropped. On the
 * way out, a dictionary is printed by recursive writers and the text is handed to FileUtils to be
 * stored. Nothing is kept between calls.
 */
#include "engine/storage/Plist.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

const char* const kTag = "engine";
// Deeper nesting than any real plist; refusing it keeps a hostile file from exhausting the stack.
const int kMaxDepth = 200;

using tinyxml2::XMLElement;

// State of one parse. It refers to the caller's name for log lines, so it must not outlive that
// string.
struct Reader {
    const std::string& name;
    bool failed = false;

    // Logs only the first reason. The flag stays set, which ends the loops at every nesting level
    // and makes parse() return false.
    void fail(const char* reason, const char* detail = "") {
        if (!failed) Log::print(kTag, "plist %s is damaged: %s%s", name.c_str(), reason, detail);
        failed = true;
    }

    static std::string textOf(const XMLElement* e) {
        // tinyxml2 gives null for an element without text, so <string/> reads as an empty string.
        const char* text = e->GetText();
        return text ? text : "";
    }

    Value read(const XMLElement* e, int depth) {
        // The top-level value has depth 0, so values down to depth 200 are read and the first one
        // at 201 fails the whole file.
        if (depth > kMaxDepth) {
            fail("nesting is too deep");
            return Value();
        }
        const char* tag = e->Name();
        if (std::strcmp(tag, "dict") == 0) return readDict(e, depth);
        if (std::strcmp(tag, "array") == 0) {
            ValueVector items;
            for (const XMLElement* child = e->FirstChildElement(); child && !failed;
                 child = child->NextSiblingElement()) {
                items.push_back(read(child, depth + 1));
            }
            return Value(std::move(items));
        }
        // Dates and data keep their text undecoded. All three become plain strings, so writing
        // such a value again gives a <string> element.
        if (std::strcmp(tag, "string") == 0 || std::strcmp(tag, "date") == 0 ||
            std::strcmp(tag, "data") == 0) {
            return Value(textOf(e));
        }
        if (std::strcmp(tag, "integer") == 0) {
            std::string text = textOf(e);
            const char* begin = text.c_str();
            char* end = nullptr;
            // strtoll sets errno on overflow but does not reset it on success; a stale ERANGE
            // would turn a small integer into a double.
            errno = 0;
            long long v = std::strtoll(begin, &end, 10);
            while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
            // The number must fill the text apart from trailing whitespace: "12" followed by a
            // newline is accepted, "12abc" stops at the "a" and fails. On a platform with 32-bit
            // int, 3000000000 passes here and then becomes a double.
            if (end == begin || *end != '\0') {
                fail("not an integer: ", text.c_str());
                return Value();
            }
            // Integers beyond int keep their value as a double rather than wrapping.
            if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return Value(std::strtod(begin, nullptr));
            return Value(static_cast<int>(v));
        }
        if (std::strcmp(tag, "real") == 0) {
            std::string text = textOf(e);
            const char* begin = text.c_str();
            char* end = nullptr;
            double v = std::strtod(begin, &end);
            while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
            if (end == begin || *end != '\0') {
                fail("not a number: ", text.c_str());
                return Value();
            }
            return Value(v);
        }
        if (std::strcmp(tag, "true") == 0) return Value(true);
        if (std::strcmp(tag, "false") == 0) return Value(false);
        fail("unknown element <", (std::string(tag) + ">").c_str());
        return Value();
    }

    // Children are consumed in pairs, a <key> and then its value. When a key occurs twice, the
    // later value replaces the earlier one.
    Value readDict(const XMLElement* e, int depth) {
        ValueMap dict;
        for (const XMLElement* child = e->FirstChildElement(); child && !failed;
             child = child->NextSiblingElement()) {
            if (std::strcmp(child->Name(), "key") != 0) {
                fail("a dict value without its <key>");
                break;
            }
            std::string key = textOf(child);
            const XMLElement* value = child->NextSiblingElement();
            if (!value || std::strcmp(value->Name(), "key") == 0) {
                fail("no value for the key ", key.c_str());
                break;
            }
            dict[key] = read(value, depth + 1);
            // Steps onto the value, so that the loop's own advance lands on the next key.
            child = value;
        }
        return Value(std::move(dict));
    }
};

// Declared ahead because dictionaries and values write each other recursively.
void write(tinyxml2::XMLPrinter& out, const Value& value);

// Null entries are left out together with their keys, since readDict refuses a key without a
// value. Sorting pointers avoids copying the values and makes the output independent of the map's
// iteration order.
void writeDict(tinyxml2::XMLPrinter& out, const ValueMap& dict) {
    std::vector<const ValueMap::value_type*> entries;
    for (const auto& entry : dict) {
        if (!entry.second.isNull()) entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    out.OpenElement("dict");
    for (const auto* entry : entries) {
        out.OpenElement("key");
        out.PushText(entry->first.c_str());
        out.CloseElement();
        write(out, entry->second);
    }
    out.CloseElement();
}

void writeLeaf(tinyxml2::XMLPrinter& out, const char* tag, const std::string& text) {
    out.OpenElement(tag);
    out.PushText(text.c_str());
    out.CloseElement();
}

void write(tinyxml2::XMLPrinter& out, const Value& value) {
    switch (value.getType()) {
        // Nothing is printed for null, so an array of 1, null, 2 reads back with two items.
        case Value::Type::NONE:
            break;
        case Value::Type::INTEGER:
            writeLeaf(out, "integer", value.asString());
            break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            writeLeaf(out, "real", value.asString());
            break;
        case Value::Type::BOOLEAN:
            // The tag name itself carries the value; there is no text.
            out.OpenElement(value.asBool() ? "true" : "false");
            out.CloseElement();
            break;
        case Value::Type::STRING:
            writeLeaf(out, "string", value.asString());
            break;
        case Value::Type::VECTOR:
            out.OpenElement("array");
            for (const Value& item : value.asValueVector()) write(out, item);
            out.CloseElement();
            break;
        case Value::Type::MAP:
            writeDict(out, value.asValueMap());
            break;
    }
}

bool readFile(const std::string& filename, Value& out) {
    out.clear();
    std::vector<unsigned char> data;
    if (!FileUtils::getInstance()->getContents(filename, data)) return false;  // logged there
    return Plist::parse(std::string(data.begin(), data.end()), filename, out);
}

}  // namespace

// `out` is emptied first and filled only after the whole tree was read, so a failure never leaves
// part of a file in it. `name` is used only in log lines.
bool Plist::parse(const std::string& xml, const std::string& name, Value& out) {
    out.clear();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        Log::print(kTag, "plist %s is damaged: %s", name.c_str(), doc.ErrorStr());
        return false;
    }
    const XMLElement* root = doc.RootElement();
    // The <plist> wrapper is optional: a bare <dict> as root is read too. An empty wrapper leaves
    // no root and fails below.
    if (root && std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    if (!root) {
        Log::print(kTag, "plist %s is damaged: no top-level value", name.c_str());
        return false;
    }
    Reader reader{name};
    Value value = reader.read(root, 0);
    if (reader.failed) return false;
    out = std::move(value);
    return true;
}

// A missing file, a damaged one and one with another top-level type all give an empty map, so
// callers cannot tell these from an empty dictionary.
ValueMap Plist::readValueMapFromFile(const std::string& filename) {
    Value value;
    if (!readFile(filename, value)) return ValueMap();
    if (value.getType() != Value::Type::MAP) {
        Log::print(kTag, "plist %s holds no dictionary at its top", filename.c_str());
        return ValueMap();
    }
    return std::move(value.asValueMap());
}

ValueVector Plist::readValueVectorFromFile(const std::string& filename) {
    Value value;
    if (!readFile(filename, value)) return ValueVector();
    if (value.getType() != Value::Type::VECTOR) {
        Log::print(kTag, "plist %s holds no array at its top", filename.c_str());
        return ValueVector();
    }
    return std::move(value.asValueVector());
}

std::string Plist::toXml(const ValueMap& dict) {
    tinyxml2::XMLPrinter out;
    out.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    // PushUnknown adds the surrounding "<!" and ">", as PushDeclaration adds its "<?" and "?>".
    out.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    out.OpenElement("plist");
    out.PushAttribute("version", "1.0");
    writeDict(out, dict);
    out.CloseElement();
    // CStrSize counts the terminating null, which must not end up in the file.
    return std::string(out.CStr(), out.CStrSize() > 0 ? out.CStrSize() - 1 : 0);
}

// Inherits the rules of writeStringToFile: a relative path lands under the writable folder, and a
// failed write leaves the old file in place.
bool Plist::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) {
    return FileUtils::getInstance()->writeStringToFile(toXml(dict), fullPath);
}

}  // namespace engine
