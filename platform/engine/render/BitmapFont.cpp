/*
 * Turns .fnt descriptions into fonts that hand out glyph bitmaps, and keeps finished fonts in one
 * process-wide map. load() looks in the map first; on a miss it reads the bytes, lets parse()
 * choose the text or XML reader, and gives the decoded picture to setPage(), which needs the glyph
 * table parse() filled. Both readers break their input into entries for readEntry(), so ranges are
 * checked in one place. The mutex guards the map but is not held while a font is read and parsed,
 * and a font enters the map only when complete.
 */
#include "engine/render/BitmapFont.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// One successful load. Failures are not stored, so a damaged font is read and logged again at each
// request. The page path is kept because only the parsed description names it, and a stale check
// must do without parsing.
struct CachedFont {
    std::shared_ptr<const BitmapFont> font;
    std::string pagePath;
    FileUtils::Stamp fntStamp, pageStamp;  // taken before the files were read
    // Cleared by a purge: the next load compares the stamps with the files first.
    bool checked = true;
};

struct FontCache {
    std::mutex mutex;
    std::unordered_map<std::string, CachedFont> fonts;  // by full path of the .fnt file
};

// A function-local static is built on first use, and C++ makes that construction thread-safe, so
// the mutex exists before anyone can lock it.
FontCache& cache() {
    static FontCache c;
    return c;
}

// key=value pairs after the line's tag; values may be quoted.
BitmapFont::Entry parseFntLine(const std::string& line) {
    BitmapFont::Entry kv;
    size_t i = line.find(' ');
    // Each round consumes one pair and leaves i behind its value, or at npos after the last one.
    // "char id=65 x=10" gives id = 65, then x = 10.
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        size_t v = eq + 1;
        std::string value;
        // A quoted value may hold blanks, so it ends at the next quote and not at a space. Without
        // a closing quote it takes the rest of the line, and i then lies past the end, which stops
        // the loop.
        if (v < line.size() && line[v] == '"') {
            size_t close = line.find('"', v + 1);
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            size_t end = line.find(' ', v);
            value = line.substr(v, end == std::string::npos ? std::string::npos : end - v);
            i = end;
        }
        // A key given twice keeps its last value.
        kv[key] = value;
    }
    return kv;
}

// The leading decimal integer of a value (0 for none, as the format's writers leave it);
// false when it does not fit between lo and hi.
bool number(const BitmapFont::Entry& kv, const char* key, long lo, long hi, int& out) {
    // A missing key reads as empty text and so as 0, which passes only if 0 lies within the
    // limits.
    auto it = kv.find(key);
    const char* text = it == kv.end() ? "" : it->second.c_str();
    // strtol reports overflow through errno and does not reset it on success, so an old ERANGE
    // must be cleared first.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text) v = 0;
    if (errno == ERANGE || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// Tags not named here return true and change nothing, so additional entries do not spoil a font.
// On false, error holds the reason and the calling reader appends the place.
bool BitmapFont::readEntry(const std::string& tag, const Entry& kv, std::string& pageFile,
                           std::string& error) {
    constexpr long m = kMaxMetric;
    if (tag == "common") {
        int lineHeight = 0, base = 0;
        // A missing line height reads as 0 and passes here; parse() refuses it once the whole
        // description has been read.
        if (!number(kv, "lineHeight", 0, m, lineHeight) || !number(kv, "base", -m, m, base)) {
            error = "line height or base out of range";
            return false;
        }
        _lineHeight = static_cast<float>(lineHeight);
        _base = static_cast<float>(base);
    } else if (tag == "page") {
        int id = -1;
        // Pages other than 0 are skipped without an error. An entry without an id counts as page
        // 0, since a missing number reads as 0.
        if (number(kv, "id", INT_MIN, INT_MAX, id) && id == 0) {
            auto file = kv.find("file");
            pageFile = file == kv.end() ? std::string() : file->second;
        }
    } else if (tag == "char") {
        int id = 0;
        Char c;
        // A glyph is cut from a page of at most 16384 pixels a side (the largest picture).
        if (!number(kv, "id", 0, 0x10FFFF, id) || !number(kv, "x", 0, 16384, c.x) ||
            !number(kv, "y", 0, 16384, c.y) || !number(kv, "width", 0, 16384, c.width) ||
            !number(kv, "height", 0, 16384, c.height) || !number(kv, "xoffset", -m, m, c.xoffset) ||
            !number(kv, "yoffset", -m, m, c.yoffset) || !number(kv, "xadvance", -m, m, c.xadvance)) {
            error = "a glyph with a number out of range";
            return false;
        }
        // Stored only after all its numbers passed; a repeated id replaces the earlier glyph.
        _chars[static_cast<char32_t>(id)] = c;
    } else if (tag == "kerning") {
        int first = 0, second = 0, amount = 0;
        if (!number(kv, "first", 0, 0x10FFFF, first) || !number(kv, "second", 0, 0x10FFFF, second) ||
            !number(kv, "amount", -m, m, amount)) {
            error = "a kerning pair with a number out of range";
            return false;
        }
        // The order of the pair matters: (A, V) and (V, A) are separate entries.
        _kerning[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] = amount;
    }
    return true;
}

bool BitmapFont::readText(const std::string& text, std::string& pageFile, std::string& error) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // With CRLF line ends getline leaves the carriage return, which would become part of the
        // last unquoted value, such as a file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line without a blank is all tag: find() gives npos, substr() takes the whole line, and
        // no pairs come out.
        if (!readEntry(line.substr(0, line.find(' ')), parseFntLine(line), pageFile, error)) {
            error += ": " + line;
            return false;
        }
    }
    return true;
}

