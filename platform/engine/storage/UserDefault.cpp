#include "engine/storage/UserDefault.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

const char* const kTag = "engine";
const char* const kFileName = "UserDefault.xml";
const char* const kRoot = "userDefaultRoot";
const char* const kEntry = "entry";

// Keys are attributes, not element names, so any key text (spaces, digits first) stays valid XML.
bool parseStore(const std::string& xml, std::map<std::string, std::string>& out, std::string& reason) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        reason = doc.ErrorStr();
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Name(), kRoot) != 0) {
        reason = "the root element is not <userDefaultRoot>";
        return false;
    }
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* key = e->Attribute("key");
        if (std::strcmp(e->Name(), kEntry) != 0 || key == nullptr) {
            reason = std::string("unexpected element <") + e->Name() + ">";
            return false;
        }
        const char* text = e->GetText();
        out[key] = text ? text : "";
    }
    return true;
}

std::string storeToXml(const std::map<std::string, std::string>& values) {
    tinyxml2::XMLPrinter out;
    out.PushDeclaration("xml version=\"1.0\" encoding=\"utf-8\"");
    out.OpenElement(kRoot);
    for (const auto& entry : values) {
        out.OpenElement(kEntry);
        out.PushAttribute("key", entry.first.c_str());
        out.PushText(entry.second.c_str());
        out.CloseElement();
    }
    out.CloseElement();
    return std::string(out.CStr(), out.CStrSize() > 0 ? out.CStrSize() - 1 : 0);
}

UserDefault* g_instance = nullptr;
std::mutex g_instanceMutex;

}  // namespace

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new UserDefault();  // lives for the whole run
    return g_instance;
}

std::string UserDefault::getXMLFilePath() {
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

void UserDefault::resetForTests() {
    UserDefault* self = getInstance();
    std::lock_guard<std::mutex> lock(self->_mutex);
    self->_values.clear();
    self->_loaded = false;
    self->_path.clear();
}

void UserDefault::ensureLoadedLocked() {
    if (_loaded) return;
    _loaded = true;
    _path = getXMLFilePath();
    _values.clear();

    std::vector<unsigned char> data;
    if (!FileUtils::readFileFromDisk(_path, data)) {
        Log::print(kTag, "UserDefault: no store at %s yet, starting empty", _path.c_str());
        return;
    }
    std::string reason;
    std::map<std::string, std::string> parsed;
    if (!parseStore(std::string(data.begin(), data.end()), parsed, reason)) {
        // Keep the damaged file for inspection instead of overwriting it at the next flush.
        const std::string aside = _path + ".bad";
        bool kept = std::rename(_path.c_str(), aside.c_str()) == 0;
        Log::print(kTag, "UserDefault: %s is damaged (%s); %s, starting empty", _path.c_str(), reason.c_str(),
                   kept ? ("kept aside as " + aside).c_str() : "could not keep it aside");
        return;
    }
    _values = std::move(parsed);
}

bool UserDefault::findLocked(const std::string& key, std::string& text) {
    ensureLoadedLocked();
    auto it = _values.find(key);
    if (it == _values.end()) return false;
    text = it->second;
    return true;
}

void UserDefault::setTextLocked(const std::string& key, const std::string& text) {
    ensureLoadedLocked();
    _values[key] = text;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string text;
    return findLocked(key, text) ? Value(text).asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string text;
    return findLocked(key, text) ? Value(text).asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string text;
    return findLocked(key, text) ? Value(text).asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string text;
    return findLocked(key, text) ? Value(text).asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string text;
    return findLocked(key, text) ? text : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(_mutex);
    setTextLocked(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(_mutex);
    setTextLocked(key, std::to_string(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(_mutex);
    setTextLocked(key, Value(value).asString());
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(_mutex);
    setTextLocked(key, Value(value).asString());
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(_mutex);
    setTextLocked(key, value);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoadedLocked();
    _values.erase(key);
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoadedLocked();
    // writeStringToFile goes through "<path>.tmp" and a rename.
    if (!FileUtils::getInstance()->writeStringToFile(storeToXml(_values), _path)) {
        Log::print(kTag, "UserDefault: flush to %s failed; values kept in memory", _path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
