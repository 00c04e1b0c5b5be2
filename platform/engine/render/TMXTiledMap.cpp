/*
 * Builds a node tree from an orthogonal TMX file: the XML is parsed first, then the tilesets, then
 * the layers and object groups in file order. Each tileset's picture is recut into an atlas with
 * padded tiles when its geometry allows; otherwise the picture itself becomes the texture. The
 * tile layers become child nodes that hold a pointer to the map's tileset list, so that list must
 * be complete before the first layer and must outlive the last one. The map retains one texture
 * per tileset and releases them on destruction, after the layers are gone. Damaged sizes, pictures
 * or tile data make loading return false.
 */
#include "engine/render/TMXTiledMap.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/DataCodec.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"
#include "engine/render/Image.h"
#include "engine/render/TMXLayer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Tile sizes in pixels, as the editors write them; anything else (zero, negative, not a number,
// larger than any picture) is damage that would break the tile arithmetic.
bool tileLength(float v) {
    // Asking for the good range, instead of excluding bad values, also refuses NaN, because each
    // comparison with NaN is false.
    return v >= 1 && v <= 4096;
}
// Unlike a tile length, a gap may be zero: tiles that touch are the usual case.
bool gap(float v) {
    return v >= 0 && v <= 4096;
}

// Tiles along one side of a picture: at least one, at most one per pixel.
int tileCount(int pictureLength, float margin, float spacing, float tileLength) {
    // n tiles take n * tile + (n - 1) * spacing between the margins, so adding one spacing makes
    // the division come out even. A 67 pixel side with margin 1, spacing 1 and tile 32 gives (67 -
    // 2 + 1) / 33 = 2.
    const float count = std::floor((pictureLength - 2 * margin + spacing) / (tileLength + spacing));
    return static_cast<int>(std::clamp(count, 1.0f, static_cast<float>(std::max(pictureLength, 1))));
}

// Only values that pass this may be cut to int without moving the tile grid.
bool wholePixels(float v) {
    return v == std::floor(v);
}

// Pixels of a tile atlas; beyond this the picture is drawn as it is.
constexpr int64_t kMaxAtlasPixels = int64_t(1) << 26;

int maxTextureSide() {
    // Starting from 0 means that a query which writes nothing leaves no room for an atlas, and the
    // caller falls back to the plain picture.
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return std::min<int>(side, 16384);
}

