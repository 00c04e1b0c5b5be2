#pragma once
// One colourable region of a colouring picture, built from two sprites of the scene's layout: the
// region's mask and its picture. The child paints with a tool on a hidden canvas; the paint is
// kept only where the mask is opaque. Two phases: plain colour with a hue brush (paint state 0),
// then patterns (state 2): strokes reveal a tiled pattern picture inside the painted area, and an
// eraser removes pattern again. There is no way back from state 2.
//
// Everything is composed on render textures of the mask's size: a texture is opened at once, the
// hidden mask is drawn first, then the hidden canvas (or pattern) whose sprite blends (destination
// alpha, zero), so colour survives only on opaque mask pixels; the texture is closed and drawn at
// once, so the result shows in the same frame. While colouring, each frame rebuilds only the part
// of the result that the layer's strokes touched since the last frame (the whole of it on the
// first frame and after setResultDirty), so a large region costs what its brush covers. The
// pattern and eraser strokes' preview is rebuilt the same way, only where the stroke's moves
// touched since the last move, its inputs besides the canvas standing still during a stroke. The
// textures and the canvas are the layer's children and go with it. Main thread.

#include <initializer_list>
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"

namespace engine {
class Node;
class RenderTexture;
}  // namespace engine

class QZCanvas;
class QZSprite;
class QZTouchEvent;

class DrawLayer : public QZLayer {
  public:
    static constexpr int kPaintStateColour = 0;
    static constexpr int kPaintStatePattern = 2;

    // Clones of both sprites (framework sprites); null (logged) when either cannot be cloned.
    // The layer takes the mask's position and scale; both scene sprites are hidden.
    static DrawLayer* create(engine::Node* maskSprite, engine::Node* pictureSprite);
    virtual bool init(engine::Node* maskSprite, engine::Node* pictureSprite);
    using QZLayer::init;

    // Rebuilds the hidden pattern layer: tiles of `file` every 150 x 152 points over the mask.
    void initCoverLayer(const std::string& file);
    // (Re)creates the star, star preview and star backup textures.
    void initStarRender();

    // A stroke driven by a tool node that the finger drags: paint lands under the tool's position
    // plus `tipOffset` (canvas space), not under the finger. The pattern flag runs the pattern
    // stroke's steps too.
    void doDrawTouchAble(engine::Node* tool, QZTouchEvent* event, const engine::Vec2& tipOffset,
                         bool pattern);
    void doDrawTouchMoved(engine::Node* tool, QZTouchEvent* event, bool pattern);
    void doDrawTouchEnded(engine::Node* tool, QZTouchEvent* event, bool pattern);
    // The pattern eraser and the pattern stroke; all ignored in paint state 0.
    void doToolTouchAbleEarseStar();
    void doToolMovingEarseStar();
    void doToolMoveEndEarseStar();
    void doToolTouchAbleEventVisitStar();
    void doToolMovingEventVisitStar();
    void doToolMoveEndEventVisitStar();

    // Keeps all colour painted so far in the paint texture and switches to patterns; a later call
    // changes nothing.
    void intoPaintState();
    // Marks the region coloured; the particles play only the first time.
    void setCompletedDrawLayer();
    // The other layer's result, paint and star textures become copies of this one's.
    void cloneTo(DrawLayer* other);
    // The compositions the strokes make of a layer's pictures: the colour result, the pattern
    // preview and the eraser's cut.
    static constexpr int kCompositionKinds = 3;
    // Draws composition `kind` (0 ... kCompositionKinds - 1) of this layer's pictures into
    // `scratch` only, so that its first use by a stroke finds the rasteriser's code for it made.
    // Nothing of the layer changes.
    void warmComposition(int kind, engine::RenderTexture* scratch);
    // Shows the node, draws it into the render target that is open, hides it again.
    void visitNode(engine::Node* node);
    // The next frame rebuilds the whole result: for drawing into the canvas other than through
    // the layer's own strokes.
    void setResultDirty() { _dirtyAll = true; }

