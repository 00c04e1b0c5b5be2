/*
 * Keeps sprite frames by name and remembers which names each sheet brought in. Loading resolves
 * the plist to a full path, returns early when that path is already registered, and otherwise lets
 * addFromPlist parse the whole sheet before it adds anything. Two maps must stay in step: _frames
 * holds one reference for each name, while _framesOfFile holds only names, keyed by full path, so
 * that a sheet's frames can be removed together.
 */
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"

namespace engine {

namespace {
SpriteFrameCache* sInstance = nullptr;

// Parses the numbers of "{{x,y},{w,h}}", "{x,y}" or "{w,h}"; false when fewer than `count`.
bool parseNumbers(const std::string& text, float* out, int count) {
    int found = 0;
    const char* p = text.c_str();
    while (*p && found < count) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            out[found++] = std::strtof(p, &end);
            // A lone sign or dot is no number: strtof then consumes nothing, and without this exit
            // the loop would stay on the same character.
            if (end == p) return false;
            p = end;
        } else {
            ++p;
        }
    }
    return found == count;
}

// Returns a reference into the map, or to the shared Value::Null when the key is absent, so the
// map must outlive the result.
const Value& member(const ValueMap& d, const std::string& key) {
    auto it = d.find(key);
    return it == d.end() ? Value::Null : it->second;
}

// Text of a member; `fallback` when the key is absent.
std::string text(const ValueMap& d, const std::string& key, const std::string& fallback = std::string()) {
    auto it = d.find(key);
    return it == d.end() ? fallback : it->second.asString();
}

float number(const ValueMap& d, const std::string& key) {
    return member(d, key).asFloat();
}
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Created on first use; after destroyInstance the next call starts again with an empty cache.
    if (!sInstance) sInstance = new SpriteFrameCache();
    return sInstance;
}

void SpriteFrameCache::destroyInstance() {
    delete sInstance;
    sInstance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    std::string full = FileUtils::getInstance()->existingFullPath(plist);
    if (full.empty()) {
        Log::print("sprite", "%s: sprite sheet not found", plist.c_str());
        return false;
    }
    // A sheet already registered counts as success, and the texture argument is not looked at in
    // that case.
    if (_framesOfFile.count(full)) return true;
    return addFromPlist(full, nullptr, textureFile);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string full = FileUtils::getInstance()->existingFullPath(plist);
    if (full.empty() || !texture) {
        Log::print("sprite", "%s: sprite sheet not found or no texture", plist.c_str());
        return false;
    }
    if (_framesOfFile.count(full)) return true;
    return addFromPlist(full, texture, std::string());
}

