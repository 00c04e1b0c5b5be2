/*
 * Builds one region of a colouring picture from clones of a mask and a picture, and composes its
 * paint on textures stacked above the picture. Strokes go to a hidden canvas and widen dirty
 * rectangles. In the colour state update() rebuilds those parts of the result; in the pattern
 * state the star methods rebuild a preview on the moves and commit it when the stroke ends.
 * intoPaintState() is the one-way switch between the two. A stroke must run began, moved, ended,
 * because its steps share the canvas, the last point and the preview's stale flag.
 */
#include "game/widgets/DrawLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/painting/QZPen.h"
#include "game/shell/PUtils.h"
#include "game/widgets/PaintComposer.h"
#include "game/widgets/QZPenHue.h"

using engine::Node;
using engine::Rect;
using engine::RenderTexture;
using engine::Size;
using engine::Vec2;

namespace {

const char* const kTag = "QZUtils";
const char* const kPenFile = "game/03_minigame/p011/nomal_s/001.png";
const char* const kDefaultPattern = "game/03_minigame/p011/box_s/box/001.png";
const char* const kDoneParticle = "magic.plist";
constexpr uint8_t kPenOpacity = 150;
constexpr float kTileWidth = 150;
constexpr float kTileHeight = 152;
constexpr int kPictureZ = 1;
// The kept colour lies just under the live result, and the star textures at 105 lie above both.
// The canvas, the mask clone and the pattern tiles are hidden children, shown only while they are
// drawn into a texture, so their z does not order anything on screen.
constexpr int kPaintZ = 49;
constexpr int kResultZ = 50;
constexpr int kCanvasZ = 50;
constexpr int kMaskZ = 100;
constexpr int kPatternZ = 100;
constexpr int kStarZ = 105;
constexpr int kParticleZ = 5000;

}  // namespace

DrawLayer* DrawLayer::create(Node* maskSprite, Node* pictureSprite) {
    return engine::createAndInit<DrawLayer>(maskSprite, pictureSprite);
}

bool DrawLayer::init(Node* maskSprite, Node* pictureSprite) {
    if (!QZLayer::init()) return false;
    _spriteCover = PaintComposer::cloneSprite(maskSprite);
    QZSprite* higher = PaintComposer::cloneSprite(pictureSprite);
    if (!_spriteCover || !higher) {
        engine::Log::print(kTag, "%s: %s", "DrawLayer::init", "mask or picture is not a framework sprite");
        // The clone is not a child yet, so the layer does not hold it; the pointer is dropped with
        // the failure.
        _spriteCover = nullptr;
        return false;
    }
    const Size size = _spriteCover->getContentSize();
    const Vec2 middle(size.width / 2, size.height / 2);
    setContentSize(size);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    // This position is in the space of the mask's parent, so the layer covers the old sprite only
    // when it is added to that same parent.
    setPosition(maskSprite->getPosition());
    // The mask's scale moves to the layer while both clones go to scale 1, so it is not applied
    // twice. A 300 x 200 mask at scale 0.5 gives 300 x 200 textures that show at 150 x 100.
    setScaleX(maskSprite->getScaleX());
    setScaleY(maskSprite->getScaleY());

    _spriteCover->setPosition(middle);
    _spriteCover->setVisible(false);
    _spriteCover->setScale(1);
    addChild(_spriteCover, kMaskZ);

    _spriteHigher = higher;
    _spriteHigher->setVisible(true);
    _spriteHigher->setScale(1);
    _spriteHigher->setPosition(middle);
    addChild(_spriteHigher, kPictureZ);

    _canvas = QZCanvas::create(size.width, size.height);
    _resultTexture = PaintComposer::createTexture(size);
    _paintTexture = PaintComposer::createTexture(size);
    QZPenHue* pen = QZPenHue::create(kPenFile);
    if (!_canvas || !_resultTexture || !_paintTexture || !pen) {
        engine::Log::print(kTag, "%s: %s", "DrawLayer::init", "canvas, textures or pen could not be made");
        _canvas = nullptr;
        return false;
    }
    _canvas->setTouchSwallowsTouches(false);
    _canvas->setAnchorPoint(Vec2(0.5f, 0.5f));
    _canvas->setIgnoreAnchorPointForPosition(false);
    _canvas->setPosition(middle);
    _canvas->getCanvasSprite()->setBlendFunc(PaintComposer::kMaskMultiply);
    // The layer passes touches on by hand through doTouchBegan, doTouchMoved and doTouchEnded,
    // marking first the area each of them will change. Paint that reaches the canvas by another
    // way has no marks and needs setResultDirty().
    _canvas->setTouchDrawEnabled(false, false, false, false);
    _canvas->setTouchDrawOutside(false);
    _canvas->setVisible(false);
    addChild(_canvas, kCanvasZ);
    _canvas->saveCurrentProperties();

    addChild(_resultTexture, kResultZ);
    addChild(_paintTexture, kPaintZ);

    pen->setPenIndex(0);
    pen->setPenSize(1.0f);
    pen->setPenOpacity(kPenOpacity);
    pen->setHueChangeAble(0);
    _canvas->setPen(pen);

    // Reached only when every piece exists, so a failed init never gets as far as hiding the
    // scene's own sprites.
    maskSprite->setVisible(false);
    pictureSprite->setVisible(false);
    // Both calls rely on the steps above: the star textures take the content size, the tiles the
    // size of the mask clone.
    initStarRender();
    initCoverLayer(kDefaultPattern);
    return true;
}

