/*
 * Turns the text description of a texture atlas into pages and named regions with normalized
 * texture coordinates. The create functions fetch the text and store the loader, then parse()
 * reads it line by line and has the loader fetch each page's picture when that page ends.
 * Coordinates are worked out last, because a loaded picture may correct its page's size. Any
 * failure gives a null atlas, and destroying the half-built one unloads the pictures it had
 * already loaded.
 */
#include "skeleton/Atlas.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace skel {

namespace {

// Guards g_defaultLoader. Readers get a copy made under the lock, and each atlas stores the loader
// it was given, so changing the default later leaves existing atlases alone.
std::mutex g_loaderMutex;
AtlasTextureLoader g_defaultLoader;

const char* const kTag = "skeleton";

// Works on the half-open range [begin, end); a range of blanks gives "". A carriage return counts
// as space, so files with CRLF line ends parse the same. The casts are needed because isspace() is
// undefined for negative char values.
std::string trim(const std::string& s, size_t begin, size_t end) {
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

// The whole part of a number: optional sign and digits, stopping at anything else.
int wholeNumber(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long value = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        // Once the value has nine digits, further ones are dropped, so the result is at most
        // 999999999 and fits an int. "1234567890" reads as 123456789, "12.7" as 12, and text
        // without digits as 0.
        if (value < 100000000) value = value * 10 + (s[i] - '0');
    }
    return static_cast<int>(negative ? -value : value);
}

// Splits "a, b, c" into trimmed parts.
std::vector<std::string> splitValues(const std::string& value) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t comma = value.find(',', start);
        // At least one part is always added: "" gives one empty part and "a," gives "a" and "".
        // The filter code relies on this when it reads parts[0].
        out.push_back(trim(value, start, comma == std::string::npos ? value.size() : comma));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Fails only when there is no comma, and then leaves a and b untouched. Parts after the second are
// ignored, and a part that is not a number reads as 0.
bool readPair(const std::string& value, int& a, int& b) {
    std::vector<std::string> parts = splitValues(value);
    if (parts.size() < 2) return false;
    a = wholeNumber(parts[0]);
    b = wholeNumber(parts[1]);
    return true;
}

AtlasPage::Filter parseFilter(const std::string& s) {
    static const char* const names[] = {"Nearest",
                                        "Linear",
                                        "MipMap",
                                        "MipMapNearestNearest",
                                        "MipMapLinearNearest",
                                        "MipMapNearestLinear",
                                        "MipMapLinearLinear"};
    for (int i = 0; i < 7; ++i) {
        // The position in the table is cast straight to the enum, so the names must stay in the
        // order of its values. Letter case does not matter, and an unknown name falls through to
        // Linear.
        if (strcasecmp(s.c_str(), names[i]) == 0) return static_cast<AtlasPage::Filter>(i);
    }
    return AtlasPage::Filter::Linear;
}

}  // namespace

void Atlas::setDefaultTextureLoader(const AtlasTextureLoader& loader) {
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    g_defaultLoader = loader;
}

AtlasTextureLoader Atlas::defaultTextureLoader() {
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    return g_defaultLoader;
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& path) {
    return createFromFile(path, defaultTextureLoader());
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& path, const AtlasTextureLoader& loader) {
    // Through the file utilities: search paths and the (possibly decrypting) reader apply.
    std::string full = engine::FileUtils::getInstance()->existingFullPath(path);
    std::vector<unsigned char> bytes;
    if (full.empty() || !engine::FileUtils::getInstance()->getContents(full, bytes)) {
        engine::Log::print(kTag, "atlas %s: cannot read the file", path.c_str());
        return nullptr;
    }
    const std::string text(bytes.begin(), bytes.end());
    // Page names are relative to the folder of the path as given, resolved again when loaded.
    std::string dir = engine::FileUtils::directoryOf(path);
    std::unique_ptr<Atlas> atlas(new Atlas());
    // Must be set before parse(), which calls the loader as pages end. The destructor later
    // unloads through the same one.
    atlas->_loader = loader;
    if (!atlas->parse(text, dir, path)) return nullptr;
    return atlas;
}

std::unique_ptr<Atlas> Atlas::createFromText(const std::string& text, const std::string& dir) {
    return createFromText(text, dir, defaultTextureLoader());
}

// `dir` is put in front of page names as it stands, so it has to bring its own trailing separator
// unless it is empty.
std::unique_ptr<Atlas> Atlas::createFromText(const std::string& text, const std::string& dir,
                                             const AtlasTextureLoader& loader) {
    std::unique_ptr<Atlas> atlas(new Atlas());
    atlas->_loader = loader;
    if (!atlas->parse(text, dir, "(text)")) return nullptr;
    return atlas;
}

Atlas::~Atlas() {
    if (_loader.unload) {
        for (auto& page : _pages) {
            // Pages without a renderer object, such as those that were never loaded, have nothing
            // to unload.
            if (page->rendererObject) _loader.unload(page->rendererObject);
        }
    }
}

// When several regions share a name, the first in file order wins. The atlas keeps ownership of
// the region, and an unknown name gives null.
AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (auto& r : _regions) {
        if (r->name == name) return r.get();
    }
    return nullptr;
}

