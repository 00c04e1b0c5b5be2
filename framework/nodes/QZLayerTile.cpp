/*
 * Fills a layer with a grid of copies of one picture, laid out once during initialisation. The
 * picture goes into a batch node, a first tile is made and measured, and its scaled size becomes
 * the step between the others. The world-edge query measures that first tile again and carries the
 * whole grid through the layer's transform.
 */
#include "framework/nodes/QZLayerTile.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "framework/utils/QZStringsInternal.h"

using engine::Sprite;
using engine::SpriteBatchNode;
using qz::orEmpty;

QZLayerTile* QZLayerTile::create(const char* file, float scale, int columns, int rows) {
    return engine::createWith<QZLayerTile>([&](QZLayerTile* layer) { return layer->init(); }, file, scale,
                                           columns, rows);
}

QZLayerTile::QZLayerTile(const char* file, float scale, int columns, int rows)
    : _fileName(orEmpty(file)), _scale(scale), _columns(columns), _rows(rows) {}

bool QZLayerTile::init() {
    if (!QZLayer::init()) return false;
    _batch = SpriteBatchNode::create(_fileName, SpriteBatchNode::DEFAULT_CAPACITY);
    if (!_batch) {
        engine::Log::print("QZLayerTile", "%s: the tile picture cannot be loaded", _fileName.c_str());
        return false;
    }
    addChild(_batch);

    auto makeTile = [this](float x, float y) {
        Sprite* tile = Sprite::createWithTexture(_batch->getTexture());
        tile->setAnchorPoint(engine::Vec2(0, 0));
        tile->setScale(_scale);
        tile->setPosition(engine::Vec2(x, y));
        _batch->addChild(tile);
        return tile;
    };
    // The bounding box includes the scale: a 100 by 80 picture at scale 0.5 measures 50 by 40, so
    // 3 columns and 2 rows start at x 0, 50, 100 and y 0, 40.
    const engine::Rect box = makeTile(0, 0)->getBoundingBox();
    _oneTileWidth = box.size.width;
    _oneTileHeight = box.size.height;

    float y = 0;
    for (int r = 0; r < _rows; ++r) {
        float x = 0;
        for (int c = 0; c < _columns; ++c) {
            // The measuring step already made the tile at (0, 0); making it again would stack two
            // copies there.
            if (r != 0 || c != 0) makeTile(x, y);
            x += _oneTileWidth;
        }
        y += _oneTileHeight;
    }
    return true;
}

void QZLayerTile::initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) {
    // Without tiles the four outputs stay unwritten, so callers should give them values
    // beforehand.
    if (!_batch || _batch->getChildren().empty()) return;
    const engine::Rect first = _batch->getChildren().front()->getBoundingBox();
    const engine::Rect grid(0, 0, static_cast<float>(_columns) * first.size.width,
                            static_cast<float>(_rows) * first.size.height);
    const engine::Rect world = getNodeToWorldAffineTransform().applyToRect(grid);
    *minX = world.origin.x;
    *minY = world.origin.y;
    *maxX = world.origin.x + world.size.width;
    *maxY = world.origin.y + world.size.height;
}