// On failure the null result overwrites the caller's field, so no field keeps pointing at the
// texture just removed.
RenderTexture* DrawLayer::replaceStarTexture(RenderTexture* old, bool visible) {
    if (old) removeChild(old, true);
    RenderTexture* texture = PaintComposer::createTexture(getContentSize());
    if (!texture) return nullptr;
    texture->setVisible(visible);
    addChild(texture, kStarZ);
    return texture;
}

void DrawLayer::initStarRender() {
    _starTexture = replaceStarTexture(_starTexture, true);
    _starPreviewTexture = replaceStarTexture(_starPreviewTexture, false);
    _starBackupTexture = replaceStarTexture(_starBackupTexture, false);
    // The new textures are empty, so a partial rebuild would leave the rest of the preview blank.
    _previewWhole = true;
}

void DrawLayer::initCoverLayer(const std::string& file) {
    if (_patternLayer) {
        removeChild(_patternLayer, true);
        _patternLayer = nullptr;
    }
    // Set before the early returns: even if no new pattern layer comes about, the preview still
    // shows the old tiles.
    _previewWhole = true;
    if (!_spriteCover) return;
    const float w = _spriteCover->getContentScaleSize().width;
    const float h = _spriteCover->getContentSize().height * _spriteCover->getScaleY();
    _patternLayer = QZLayer::create();
    if (!_patternLayer) return;
    _patternLayer->setContentSize(Size(w, h));
    _patternLayer->setAnchorPoint(Vec2(0.5f, 0.5f));
    _patternLayer->setIgnoreAnchorPointForPosition(false);
    _patternLayer->setPosition(Vec2(w / 2, h / 2));
    _patternLayer->setVisible(false);
    addChild(_patternLayer, kPatternZ);

    // The added 1 rounds up to cover the edge: a width of 400 gives 400 / 150 + 1 = 3.67, cut to 3
    // columns that span 450. An exact multiple gets a spare column, so 300 also gives 3.
    const int columns = static_cast<int>(w / kTileWidth + 1);
    const int rows = static_cast<int>(h / kTileHeight + 1);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            QZSprite* tile = QZSprite::create(file.c_str(), true);
            if (!tile) {
                engine::Log::print(kTag, "%s: %s", "initCoverLayer: pattern not loaded", file.c_str());
                // The pattern layer stays in place with the tiles it has so far, so _patternLayer
                // is not null after a failed load.
                return;
            }
            tile->setAnchorPoint(Vec2(0, 0));
            // The anchor is the lower left corner, so tile i = 2, j = 1 covers the area that
            // starts at (300, 152).
            tile->setPosition(Vec2(kTileWidth * static_cast<float>(i), kTileHeight * static_cast<float>(j)));
            // The blend sits on each tile, as the layer holding them is only a container; the
            // pattern then shows where the mask and the stroke have left alpha.
            tile->setBlendFunc(PaintComposer::kMaskMultiply);
            _patternLayer->addChild(tile, kPatternZ);
        }
}