// The tileset's atlas (see TMXTileset), from the texture cache or cut from the picture now, with
// the set's columns and rows filled in. Null, with a log line saying why, when the picture is
// to be drawn as it is.
Texture2D* tileAtlas(const std::string& picturePath, TMXTileset& set, const std::string& mapFile) {
    // The caller has already limited these to at most 4096, so the conversions fit; the results
    // are used only after the whole-pixel test below.
    const int tw = static_cast<int>(set.tileSize.width), th = static_cast<int>(set.tileSize.height);
    const int spacing = static_cast<int>(set.spacing), margin = static_cast<int>(set.margin);
    if (!wholePixels(set.tileSize.width) || !wholePixels(set.tileSize.height) || !wholePixels(set.spacing) ||
        !wholePixels(set.margin)) {
        Log::print("tmx", "%s: tileset \"%s\" is not in whole pixels: its tiles are drawn inset",
                   mapFile.c_str(), set.name.c_str());
        return nullptr;
    }
    if (!GLContext::current()) return nullptr;  // no texture either way; the cache says so
    // The key holds the geometry as well as the path: tilesets that cut one picture alike share an
    // atlas, while another tile size, spacing or margin gets its own.
    const std::string key = picturePath + "#tiles " + std::to_string(tw) + "x" + std::to_string(th) +
                            " spacing " + std::to_string(spacing) + " margin " + std::to_string(margin);
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* atlas = cache->getTextureForKey(key);
    if (!atlas) {
        Image* picture = createWith<Image>([&](Image* i) { return i->initWithImageFile(picturePath); });
        if (!picture) return nullptr;
        const int w = picture->getWidth(), h = picture->getHeight();
        const int columns = tileCount(w, margin, spacing, tw), rows = tileCount(h, margin, spacing, th);
        // Each tile gains a border pixel on both sides, so 2 columns of 32 pixels need 2 * 34 =
        // 68. The sizes stay in 64 bits until the limits below have passed; only then are they
        // narrowed to int.
        const int64_t aw = int64_t(columns) * (tw + 2), ah = int64_t(rows) * (th + 2);
        const int maxSide = maxTextureSide();
        if (aw > maxSide || ah > maxSide || aw * ah > kMaxAtlasPixels) {
            Log::print("tmx", "%s: tileset \"%s\" needs an atlas of %lld x %lld: its tiles are drawn inset",
                       mapFile.c_str(), set.name.c_str(), static_cast<long long>(aw),
                       static_cast<long long>(ah));
            return nullptr;
        }
        // The vector starts zeroed, which is what makes the pixels skipped below transparent.
        std::vector<unsigned char> pixels(static_cast<size_t>(aw * ah) * 4);
        const unsigned char* src = picture->getData();
        unsigned char* out = pixels.data();
        // Cell pixel (i, j) shows tile pixel (i - 1, j - 1) clamped into the tile; what lies beyond
        // the picture (a last tile cut short) stays transparent.
        for (int r = 0; r < rows; ++r) {
            // The loops run in the atlas's own memory order (tile row, pixel row, column, pixel),
            // so `out` only ever steps forward. Reordering them would need an explicit output
            // index.
            for (int j = 0; j < th + 2; ++j) {
                // For a 32 pixel tile, j = 0 and 1 both read row 0, and j = 32 and 33 both read
                // row 31: the edge rows are doubled into the border.
                const int y = margin + r * (th + spacing) + std::clamp(j - 1, 0, th - 1);
                for (int c = 0; c < columns; ++c) {
                    const int x0 = margin + c * (tw + spacing);
                    for (int i = 0; i < tw + 2; ++i, out += 4) {
                        const int x = x0 + std::clamp(i - 1, 0, tw - 1);
                        // `out` advances in the loop header even when nothing is copied, so a tile
                        // that runs past the picture keeps its full cell.
                        if (x < w && y < h) std::memcpy(out, src + (static_cast<size_t>(y) * w + x) * 4, 4);
                    }
                }
            }
        }
        Image* image = createWith<Image>([&](Image* i) {
            // The pixels are copied unchanged, so the picture's alpha convention has to travel
            // with them.
            return i->initWithRawData(pixels.data(), static_cast<int>(aw), static_cast<int>(ah),
                                      picture->hasPremultipliedAlpha());
        });
        atlas = image ? cache->addImage(image, key) : nullptr;
        if (!atlas) return nullptr;
    }
    // Taken from the atlas size so that an atlas found in the cache, whose picture is not read
    // again, gives the same counts: 68 / 34 = 2 columns.
    set.columns = atlas->getPixelsWide() / (tw + 2);
    set.rows = atlas->getPixelsHigh() / (th + 2);
    set.padded = true;
    return atlas;
}

// Reads the <properties> child of an element; without one the map is empty. The value attribute
// comes first, then the element's text, then an empty string. Entries without a name are skipped,
// and the last of several with the same name wins.
std::map<std::string, std::string> readProperties(const tinyxml2::XMLElement* parent) {
    std::map<std::string, std::string> props;
    const tinyxml2::XMLElement* list = parent->FirstChildElement("properties");
    for (const tinyxml2::XMLElement* p = list ? list->FirstChildElement("property") : nullptr; p;
         p = p->NextSiblingElement("property")) {
        const char* name = p->Attribute("name");
        const char* value = p->Attribute("value");
        if (name) props[name] = value ? value : (p->GetText() ? p->GetText() : "");
    }
    return props;
}

}  // namespace

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    return createWith<TMXTiledMap>([&](TMXTiledMap* map) { return map->initWithFile(tmxFile); });
}

