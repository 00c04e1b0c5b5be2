/*
 * Keeps a map of text keys and values in memory, fills it from an XML file on first use and writes
 * it back whole on a flush. The typed getters and setters take _mutex, make sure the file is
 * loaded, then convert from or to text. A flush turns the map into XML under that mutex but does
 * the disk work under _writeMutex alone. flushSoon() hands the same flush to one worker thread,
 * and request counters under _soonMutex tell waiters when their request has run.
 */
#include "engine/storage/UserDefault.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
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

// An entry is written plain, <entry key="K">V</entry>, when XML gives both texts back exactly.
// Otherwise (control characters, CR, NUL, bytes that are no UTF-8, a value of spaces only) it is
// written escaped: escaped="1", and in both texts every byte that is '%', a space or below it,
// DEL, or outside well-formed UTF-8 becomes %XX. Stores written before escaping existed read as
// they always did.
const char* const kEscaped = "escaped";

// Length of the well-formed UTF-8 sequence of an XML character at s[i], or 0.
size_t utf8Char(const std::string& s, size_t i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong
    // forms, so they get length 0.
    size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || b > 0xF4 || i + n > s.size()) return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    unsigned long cp = b & (0x3F >> (n - 1));
    for (size_t k = 1; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point that needs each length, indexed by n. E0 80 80 decodes to 0, below
    // 0x800, and is refused; so are surrogates and the two values XML does not allow as
    // characters.
    const unsigned long min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
        return 0;
    return n;
}

// True when tinyxml2 gives the text back byte for byte (`inElement`: as element text, where LF
// and TAB survive; else as an attribute value).
bool plainText(const std::string& s, bool inElement) {
    bool onlySpace = true;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const bool space = b == ' ' || b == '\t' || b == '\n';
        onlySpace = onlySpace && space;
        // An XML reader turns CR into LF, and the XML rules let TAB and LF in an attribute become
        // spaces, so such text has to go the escaped way.
        if (b < 0x20 && !(inElement && (b == '\t' || b == '\n'))) return false;
        const size_t n = utf8Char(s, i);
        if (n == 0) return false;
        i += n;
    }
    // An element holding nothing but white space would be read back without its text, so that case
    // is escaped. An empty value counts as plain, since a missing text node reads as the empty
    // string in parseStore().
    return !(inElement && onlySpace && !s.empty());
}

// Gives text that unescape() turns back into the same bytes. '%' itself is escaped so that a
// literal percent cannot be taken for the start of an escape: "a b%" becomes "a%20b%25".
std::string escape(const std::string& s) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const size_t n = utf8Char(s, i);
        if (n > 1) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        if (n == 0 || b <= 0x20 || b == '%' || b == 0x7F) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
        ++i;
    }
    return out;
}

bool unescape(const char* text, std::string& out) {
    out.clear();
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (const char* p = text; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // p[2] is looked at only when p[1] was a hex digit, so a text ending in '%' is not read
        // past its NUL. "%41" gives 4 * 16 + 1 = 65, the letter A.
        const int hi = hex(p[1]), lo = hi < 0 ? -1 : hex(p[2]);
        if (lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        p += 2;
    }
    return true;
}

// Keys are attributes, not element names, so any key text (spaces, digits first) stays valid XML.
bool parseStore(const std::string& xml, std::map<std::string, std::string>& out, std::string& reason) {
    // Entries go into out as they are met, so a failure can leave it partly filled; the caller
    // passes a scratch map and drops it. A repeated key keeps its last value.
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
        if (!text) text = "";
        if (!e->BoolAttribute(kEscaped, false)) {
            out[key] = text;
            continue;
        }
        std::string plainKey, value;
        if (!unescape(key, plainKey) || !unescape(text, value)) {
            reason = std::string("a damaged escape in the entry ") + key;
            return false;
        }
        out[plainKey] = value;
    }
    return true;
}