void DrawLayer::visitNode(Node* node) {
    PaintComposer::visitNode(node);
}

// ---------------------------------------------------------------- frames

void DrawLayer::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
    // Strokes marked before this point are not lost: only update() empties the marks, and
    // _dirtyAll starts true, so the first rebuild is a whole one.
    scheduleUpdate();
}

void DrawLayer::update(float) {
    // Returns before the marks are reset, so in a completed layer they go on collecting. In the
    // pattern state this return also keeps the emptied result texture from being filled again.
    if (_isCompleted || _paintState != kPaintStateColour) return;
    if (_dirtyAll) {
        PaintComposer::drawInto(_resultTexture, true, {_spriteCover, _canvas});
    } else if (_dirty.size.width > 0 && _dirty.size.height > 0) {
        PaintComposer::drawInto(_resultTexture, true, {_spriteCover, _canvas}, _dirty);
    }
    _dirtyAll = false;
    _dirty = Rect();
}

Vec2 DrawLayer::strokePoint(QZTouchEvent* event) const {
    // Uses the offset the canvas holds at this moment, so a new stroke must set its offset before
    // asking for the point.
    return _canvas->convertToNodeSpace(event->touch->getLocation()) + _canvas->getTouchDrawOffset();
}

void DrawLayer::markStroke(const Vec2& from, const Vec2& to) {
    // With a 40 x 30 stamp and a largest pen size of 1 the reach is 2 + 40 = 42. A stretch from
    // (100, 100) to (110, 100) then marks the rectangle at (58, 58), 94 wide and 84 high.
    float reach = 2;
    if (QZPen* pen = _canvas->getPen()) {
        const Size stamp = pen->getMainStamp()->getContentSize();
        const float scale = std::max(
            {std::fabs(pen->getPenSize()), std::fabs(pen->getPenSizeMin()), std::fabs(pen->getPenSizeMax())});
        // A whole side covers a stamp turned any way; two more pixels for the texture filter.
        reach += std::max(stamp.width, stamp.height) * scale;
    }
    const Rect stretch(std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach,
                       std::fabs(to.x - from.x) + 2 * reach, std::fabs(to.y - from.y) + 2 * reach);
    // An empty rectangle is replaced, not joined: a union with Rect() would pull the area out to
    // the origin. The two rectangles are kept apart because update() and redrawPreview() empty
    // them at different times.
    _dirty = _dirty.size.width > 0 ? _dirty.unionWithRect(stretch) : stretch;
    _previewDirty = _previewDirty.size.width > 0 ? _previewDirty.unionWithRect(stretch) : stretch;
}

void DrawLayer::redrawPreview(std::initializer_list<Node*> nodes) {
    // A partial rebuild is right only if the rest of the preview came from the same nodes in the
    // same state. Whoever changes the nodes or their content must set _previewWhole first. With no
    // flag and no rectangle nothing is drawn.
    if (_previewWhole) {
        PaintComposer::drawInto(_starPreviewTexture, true, nodes);
    } else if (_previewDirty.size.width > 0 && _previewDirty.size.height > 0) {
        PaintComposer::drawInto(_starPreviewTexture, true, nodes, _previewDirty);
    }
    _previewWhole = false;
    _previewDirty = Rect();
}

// ---------------------------------------------------------------- strokes