bool BitmapFont::readXml(const std::string& text, std::string& pageFile, std::string& error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not well-formed XML (") + doc.ErrorStr() + ")";
        return false;
    }
    const tinyxml2::XMLElement* font = doc.FirstChildElement("font");
    if (!font) {
        error = "no <font> element";
        return false;
    }
    // Entries sit in <font> (info, common) or one level down in their lists (pages, chars, kernings).
    auto read = [&](const tinyxml2::XMLElement* el) {
        Entry kv;
        for (const tinyxml2::XMLAttribute* a = el->FirstAttribute(); a; a = a->Next())
            kv[a->Name()] = a->Value();
        if (readEntry(el->Name(), kv, pageFile, error)) return true;
        error += " on line " + std::to_string(el->GetLineNum());
        return false;
    };
    for (const tinyxml2::XMLElement* el = font->FirstChildElement(); el; el = el->NextSiblingElement()) {
        if (!read(el)) return false;
        // List elements such as chars passed through readEntry() without effect; their items carry
        // the data. Anything nested deeper is not visited.
        for (const tinyxml2::XMLElement* item = el->FirstChildElement(); item;
             item = item->NextSiblingElement())
            if (!read(item)) return false;
    }
    return true;
}

std::shared_ptr<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& name,
                                              std::string& pageFile) {
    auto font = std::make_shared<BitmapFont>();
    pageFile.clear();
    std::string error;
    // The XML variant begins with its declaration or root (after a byte-order mark or blanks).
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    start = text.find_first_not_of(" \t\r\n", start);
    // For empty or blank text start is npos, so the text reader runs, finds nothing, and the
    // completeness test below refuses the font.
    const bool xml = start != std::string::npos && text[start] == '<';
    if (xml ? font->readXml(text, pageFile, error) : font->readText(text, pageFile, error)) {
        if (font->_chars.empty() || pageFile.empty() || font->_lineHeight <= 0)
            error = "not a bitmap font description (no chars, page or line height)";
    }
    if (!error.empty()) {
        Log::print("label", "%s: %s", name.c_str(), error.c_str());
        return nullptr;
    }
    return font;
}

bool BitmapFont::setPage(const Image& page, const std::string& name) {
    // Dropped before the check, so a refusal cannot leave an earlier page in place.
    _page.clear();
    _pageWidth = _pageHeight = 0;
    for (const auto& entry : _chars) {
        const Char& c = entry.second;
        // glyph() does no bounds test of its own and relies on this one. In a page 256 wide, a
        // glyph at x 250 may be 6 wide but not 7.
        if (c.x + c.width > page.getWidth() || c.y + c.height > page.getHeight()) {
            Log::print("label", "%s: glyph %u lies outside its %d x %d page", name.c_str(),
                       static_cast<unsigned>(entry.first), page.getWidth(), page.getHeight());
            return false;
        }
    }
    _page.assign(page.getData(), page.getData() + page.getDataLen());
    _pageWidth = page.getWidth();
    _pageHeight = page.getHeight();
    return true;
}