// On failure the tilesets already stored stay in _tilesets with their textures retained; the
// destructor releases them, so the early returns need no cleanup.
bool TMXTiledMap::initWithFile(const std::string& tmxFile) {
    if (!Node::init()) return false;
    const std::string full = FileUtils::getInstance()->existingFullPath(tmxFile);
    std::vector<unsigned char> bytes;
    if (full.empty() || !FileUtils::getInstance()->getContents(full, bytes)) {
        Log::print("tmx", "%s: map file not found", tmxFile.c_str());
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        Log::print("tmx", "%s: not well-formed XML (%s)", full.c_str(), doc.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* map = doc.FirstChildElement("map");
    if (!map) {
        Log::print("tmx", "%s: no <map> element", full.c_str());
        return false;
    }
    const char* orientation = map->Attribute("orientation");
    // A map without the attribute is taken as orthogonal.
    if (orientation && std::strcmp(orientation, "orthogonal") != 0) {
        Log::print("tmx", "%s: only orthogonal maps are supported (got %s)", full.c_str(), orientation);
        return false;
    }
    // A missing attribute reads as 0, which the check below refuses.
    const int mw = map->IntAttribute("width"), mh = map->IntAttribute("height");
    const float tw = map->FloatAttribute("tilewidth"), th = map->FloatAttribute("tileheight");
    if (mw <= 0 || mh <= 0 || mw > 4096 || mh > 4096 || !tileLength(tw) || !tileLength(th)) {
        Log::print("tmx", "%s: bad map or tile size", full.c_str());
        return false;
    }
    _mapSize = Size(static_cast<float>(mw), static_cast<float>(mh));
    _tileSize = Size(tw, th);
    _properties = readProperties(map);
    // Picture paths in the file are relative to the map's own directory.
    const std::string dir = FileUtils::directoryOf(full);

    for (const tinyxml2::XMLElement* ts = map->FirstChildElement("tileset"); ts;
         ts = ts->NextSiblingElement("tileset")) {
        // Skipping is not a failure: the rest of the map still loads, but the ids of this set have
        // no entry in _tilesets.
        if (ts->Attribute("source")) {
            Log::print("tmx", "%s: external tileset %s skipped", full.c_str(), ts->Attribute("source"));
            continue;
        }
        TMXTileset set;
        set.name = ts->Attribute("name") ? ts->Attribute("name") : "";
        set.firstGid = ts->UnsignedAttribute("firstgid", 1);
        // A tileset without its own tile size takes the map's.
        set.tileSize = Size(ts->FloatAttribute("tilewidth", tw), ts->FloatAttribute("tileheight", th));
        set.spacing = ts->FloatAttribute("spacing");
        set.margin = ts->FloatAttribute("margin");
        if (!tileLength(set.tileSize.width) || !tileLength(set.tileSize.height) || !gap(set.spacing) ||
            !gap(set.margin)) {
            Log::print("tmx", "%s: tileset \"%s\" has a bad tile size, spacing or margin", full.c_str(),
                       set.name.c_str());
            return false;
        }
        const tinyxml2::XMLElement* image = ts->FirstChildElement("image");
        const char* source = image ? image->Attribute("source") : nullptr;
        if (!source) {
            Log::print("tmx", "%s: tileset \"%s\" has no picture", full.c_str(), set.name.c_str());
            return false;
        }
        const std::string picture = FileUtils::getInstance()->existingFullPath(dir + source);
        // tileAtlas reads the tile size, spacing and margin set above and fills in the columns,
        // rows and `padded` itself.
        set.texture = picture.empty() ? nullptr : tileAtlas(picture, set, full);
        if (!set.texture) {
            set.texture = TextureCache::getInstance()->addImage(dir + source);
            if (!set.texture) {
                Log::print("tmx", "%s: tileset picture %s could not be loaded", full.c_str(), source);
                return false;
            }
            set.padded = false;
            // The same count as for an atlas, now on the picture's own size, so a tile index means
            // the same column and row either way.
            set.columns =
                tileCount(set.texture->getPixelsWide(), set.margin, set.spacing, set.tileSize.width);
            set.rows = tileCount(set.texture->getPixelsHigh(), set.margin, set.spacing, set.tileSize.height);
        }
        // Retained only once the tileset can no longer fail, right before it is stored. The stored
        // copy carries this reference, and the destructor gives it back.
        set.texture->retain();
        _tilesets.push_back(set);
    }
    // Layers keep a pointer to the tileset list: it is complete before the first layer.
    int z = 0;
    // Walks the elements of every kind together, because the order among the layers decides what
    // is drawn on top.
    for (const tinyxml2::XMLElement* el = map->FirstChildElement(); el; el = el->NextSiblingElement()) {
        const std::string tag = el->Name();
        if (tag == "layer") {
            const int lw = el->IntAttribute("width", mw), lh = el->IntAttribute("height", mh);
            const tinyxml2::XMLElement* data = el->FirstChildElement("data");
            // Computed before the size is checked, but used only where `ok` holds; with sides of
            // at most 4096 it stays below 2^25.
            const size_t count = static_cast<size_t>(lw) * lh;
            std::vector<uint32_t> gids;
            const char* encoding = data ? data->Attribute("encoding") : nullptr;
            const char* compression = data ? data->Attribute("compression") : nullptr;
            bool ok = data && lw > 0 && lh > 0 && lw <= 4096 && lh <= 4096;
            if (ok && encoding && std::strcmp(encoding, "csv") == 0) {
                std::stringstream in(data->GetText() ? data->GetText() : "");
                std::string cell;
                // strtoul skips the line breaks between rows. The ids need the full unsigned range
                // because the flip flags sit in the top bits: 2147483649 is 0x80000001, tile 1
                // flipped horizontally.
                while (std::getline(in, cell, ','))
                    gids.push_back(static_cast<uint32_t>(std::strtoul(cell.c_str(), nullptr, 10)));
            } else if (ok && encoding && std::strcmp(encoding, "base64") == 0) {
                std::vector<unsigned char> bytes =
                    DataCodec::decodeBase64(data->GetText() ? data->GetText() : "");
                if (compression) {
                    // Four bytes per tile: more is damage (the tile count check below catches less).
                    std::vector<unsigned char> raw;
                    // The size must match exactly: a 100 x 50 layer has 5000 tiles and must
                    // inflate to 20000 bytes.
                    ok = DataCodec::inflateBounded(bytes, count * 4, raw) && raw.size() == count * 4;
                    bytes.swap(raw);
                }
                // Ids are little-endian whatever the machine: bytes 01 00 00 80 give 0x80000001.
                // The top byte is widened to unsigned first, so its shift cannot run into an int's
                // sign bit.
                for (size_t i = 0; ok && i + 3 < bytes.size(); i += 4)
                    gids.push_back(bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) |
                                   (static_cast<uint32_t>(bytes[i + 3]) << 24));
            } else if (ok) {
                // Covers plain <tile> children, where a missing gid reads as 0, an empty tile. An
                // unknown encoding also lands here and, finding no such children, fails the count
                // check.
                for (const tinyxml2::XMLElement* t = data->FirstChildElement("tile"); t;
                     t = t->NextSiblingElement("tile"))
                    gids.push_back(t->UnsignedAttribute("gid"));
            }
            const char* name = el->Attribute("name");
            // Every data format ends here: a layer is built only with exactly one id per tile.
            if (!ok || gids.size() != count) {
                Log::print("tmx", "%s: layer \"%s\" has damaged tile data", full.c_str(), name ? name : "");
                return false;
            }
            // The map's tile size sets the grid, even where a tileset's tiles have another size.
            TMXLayer* layer =
                TMXLayer::create(name ? name : "", lw, lh, _tileSize, std::move(gids), &_tilesets);
            if (!layer) return false;
            layer->properties() = readProperties(el);
            layer->setVisible(el->IntAttribute("visible", 1) != 0);
            // Opacity is 0..1; values outside are clamped and a value that is no number reads as 1.
            const float opacity = el->FloatAttribute("opacity", 1);
            // NaN has to be caught before the clamp, which would pass it on to the integer
            // conversion. The added 0.5 rounds: 0.5 becomes 127.5 + 0.5 = 128.
            layer->setOpacity(static_cast<uint8_t>(
                (std::isnan(opacity) ? 1.0f : std::clamp(opacity, 0.0f, 1.0f)) * 255 + 0.5f));
            layer->setName(layer->getLayerName());
            // Only tile layers use up a z value, so later layers are drawn above earlier ones
            // without gaps in the order.
            addChild(layer, z++);
        } else if (tag == "objectgroup") {
            TMXObjectGroup group;
            group.name = el->Attribute("name") ? el->Attribute("name") : "";
            group.properties = readProperties(el);
            for (const tinyxml2::XMLElement* o = el->FirstChildElement("object"); o;
                 o = o->NextSiblingElement("object")) {
                std::map<std::string, std::string> object = readProperties(o);
                // Attributes are written after the custom properties, so on a shared name such as
                // "x" the object's own attribute wins.
                for (const tinyxml2::XMLAttribute* a = o->FirstAttribute(); a; a = a->Next())
                    object[a->Name()] = a->Value();
                group.objects.push_back(std::move(object));
            }
            _objectGroups.push_back(std::move(group));
        }
    }
    // 100 tiles of 32 points make a content width of 3200.
    setContentSize(Size(mw * tw, mh * th));
    return true;
}

TMXTiledMap::~TMXTiledMap() {
    // Children (the layers) point at the tilesets: let them go first.
    removeAllChildrenWithCleanup(true);
    for (TMXTileset& set : _tilesets) safeRelease(set.texture);
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    // The cast passes over children that are not tile layers; among layers with the same name the
    // first child wins.
    for (Node* child : _children) {
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer && layer->getLayerName() == name) return layer;
    }
    return nullptr;
}

const TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
    // The result points into the map's own list and is valid no longer than the map.
    for (const TMXObjectGroup& g : _objectGroups)
        if (g.name == name) return &g;
    return nullptr;
}

std::string TMXTiledMap::getProperty(const std::string& name) const {
    // A property stored with an empty value cannot be told apart from an absent one.
    auto it = _properties.find(name);
    return it == _properties.end() ? std::string() : it->second;
}

}  // namespace engine