std::string storeToXml(const std::map<std::string, std::string>& values) {
    tinyxml2::XMLPrinter out;
    out.PushDeclaration("xml version=\"1.0\" encoding=\"utf-8\"");
    out.OpenElement(kRoot);
    for (const auto& entry : values) {
        // One mark covers both texts, so a single odd byte in either has key and value escaped
        // together. Text with a NUL is never plain, which is why c_str() cannot cut an entry
        // short.
        const bool plain = plainText(entry.first, false) && plainText(entry.second, true);
        out.OpenElement(kEntry);
        out.PushAttribute("key", plain ? entry.first.c_str() : escape(entry.first).c_str());
        if (!plain) out.PushAttribute(kEscaped, "1");
        out.PushText(plain ? entry.second.c_str() : escape(entry.second).c_str());
        out.CloseElement();
    }
    out.CloseElement();
    // CStrSize() counts the closing NUL, which must not end up in the file.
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
    // Has to come before _mutex is taken: the worker's flush() needs that mutex, so waiting while
    // holding it would never end.
    self->waitForFlushes();
    std::lock_guard<std::mutex> lock(self->_mutex);
    self->_values.clear();
    self->_loaded = false;
    self->_path.clear();
}

std::vector<std::string> UserDefault::keysForTests() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoadedLocked();
    std::vector<std::string> keys;
    for (const auto& entry : _values) keys.push_back(entry.first);
    return keys;
}

void UserDefault::ensureLoadedLocked() {
    if (_loaded) return;
    // Set before the read, so a missing or damaged file is tried once and the empty store then
    // stands until resetForTests(). _path is fixed here too, and later flushes go to it even if
    // the writable folder changes.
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

// Leaves text alone when the key is absent. The getters return their default only in that case;
// text that is present goes through the Value conversion whatever it holds.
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
    std::string xml, path;
    unsigned long copy = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ensureLoadedLocked();
        xml = storeToXml(_values);
        path = _path;
        // Numbered under the same lock as the copy, so a higher number means a later state of the
        // store.
        copy = ++_copies;
    }
    std::lock_guard<std::mutex> writing(_writeMutex);
    // If copies 1 and 2 are taken and 2 is written first, the flush holding 1 finds 1 < 2 and
    // leaves the newer file alone.
    if (copy < _writtenCopy) return true;  // a later copy is on disk already
    // writeStringToFile goes through a temporary file of its own and a rename.
    if (!FileUtils::getInstance()->writeStringToFile(xml, path)) {
        Log::print(kTag, "UserDefault: flush to %s failed; values kept in memory", path.c_str());
        return false;
    }
    _writtenCopy = copy;
    return true;
}

void UserDefault::flushSoon() {
    std::lock_guard<std::mutex> lock(_soonMutex);
    ++_soonRequests;
    if (!_workerStarted) {
        _workerStarted = true;
        // The store lives for the whole run, and so does its worker; a write still pending at
        // exit runs before the statics it uses (the file utilities, the log) are destroyed.
        std::thread([this] { runFlushes(); }).detach();
        std::atexit([] { getInstance()->waitForFlushes(); });
    }
    _soonAsked.notify_one();
}

bool UserDefault::waitForFlushes() {
    std::unique_lock<std::mutex> lock(_soonMutex);
    // Fixing the target now keeps later requests from prolonging the wait. With nothing asked for,
    // 0 >= 0 holds and the call returns at once with the initial true.
    const unsigned long asked = _soonRequests;
    _soonDone.wait(lock, [&] { return _soonRun >= asked; });
    return _soonOk;
}

void UserDefault::runFlushes() {
    std::unique_lock<std::mutex> lock(_soonMutex);
    for (;;) {
        _soonAsked.wait(lock, [this] { return _soonRequests > _soonRun; });
        // Read before the flush copies the store: if three requests are pending, one write serves
        // them and _soonRun becomes 3. A fourth arriving during the write is beyond 3, so the loop
        // writes again and its changes are not missed.
        const unsigned long asked = _soonRequests;
        lock.unlock();
        const bool ok = flush();
        lock.lock();
        _soonOk = ok;
        _soonRun = asked;
        _soonDone.notify_all();
    }
}

}  // namespace engine