    virtual bool getIsDrawedAble() const { return _isDrawedAble; }
    virtual void setIsDrawedAble(bool on) { _isDrawedAble = on; }
    virtual bool getIsDoneDrawed() const { return _isDoneDrawed; }
    virtual void setIsDoneDrawed(bool on) { _isDoneDrawed = on; }
    // A completed layer (a finished copy) no longer rebuilds its result texture.
    virtual bool getIsCompleted() const { return _isCompleted; }
    virtual void setIsCompleted(bool on) {
        _isCompleted = on;
        if (!on) _dirtyAll = true;
    }
    virtual int getDrawIndex() const { return _drawIndex; }
    virtual void setDrawIndex(int index) { _drawIndex = index; }
    virtual QZSprite* getSpriteCover() const { return _spriteCover; }
    virtual void setSpriteCover(QZSprite* sprite) {
        _spriteCover = sprite;
        _dirtyAll = true;
        _previewWhole = true;
    }
    virtual QZSprite* getSpriteHigher() const { return _spriteHigher; }
    virtual void setSpriteHigher(QZSprite* sprite) { _spriteHigher = sprite; }
    virtual QZCanvas* getCanvas() const { return _canvas; }
    virtual void setCanvas(QZCanvas* canvas) {
        _canvas = canvas;
        _dirtyAll = true;
        _previewWhole = true;
    }

    int getPaintState() const { return _paintState; }
    QZLayer* getPatternLayer() const { return _patternLayer; }
    engine::RenderTexture* getResultTexture() const { return _resultTexture; }
    engine::RenderTexture* getPaintTexture() const { return _paintTexture; }
    engine::RenderTexture* getStarTexture() const { return _starTexture; }
    engine::RenderTexture* getStarPreviewTexture() const { return _starPreviewTexture; }
    engine::RenderTexture* getStarBackupTexture() const { return _starBackupTexture; }

    // Also schedules the per-frame rebuild of the result texture.
    void onEnterTransitionDidFinish() override;
    // While colouring (and not completed): result = the canvas kept on the mask.
    void update(float dt) override;

  private:
    // Where the touch paints on the canvas (the canvas's own touch point with its offset).
    engine::Vec2 strokePoint(QZTouchEvent* event) const;
    // Marks the result and the preview around the stretch from -> to, as far as the pen's stamps
    // reach.
    void markStroke(const engine::Vec2& from, const engine::Vec2& to);
    // Rebuilds the star preview from `nodes`: whole when its content is stale, else only where
    // the stroke touched since the last rebuild.
    void redrawPreview(std::initializer_list<engine::Node*> nodes);
    // A new texture of the layer's size at z 105 in place of `old` (removed); null (logged).
    engine::RenderTexture* replaceStarTexture(engine::RenderTexture* old, bool visible);

    QZLayer* _patternLayer = nullptr;                 // child
    engine::RenderTexture* _resultTexture = nullptr;  // child
    engine::RenderTexture* _paintTexture = nullptr;   // child
    int _paintState = kPaintStateColour;
    engine::RenderTexture* _starTexture = nullptr;         // child
    engine::RenderTexture* _starPreviewTexture = nullptr;  // child
    engine::RenderTexture* _starBackupTexture = nullptr;   // child
    bool _isDrawedAble = false;
    bool _isDoneDrawed = false;
    bool _isCompleted = false;
    int _drawIndex = -1;
    QZSprite* _spriteCover = nullptr;   // child
    QZSprite* _spriteHigher = nullptr;  // child
    QZCanvas* _canvas = nullptr;        // child
    bool _dirtyAll = true;
    engine::Rect _dirty;         // canvas pixels to rebuild next frame; empty: none
    bool _previewWhole = true;   // the star preview shows something other than the stroke's inputs
    engine::Rect _previewDirty;  // canvas pixels to rebuild in the preview; empty: none
    engine::Vec2 _lastStrokePoint;
};
