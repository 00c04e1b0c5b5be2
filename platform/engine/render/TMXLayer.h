#pragma once
// One tile layer of a TMX map: a grid of global tile ids (0 = empty) drawn as quads of the
// tileset that owns each id. Tile (0, 0) is the top-left tile; the layer's origin is the map's
// bottom-left corner. An id beyond the tiles its tileset's picture holds stays empty (one log
// line each time the layer's quads are built).

#include <map>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"
#include "engine/render/Vertex.h"

namespace engine {

struct TMXTileset;

class TMXLayer : public Node {
  public:
    static constexpr uint32_t FLIPPED_HORIZONTALLY = 0x80000000u;
    static constexpr uint32_t FLIPPED_VERTICALLY = 0x40000000u;
    static constexpr uint32_t FLIPPED_DIAGONALLY = 0x20000000u;
    static constexpr uint32_t GID_MASK = 0x1FFFFFFFu;

    // `gids` has width x height entries, row by row from the top; tilesets outlive the layer
    // (the map owns them).
    static TMXLayer* create(const std::string& name, int width, int height, const Size& tileSize,
                            std::vector<uint32_t> gids, const std::vector<TMXTileset>* tilesets);
    bool init(const std::string& name, int width, int height, const Size& tileSize,
              std::vector<uint32_t> gids, const std::vector<TMXTileset>* tilesets);

    const std::string& getLayerName() const { return _layerName; }
    Size getLayerSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    // The id at a tile (flip flags removed); 0 outside the layer or when empty.
    uint32_t getTileGIDAt(const Vec2& tile) const;
    // Changes one tile (0 clears it).
    void setTileGID(uint32_t gid, const Vec2& tile);
    std::map<std::string, std::string>& properties() { return _properties; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  private:
    void rebuildQuads();

    std::string _layerName;
    int _width = 0, _height = 0;
    Size _tileSize;
    std::vector<uint32_t> _gids;
    const std::vector<TMXTileset>* _tilesets = nullptr;
    std::map<std::string, std::string> _properties;
    // Quads grouped by tileset index.
    std::vector<std::vector<V3F_C4B_T2F_Quad>> _quads;
    bool _dirty = true;
};

}  // namespace engine