void DrawLayer::doDrawTouchAble(Node* tool, QZTouchEvent* event, const Vec2& tipOffset, bool pattern) {
    if (!_canvas || !event || !event->touch) return;
    const Vec2 t = _canvas->convertToNodeSpace(event->touch->getLocation());
    Vec2 p = t;
    if (tool) {
        const Vec2 world = tool->getParent() ? tool->getParent()->convertToWorldSpace(tool->getPosition())
                                             : tool->getPosition();
        p = _canvas->convertToNodeSpace(world);
    }
    // Must come before markStroke(): it clears the canvas and empties _previewDirty, and would
    // otherwise throw away the mark of the first stamp.
    if (pattern) doToolTouchAbleEventVisitStar();
    // With the tool at (120, 80), the finger at (100, 60) and a tip offset of (0, 10), the offset
    // is (20, 30) and paint lands at (120, 90). It is not worked out again during the stroke, so
    // the tool has to keep its distance to the finger.
    _canvas->setTouchDrawOffset(p - t + tipOffset, true);
    _lastStrokePoint = strokePoint(event);
    // A stretch of no length still marks one full stamp, which is what a tap paints.
    markStroke(_lastStrokePoint, _lastStrokePoint);
    _canvas->doTouchBegan(event->touch);
}

void DrawLayer::doDrawTouchMoved(Node*, QZTouchEvent* event, bool pattern) {
    if (!_canvas || !event || !event->touch) return;
    const Vec2 point = strokePoint(event);
    // Marks the whole way from the last point, not just the new one, so paint laid between two
    // touch positions is rebuilt too.
    markStroke(_lastStrokePoint, point);
    _lastStrokePoint = point;
    _canvas->doTouchMoved(event->touch);
    // Comes after the canvas has taken the move, so the preview already contains it.
    if (pattern) doToolMovingEventVisitStar();
}

void DrawLayer::doDrawTouchEnded(Node*, QZTouchEvent* event, bool pattern) {
    if (!_canvas || !event || !event->touch) return;
    // A pen that stamps on closing (auto-rotate) stamps at the last point.
    markStroke(_lastStrokePoint, _lastStrokePoint);
    _canvas->doTouchEnded(event->touch);
    if (pattern) doToolMoveEndEventVisitStar();
}

void DrawLayer::intoPaintState() {
    // A second switch would copy the emptied result over the colour kept so far.
    if (_paintState != kPaintStateColour) return;
    // The copy must be made before the clear below. Drawing a node leaves it hidden, hence the
    // setVisible(true) that follows.
    PaintComposer::drawInto(_paintTexture, true, {_resultTexture});
    _resultTexture->setVisible(true);
    PaintComposer::clear(_resultTexture);
    // Old colour strokes left on the canvas would count as part of the first pattern stroke.
    _canvas->clear(0, 0, 0, 0);
    _paintState = kPaintStatePattern;
}

void DrawLayer::doToolTouchAbleEventVisitStar() {
    if (_paintState == kPaintStateColour) return;
    // The canvas holds one stroke at a time; earlier ones are already in the star texture.
    _canvas->clear(0, 0, 0, 0);
    PaintComposer::clear(_starPreviewTexture);
    _starPreviewTexture->setVisible(true);
    // Canvas and preview are both empty: the preview now differs from its inputs only where
    // the stroke paints.
    _previewWhole = false;
    _previewDirty = Rect();
}

void DrawLayer::doToolMovingEventVisitStar() {
    if (_paintState == kPaintStateColour) return;
    // The canvas keeps the stroke on the mask; the tiles keep their pixels where that stroke is.
    redrawPreview({_spriteCover, _canvas, _patternLayer});
}

void DrawLayer::doToolMoveEndEventVisitStar() {
    if (_paintState == kPaintStateColour) return;
    // Drawn on top of the star texture, so the patterns of earlier strokes stay.
    PaintComposer::drawInto(_starTexture, false, {_starPreviewTexture});
    PaintComposer::copyInto(_starTexture, _starBackupTexture);
    _starTexture->setVisible(true);
    const Vec2 at = _starPreviewTexture->getPosition();
    _starTexture->setPosition(at);
    _starBackupTexture->setPosition(at);
    _starPreviewTexture->setVisible(false);
    _previewWhole = true;
}

