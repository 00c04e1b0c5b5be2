#pragma once
// An orthogonal tile map read from a TMX file (XML): map and tile size, tilesets with one picture
// each, tile layers (CSV or base64 data, optionally zlib or gzip compressed; flip flags honoured)
// drawn as TMXLayer children in file order without seams at any scale (see TMXTileset), object
// groups and properties. Other orientations, external tilesets and image layers are refused or
// skipped with a log line. Main thread.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class TMXLayer;
class Texture2D;

// A named group of objects; each object's properties are strings ("name", "type", "x", "y",
// "width", "height" and its own properties). Coordinates as stored (y down from the map's top).
struct TMXObjectGroup {
    std::string name;
    std::map<std::string, std::string> properties;
    std::vector<std::map<std::string, std::string>> objects;
};

// Tiles are drawn from `texture`, an atlas the map cuts from the tileset's picture: each tile in a
// cell one pixel larger on every side with the tile's edge pixels repeated into that border, the
// cells laid out as the tiles are in the picture. Linear filtering then never reaches into a
// neighbouring tile at any scale (no seams), and a map at 1:1 shows the picture's pixels exactly.
// When the geometry is not in whole pixels or the atlas would not fit in a texture, `padded` is
// false: `texture` is the picture itself and tiles are drawn with texture coordinates inset half
// a texel, which is as seamless and only slightly softer.
struct TMXTileset {
    std::string name;
    unsigned firstGid = 1;
    Size tileSize;
    float spacing = 0, margin = 0;
    Texture2D* texture = nullptr;  // retained by the map
    int columns = 1, rows = 1;     // tiles across and down the picture
    bool padded = false;
};

class TMXTiledMap : public Node {
  public:
    // Null with a log line when the file is missing, damaged or of an unsupported kind.
    static TMXTiledMap* create(const std::string& tmxFile);
    bool initWithFile(const std::string& tmxFile);
    ~TMXTiledMap() override;

    // Tiles across and down.
    const Size& getMapSize() const { return _mapSize; }
    // Points per tile.
    const Size& getTileSize() const { return _tileSize; }
    TMXLayer* getLayer(const std::string& name) const;
    const TMXObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<TMXObjectGroup>& getObjectGroups() const { return _objectGroups; }
    // Empty when absent.
    std::string getProperty(const std::string& name) const;
    const std::vector<TMXTileset>& getTilesets() const { return _tilesets; }

  private:
    Size _mapSize, _tileSize;
    std::vector<TMXTileset> _tilesets;
    std::vector<TMXObjectGroup> _objectGroups;
    std::map<std::string, std::string> _properties;
};

}  // namespace engine