// Reads by state: with no page open, a line names a page; after that, a line without a colon names
// a region and a line with one is a setting. A blank line closes the page. Unknown keys are
// skipped, while a pair with fewer than two values fails the whole atlas.
bool Atlas::parse(const std::string& text, const std::string& dir, const std::string& sourceName) {
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool regionsStarted = false;  // page settings end at the page's first region
    size_t lineStart = 0;
    int lineNumber = 0;

    auto finishPage = [&]() -> bool {
        // Lets leading or repeated blank lines, and the final call after the loop, pass when no
        // page is open.
        if (!page) return true;
        if (_loader.load) {
            AtlasTextureLoader::Result result;
            if (!_loader.load(*page, dir + page->name, result)) {
                engine::Log::print(kTag, "atlas %s: cannot load page picture %s", sourceName.c_str(),
                                   (dir + page->name).c_str());
                return false;
            }
            page->rendererObject = result.rendererObject;
            // The picture's real size replaces the one in the text, but only when the loader gives
            // both dimensions. Without a loader the text's size stands.
            if (result.width > 0 && result.height > 0) {
                page->width = result.width;
                page->height = result.height;
            }
        }
        return true;
    };

    // The bound includes text.size(), so text that ends in a newline yields one last empty line,
    // which closes the page. Without that newline, the call after the loop closes it.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string line = trim(text, lineStart, lineEnd);
        lineStart = lineEnd + 1;
        ++lineNumber;

        if (line.empty()) {
            if (!finishPage()) return false;
            page = nullptr;
            region = nullptr;
            continue;
        }
        size_t colon = line.find(':');
        // Tested before the colon is looked at, so a page name may contain one.
        if (!page) {
            _pages.push_back(std::make_unique<AtlasPage>());
            page = _pages.back().get();
            page->name = line;
            regionsStarted = false;
            continue;
        }
        if (colon == std::string::npos) {
            _regions.push_back(std::make_unique<AtlasRegion>());
            region = _regions.back().get();
            region->name = line;
            region->page = page;
            regionsStarted = true;
            continue;
        }
        std::string key = trim(line, 0, colon);
        std::string value = trim(line, colon + 1, line.size());
        // The same key can mean different things: "size" is the page's before its first region and
        // the region's after it. Past this block `region` is never null, because regionsStarted is
        // set along with it and reset by each new page.
        if (!regionsStarted) {
            if (key == "size") {
                if (!readPair(value, page->width, page->height)) goto bad;
            } else if (key == "format") {
                page->format = value;
            } else if (key == "filter") {
                std::vector<std::string> parts = splitValues(value);
                page->minFilter = parseFilter(parts[0]);
                page->magFilter = parseFilter(parts.size() > 1 ? parts[1] : parts[0]);
            } else if (key == "repeat") {
                bool x = value.find('x') != std::string::npos, y = value.find('y') != std::string::npos;
                page->uWrap = x ? AtlasPage::Wrap::Repeat : AtlasPage::Wrap::ClampToEdge;
                page->vWrap = y ? AtlasPage::Wrap::Repeat : AtlasPage::Wrap::ClampToEdge;
            }
            continue;
        }
        if (key == "rotate") {
            region->rotate = value == "true" || value == "90";
        } else if (key == "xy") {
            if (!readPair(value, region->x, region->y)) goto bad;
        } else if (key == "size") {
            if (!readPair(value, region->width, region->height)) goto bad;
        } else if (key == "orig") {
            if (!readPair(value, region->originalWidth, region->originalHeight)) goto bad;
        } else if (key == "offset") {
            if (!readPair(value, region->offsetX, region->offsetY)) goto bad;
        } else if (key == "index") {
            region->index = wholeNumber(value);
        }
        continue;
    bad:
        engine::Log::print(kTag, "atlas %s: line %d: expected two numbers in \"%s\"", sourceName.c_str(),
                           lineNumber, line.c_str());
        return false;
    }
    // Closes the last page when the text does not end with a blank line or a newline.
    if (!finishPage()) return false;
    if (_pages.empty()) {
        engine::Log::print(kTag, "atlas %s: no page", sourceName.c_str());
        return false;
    }

    for (auto& r : _regions) {
        // A region without orig keeps its own size; "orig: 0, 0" would divide by zero later.
        if (r->originalWidth == 0) r->originalWidth = r->width;
        if (r->originalHeight == 0) r->originalHeight = r->height;
        // A page of unknown size divides by 1, which avoids a division by zero and leaves the
        // coordinates in pixels.
        float w = r->page->width > 0 ? static_cast<float>(r->page->width) : 1.0f;
        float h = r->page->height > 0 ? static_cast<float>(r->page->height) : 1.0f;
        r->u = r->x / w;
        r->v = r->y / h;
        // A rotated region occupies height x width pixels in its page.
        int pw = r->rotate ? r->height : r->width;
        // On a 256 x 128 page, a rotated region at 64, 32 with size 40 x 20 covers 20 x 40 pixels:
        // u = 0.25, v = 0.25, u2 = 84 / 256 = 0.328 and v2 = 72 / 128 = 0.5625. Its width and
        // height fields keep the unrotated values.
        int ph = r->rotate ? r->width : r->height;
        r->u2 = (r->x + pw) / w;
        r->v2 = (r->y + ph) / h;
    }
    return true;
}

}  // namespace skel