void DrawLayer::doToolTouchAbleEarseStar() {
    if (_paintState == kPaintStateColour) return;
    // Eraser mode and the changed blend last until doToolMoveEndEarseStar() puts both back, so the
    // two calls must be paired. Call this before doDrawTouchAble() with pattern false: filling the
    // canvas later would wipe the first stamp, and true would clear the mask again.
    if (QZPen* pen = _canvas->getPen()) pen->setPenEraserMode(true);
    _canvas->clear(0, 0, 0, 0);
    // The canvas holds the mask; erasing strokes cut holes in it.
    _canvas->getCanvasSprite()->setBlendFunc(PaintComposer::kKeepWhereOpaque);
    _canvas->beginRenderVisit();
    visitNode(_spriteCover);
    _canvas->endRenderVisit(true);
    // Runs the queued drawing now, so the mask is on the canvas before the first erasing stamp
    // cuts into it.
    engine::Director::getInstance()->getRenderer()->render();
    // The canvas is the whole mask again and the preview still shows the last stroke.
    _previewWhole = true;
}

void DrawLayer::doToolMovingEarseStar() {
    if (_paintState == kPaintStateColour) return;
    // The patterns survive where the canvas is still opaque.
    redrawPreview({_starTexture, _canvas});
    // Drawing the star texture into the preview has hidden it, so the preview stands in for it
    // until the stroke ends.
    _starPreviewTexture->setVisible(true);
}

void DrawLayer::doToolMoveEndEarseStar() {
    if (_paintState == kPaintStateColour) return;
    _canvas->getCanvasSprite()->setBlendFunc(PaintComposer::kMaskMultiply);
    if (QZPen* pen = _canvas->getPen()) pen->setPenEraserMode(false);
    // Replaces the star texture instead of adding to it, since adding would leave the erased
    // patterns underneath.
    PaintComposer::drawInto(_starTexture, true, {_starPreviewTexture});
    PaintComposer::copyInto(_starTexture, _starBackupTexture);
    _starTexture->setVisible(true);
    _previewWhole = true;
}

// ---------------------------------------------------------------- completion and copies

void DrawLayer::setCompletedDrawLayer() {
    if (!_isDoneDrawed) PUtils::playParticelFromNodeCenter(kDoneParticle, this, kParticleZ, -1);
    // update() does not look at this flag; the result goes on being rebuilt until
    // setIsCompleted(true) or the pattern state.
    _isDoneDrawed = true;
}

void DrawLayer::warmComposition(int kind, RenderTexture* scratch) {
    // All the pictures are required, even those the chosen kind does not use. An unknown kind
    // draws nothing.
    if (!scratch || !_canvas || !_spriteCover || !_patternLayer || !_starTexture) return;
    if (kind == 0) {
        PaintComposer::drawInto(scratch, true, {_spriteCover, _canvas});
    } else if (kind == 1) {
        PaintComposer::drawInto(scratch, true, {_spriteCover, _canvas, _patternLayer});
    } else if (kind == 2) {
        // Drawing shows a node for the moment it is drawn and hides it after: the shown star
        // picture is shown again, and the canvas gets its own blend back.
        const bool starShown = _starTexture->isVisible();
        engine::Sprite* canvasSprite = _canvas->getCanvasSprite();
        const engine::BlendFunc blend = canvasSprite->getBlendFunc();
        canvasSprite->setBlendFunc(PaintComposer::kKeepWhereOpaque);
        PaintComposer::drawInto(scratch, true, {_starTexture, _canvas});
        canvasSprite->setBlendFunc(blend);
        _starTexture->setVisible(starShown);
    }
}

void DrawLayer::cloneTo(DrawLayer* other) {
    // Only pixels are copied, not the canvas, the paint state or the flags. A target still
    // colouring and not completed would draw its own canvas over the copied result at its next
    // rebuild.
    if (!other || other == this) return;
    PaintComposer::copyInto(_resultTexture, other->_resultTexture);
    PaintComposer::copyInto(_paintTexture, other->_paintTexture);
    PaintComposer::copyInto(_starTexture, other->_starTexture);
}