TextLayout::Glyph BitmapFont::glyph(char32_t cp) const {
    TextLayout::Glyph g;
    auto it = _chars.find(cp);
    if (it == _chars.end()) return g;
    const Char& c = it->second;
    // Advance and offsets are set before the page test, so text keeps its spacing even when there
    // are no pixels to draw.
    g.advance = static_cast<float>(c.xadvance);
    TextLayout::Bitmap& b = g.fill;
    b.rgba = true;
    b.left = c.xoffset;
    b.top = c.yoffset;
    // A font without its page (setPage refused it) draws nothing.
    if (_page.empty()) return g;
    b.width = c.width;
    b.height = c.height;
    b.pixels.resize(static_cast<size_t>(c.width) * c.height * 4);
    const size_t row = static_cast<size_t>(c.width) * 4;
    // Rows are packed in the glyph but lie a page width apart in the page, so each is copied
    // separately. For a glyph at (10, 20) in a page 256 wide, the first row starts at byte (20 *
    // 256 + 10) * 4 = 20520.
    for (int y = 0; y < c.height; ++y) {
        const unsigned char* src = &_page[(static_cast<size_t>(c.y + y) * _pageWidth + c.x) * 4];
        if (row > 0) std::memcpy(&b.pixels[y * row], src, row);
    }
    return g;
}

float BitmapFont::kerning(char32_t first, char32_t second) const {
    auto k = _kerning.find({first, second});
    return k == _kerning.end() ? 0.0f : static_cast<float>(k->second);
}

std::shared_ptr<const BitmapFont> BitmapFont::load(const std::string& fntFile) {
    // The full path is the cache key, so different names that resolve to one path share a font.
    std::string full = FileUtils::getInstance()->existingFullPath(fntFile);
    if (full.empty()) {
        Log::print("label", "%s: bitmap font not found", fntFile.c_str());
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(cache().mutex);
        auto it = cache().fonts.find(full);
        if (it != cache().fonts.end()) {
            CachedFont& cached = it->second;
            if (cached.checked) return cached.font;
            // Two stat calls instead of a parse and a page decode in every scene change.
            if (FileUtils::stampOf(full) == cached.fntStamp &&
                FileUtils::stampOf(cached.pagePath) == cached.pageStamp) {
                cached.checked = true;
                return cached.font;
            }
            // This drops only the cache's share; a label still holding the old font keeps it alive
            // through its shared_ptr.
            cache().fonts.erase(it);
        }
    }
    // Stamped before reading: a write during the read shows as a change at the next check.
    const FileUtils::Stamp fntStamp = FileUtils::stampOf(full);
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance()->getContents(full, bytes)) {
        Log::print("label", "%s: bitmap font unreadable", full.c_str());
        return nullptr;
    }
    std::string pageFile;
    std::shared_ptr<BitmapFont> font = parse(std::string(bytes.begin(), bytes.end()), full, pageFile);
    if (!font) return nullptr;
    const std::string pagePath = FileUtils::directoryOf(full) + pageFile;
    const FileUtils::Stamp pageStamp = FileUtils::stampOf(pagePath);
    Image* page = new Image();
    bool ok = page->initWithImageFile(pagePath) && font->setPage(*page, full);
    // setPage() copied the pixels, so the picture can go at once, whether loading succeeded or
    // not.
    page->release();
    if (!ok) {
        Log::print("label", "%s: its page picture %s could not be loaded", full.c_str(), pageFile.c_str());
        return nullptr;
    }
    // Two threads may both have missed the cache and parsed the same file. emplace() keeps the
    // entry that came first, so the later thread discards its own font and returns the shared one.
    std::lock_guard<std::mutex> lock(cache().mutex);
    CachedFont entry{std::move(font), pagePath, fntStamp, pageStamp, true};
    return cache().fonts.emplace(full, std::move(entry)).first->second.font;
}

void BitmapFont::purgeCache() {
    std::lock_guard<std::mutex> lock(cache().mutex);
    // Nothing is freed here; an outdated entry is dropped by the load() that finds its files
    // changed.
    for (auto& entry : cache().fonts) entry.second.checked = false;
}

size_t BitmapFont::cachedCount() {
    std::lock_guard<std::mutex> lock(cache().mutex);
    size_t checked = 0;
    for (const auto& entry : cache().fonts) checked += entry.second.checked ? 1 : 0;
    return checked;
}

}  // namespace engine
