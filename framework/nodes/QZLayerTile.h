#pragma once
// A framework layer covered by columns x rows copies of one picture, all in one sprite batch
// (a child of the layer). Tiles are anchored at their lower-left corner, the first at (0, 0), and
// spaced by the first tile's scaled size. The layer's own content size is left as it is.

#include <string>

#include "framework/nodes/QZLayer.h"

namespace engine {
class SpriteBatchNode;
}

class QZLayerTile : public QZLayer {
  public:
    // Autoreleased; null (logged) when the picture cannot be loaded.
    static QZLayerTile* create(const char* file, float scale, int columns, int rows);
    QZLayerTile(const char* file, float scale, int columns, int rows);

    // The layer's initialisation, then the tiles.
    bool init() override;

    // Scaled size of one tile (0 before init).
    float getOneTileWidth() const { return _oneTileWidth; }
    float getOneTileHeight() const { return _oneTileHeight; }
    // The grid: columns x one tile width, rows x one tile height.
    float getTileWidth() const { return static_cast<float>(_columns) * _oneTileWidth; }
    float getTileHeight() const { return static_cast<float>(_rows) * _oneTileHeight; }
    const std::string& getTileSpriteFileName() const { return _fileName; }
    engine::SpriteBatchNode* getBatch() const { return _batch; }

    // Writes the edges of the grid rectangle in world space.
    void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) override;

  private:
    float _oneTileWidth = 0;
    float _oneTileHeight = 0;
    engine::SpriteBatchNode* _batch = nullptr;  // a child of the layer, which keeps it
    std::string _fileName;
    float _scale = 1;
    int _columns = 0;
    int _rows = 0;
};
