/*
 * Draws one layer of a tile map from a grid of ids, stored row by row from the top with flip flags
 * in the same number. Changing a tile only marks the layer dirty; the next draw rebuilds the
 * quads, sorted into one list per tileset. Each non-empty list then becomes one command, since all
 * its quads share a texture. The list at index i belongs to tileset i, which ties _quads to the
 * order of _tilesets.
 */
#include "engine/render/TMXLayer.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TMXTiledMap.h"
#include "engine/render/Texture2D.h"

namespace engine {

TMXLayer* TMXLayer::create(const std::string& name, int width, int height, const Size& tileSize,
                           std::vector<uint32_t> gids, const std::vector<TMXTileset>* tilesets) {
    return createWith<TMXLayer>([&](TMXLayer* layer) {
        return layer->init(name, width, height, tileSize, std::move(gids), tilesets);
    });
}

bool TMXLayer::init(const std::string& name, int width, int height, const Size& tileSize,
                    std::vector<uint32_t> gids, const std::vector<TMXTileset>* tilesets) {
    // The cast makes the product a size_t, as 70000 by 70000 would overflow int. Checking the
    // signs first keeps a negative width from turning into a huge number.
    if (!Node::init() || width <= 0 || height <= 0 || gids.size() != static_cast<size_t>(width) * height)
        return false;
    _layerName = name;
    _width = width;
    _height = height;
    _tileSize = tileSize;
    _gids = std::move(gids);
    // Only the pointer is kept, so the tileset vector must outlive the layer.
    _tilesets = tilesets;
    setContentSize(Size(width * tileSize.width, height * tileSize.height));
    return true;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tile) const {
    int x = static_cast<int>(tile.x), y = static_cast<int>(tile.y);
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    // Row-major index: in a layer 10 wide, tile (3, 2) is entry 23. The mask strips the flip
    // flags, and 0 means an empty tile as well as one outside the layer.
    return _gids[static_cast<size_t>(y) * _width + x] & GID_MASK;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tile) {
    int x = static_cast<int>(tile.x), y = static_cast<int>(tile.y);
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    // Stored unmasked, so flip flags in gid take effect at the next rebuild.
    _gids[static_cast<size_t>(y) * _width + x] = gid;
    _dirty = true;
}

void TMXLayer::rebuildQuads() {
    _dirty = false;
    _quads.assign(_tilesets ? _tilesets->size() : 0, {});
    if (!_tilesets) return;
    size_t beyond = 0;
    for (int ty = 0; ty < _height; ++ty) {
        for (int tx = 0; tx < _width; ++tx) {
            uint32_t raw = _gids[static_cast<size_t>(ty) * _width + tx];
            uint32_t gid = raw & GID_MASK;
            if (gid == 0) continue;
            // The owning tileset: the last one whose first id is not above this id.
            int owner = -1;
            // Relies on ascending first ids, as the loop keeps the last match. With first ids 1
            // and 101, id 105 belongs to the second tileset and has local index 4.
            for (size_t i = 0; i < _tilesets->size(); ++i)
                if ((*_tilesets)[i].firstGid <= gid) owner = static_cast<int>(i);
            if (owner < 0) continue;
            const TMXTileset& ts = (*_tilesets)[owner];
            // Tilesets without a texture keep an empty list, which draw skips before it uses the
            // texture.
            if (!ts.texture) continue;
            const uint32_t local = gid - ts.firstGid;
            // This also guards the division below: with zero columns the product is 0, so every
            // local index ends here.
            if (local >= static_cast<uint32_t>(ts.columns) * static_cast<uint32_t>(ts.rows)) {
                ++beyond;
                continue;
            }
            // With 8 columns, local index 19 is column 3, row 2. For 32-pixel tiles a padded atlas
            // then starts at x = 3 * 34 + 1 = 103; a bare picture with margin 2 and spacing 1
            // starts at 2 + 3 * 33 = 101 and is sampled from 101.5 to 132.5.
            const float column = static_cast<float>(local % ts.columns),
                        row = static_cast<float>(local / ts.columns);
            // A padded atlas cell holds the tile one pixel in; a bare picture is sampled half a
            // texel inside the tile, so that linear filtering stays within it (see TMXTileset).
            float sx, sy, inset;
            if (ts.padded) {
                sx = column * (ts.tileSize.width + 2) + 1;
                sy = row * (ts.tileSize.height + 2) + 1;
                inset = 0;
            } else {
                sx = ts.margin + column * (ts.tileSize.width + ts.spacing);
                sy = ts.margin + row * (ts.tileSize.height + ts.spacing);
                inset = 0.5f;
            }
            const float tw = static_cast<float>(ts.texture->getPixelsWide()),
                        th = static_cast<float>(ts.texture->getPixelsHigh());
            const float u0 = (sx + inset) / tw, u1 = (sx + ts.tileSize.width - inset) / tw;
            const float v0 = (sy + inset) / th, v1 = (sy + ts.tileSize.height - inset) / th;  // v0 = top
            Tex2F tl{u0, v0}, tr{u1, v0}, bl{u0, v1}, br{u1, v1};
            // The diagonal flip must come first, because swapping and mirroring do not commute.
            // Diagonal then horizontal puts the picture's bottom-left corner at the top left, a
            // clockwise quarter turn; the reverse order would turn it the other way.
            if (raw & FLIPPED_DIAGONALLY) std::swap(tr, bl);
            if (raw & FLIPPED_HORIZONTALLY) {
                std::swap(tl, tr);
                std::swap(bl, br);
            }
            if (raw & FLIPPED_VERTICALLY) {
                std::swap(tl, bl);
                std::swap(tr, br);
            }
            float x0 = tx * _tileSize.width;
            // Map rows count down while node y points up: with 10 rows of height 32, row 0 has its
            // top edge at 320 and row 9 at 32.
            float y1 = (_height - ty) * _tileSize.height;
            float y0 = y1 - ts.tileSize.height;
            float x1 = x0 + ts.tileSize.width;
            const Color4B white = Color4B::white();
            V3F_C4B_T2F_Quad q;
            q.tl = {{x0, y1, 0}, white, tl};
            q.tr = {{x1, y1, 0}, white, tr};
            q.bl = {{x0, y0, 0}, white, bl};
            q.br = {{x1, y0, 0}, white, br};
            _quads[owner].push_back(q);
        }
    }
    // Counted and reported once per rebuild instead of once per tile.
    if (beyond > 0)
        Log::print("tmx", "layer \"%s\": %zu tiles name ids beyond their tileset's picture; left empty",
                   _layerName.c_str(), beyond);
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !_tilesets) return;
    if (_dirty) rebuildQuads();
    for (size_t i = 0; i < _quads.size(); ++i) {
        auto& quads = _quads[i];
        if (quads.empty()) continue;
        Texture2D* texture = (*_tilesets)[i].texture;
        const Color4B c = premultipliedColor(_displayedColor, _displayedOpacity);
        // Colours are rewritten on every draw, replacing the white from rebuildQuads, so a change
        // of colour or opacity needs no rebuild.
        for (auto& q : quads) q.tl.colors = q.tr.colors = q.bl.colors = q.br.colors = c;
        QuadCommand cmd;
        cmd.globalZOrder = _globalZOrder;
        cmd.texture = texture;
        cmd.blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::alphaPremultiplied()
                                                         : BlendFunc::alphaNonPremultiplied();
        cmd.quads = quads.data();
        cmd.quadCount = quads.size();
        cmd.modelView = transform;
        renderer->addCommand(cmd);
    }
}

}  // namespace engine