bool SpriteFrameCache::addFromPlist(const std::string& full, Texture2D* texture,
                                    const std::string& textureFile) {
    // framesValue, frames, meta and the entry pointers below all refer into root, so it has to
    // live, unchanged, until parsing is done.
    const ValueMap root = Plist::readValueMapFromFile(full);
    if (root.empty()) return false;
    const Value& framesValue = member(root, "frames");
    if (framesValue.getType() != Value::Type::MAP) {
        Log::print("sprite", "%s: no \"frames\" dictionary", full.c_str());
        return false;
    }
    const ValueMap& frames = framesValue.asValueMap();
    const ValueMap& meta = member(root, "metadata").asValueMap();
    // Checked as read: converting first would be undefined for numbers beyond int.
    const double formatNumber = member(meta, "format").asDouble();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(formatNumber > -1 && formatNumber < 4)) {
        Log::print("sprite", "%s: unsupported sheet format %g", full.c_str(), formatNumber);
        return false;
    }
    const int format = static_cast<int>(formatNumber);
    if (!texture) {
        std::string texPath = textureFile;
        // The caller's path is used as given. Otherwise a name from the metadata is taken relative
        // to the plist's directory, and without one "sheets/hero.plist" leads to
        // "sheets/hero.png".
        if (texPath.empty()) {
            std::string name = text(meta, "textureFileName");
            if (name.empty()) name = text(meta, "realTextureFileName");
            if (!name.empty()) {
                texPath = FileUtils::directoryOf(full) + name;
            } else {
                texPath = full;
                size_t dot = texPath.find_last_of('.');
                if (dot != std::string::npos) texPath.erase(dot);
                texPath += ".png";
            }
        }
        texture = TextureCache::getInstance()->addImage(texPath);
        if (!texture) {
            Log::print("sprite", "%s: its texture %s could not be loaded", full.c_str(), texPath.c_str());
            return false;
        }
    }

    // Holds one frame between parsing and adding. Since nothing enters the cache until every entry
    // has passed, a damaged last frame leaves the cache as it was.
    struct Parsed {
        std::string name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
        std::vector<std::string> aliases;
    };
    std::vector<Parsed> parsed;
    // By name, so that which frame wins a clash of aliases does not depend on hashing.
    std::vector<const ValueMap::value_type*> entries;
    for (const auto& entry : frames) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* entry : entries) {
        const ValueMap& f = entry->second.asValueMap();
        Parsed p{entry->first, Rect(), false, Vec2(), Size(), {}};
        float r[4] = {}, o[2] = {}, s[2] = {};
        bool ok = true;
        // Format 0 stores separate numbers. The original size may be negative, hence fabs; a zero
        // size is replaced by the rectangle's.
        if (format == 0) {
            p.rect = Rect(number(f, "x"), number(f, "y"), number(f, "width"), number(f, "height"));
            p.offset = Vec2(number(f, "offsetX"), number(f, "offsetY"));
            float ow = std::fabs(number(f, "originalWidth")), oh = std::fabs(number(f, "originalHeight"));
            p.original = Size(ow > 0 ? ow : p.rect.size.width, oh > 0 ? oh : p.rect.size.height);
        } else if (format == 1 || format == 2) {
            // The frame text has no fallback, so a missing one yields no numbers and fails. A
            // missing offset or source size reads as "{0,0}", and a zero source size becomes the
            // frame's own: a 40 by 30 frame gets 40 by 30.
            ok = parseNumbers(text(f, "frame"), r, 4) && parseNumbers(text(f, "offset", "{0,0}"), o, 2) &&
                 parseNumbers(text(f, "sourceSize", "{0,0}"), s, 2);
            p.rect = Rect(r[0], r[1], r[2], r[3]);
            // Formats 1 and 2 share their keys, but rotation is read only for format 2.
            p.rotated = format == 2 && member(f, "rotated").asBool();
            p.offset = Vec2(o[0], o[1]);
            p.original = Size(s[0] > 0 ? s[0] : r[2], s[1] > 0 ? s[1] : r[3]);
        } else {
            ok = parseNumbers(text(f, "textureRect"), r, 4) &&
                 parseNumbers(text(f, "spriteOffset", "{0,0}"), o, 2) &&
                 parseNumbers(text(f, "spriteSourceSize", "{0,0}"), s, 2);
            p.rect = Rect(r[0], r[1], r[2], r[3]);
            p.rotated = member(f, "textureRotated").asBool();
            p.offset = Vec2(o[0], o[1]);
            p.original = Size(s[0] > 0 ? s[0] : r[2], s[1] > 0 ? s[1] : r[3]);
            for (const Value& alias : member(f, "aliases").asValueVector())
                p.aliases.push_back(alias.asString());
        }
        // One bad frame refuses the whole sheet. A width or height of zero passes; only negative
        // ones are damaged.
        if (!ok || p.rect.size.width < 0 || p.rect.size.height < 0) {
            Log::print("sprite", "%s: frame \"%s\" is damaged", full.c_str(), entry->first.c_str());
            return false;
        }
        parsed.push_back(p);
    }
    // Registered only after parsing succeeded, so a failed sheet can be tried again. A sheet with
    // an empty frames dictionary is registered as well.
    auto& names = _framesOfFile[full];
    for (const Parsed& p : parsed) {
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, p.rect, p.rotated, p.offset, p.original);
        if (!frame) continue;
        addSpriteFrame(frame, p.name);
        names.insert(p.name);
        // Aliases share the frame object, and the last name added wins. If frame "b" has the alias
        // "a", it replaces frame "a", because "b" sorts later.
        for (const std::string& alias : p.aliases) {
            addSpriteFrame(frame, alias);
            names.insert(alias);
        }
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Each name takes its own reference, so a frame with two aliases is retained three times.
    // Retaining before the old entry is released keeps a frame alive when it is added again under
    // the same name.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames.emplace(name, frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    // A name already gone is ignored, so removeSpriteFramesFromFile may pass names that were
    // removed singly before.
    if (it == _frames.end()) return;
    it->second->release();
    _frames.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string full = FileUtils::getInstance()->existingFullPath(plist);
    // When the file no longer exists, the path as given is tried as the key, so a caller that
    // passes the full path can still remove the sheet's frames.
    auto it = _framesOfFile.find(full.empty() ? plist : full);
    if (it == _framesOfFile.end()) return;
    // The loop may walk the set directly because removeSpriteFrameByName changes only _frames.
    for (const std::string& name : it->second) removeSpriteFrameByName(name);
    _framesOfFile.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A count of 1 is the reference this name took in addSpriteFrame, so nobody else holds the
        // frame.
        if (it->second->getReferenceCount() == 1) {
            // The name must leave the sheets' sets before the erase below, which destroys the key
            // it refers to.
            for (auto& file : _framesOfFile) file.second.erase(it->first);
            it->second->release();
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    // Clearing the map of raw pointers releases nothing, so every reference is given back first.
    for (auto& entry : _frames) entry.second->release();
    _frames.clear();
    _framesOfFile.clear();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->existingFullPath(plist);
    return _framesOfFile.count(full.empty() ? plist : full) != 0;
}

}  // namespace engine
