#pragma once
// The painting canvas: a framework layer that holds a picture in a render texture and paints into
// it with its pen, under program control (lines, points, curves, sprites) or from the finger.
//
// Children: the picture (z 0) covering (0, 0)-(width, height) of the canvas, a stroke buffer
// (z 10) shown only during discard, smoothing and double-pen strokes, the two per-pen pictures of a
// double pen (z 98/99, made on the first double-pen stroke, hidden) and the pen (z 100).
// Optional undo keeps a bounded history of full RGBA snapshots (width x height x 4 bytes each);
// each finger stroke pushes one as it starts, so one undo takes back one stroke.
//
// Render mode, program-wide: queue mode (the default, and the only mode the game uses) makes render
// textures collect commands and draw when the renderer runs, and every canvas drawing step forces
// that run so that stamps land at once. Immediate mode: render textures begin, clear and end at
// once, and stamp sprites draw themselves with GL as they are visited. Main thread only.

#include <functional>
#include <vector>

#include "engine/base/RefVector.h"
#include "engine/input/Touch.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"

namespace engine {
class Image;
class RenderTexture;
class Sprite;
}  // namespace engine

class QZPen;

// What changed in the undo history (the undo-changed callback's argument).
enum CanvasUndoType {
    kCanvasUndoCleared = 0,
    kCanvasUndoPushed = 1,
    kCanvasUndoRestored = 2,
    kCanvasUndoPushedDroppedOldest = 3,
};

class QZCanvas : public QZLayer {
  public:
    using TouchDrawCallback = std::function<void(QZCanvas*, engine::Touch*)>;
    using UndoChangedCallback = std::function<void(QZCanvas*, CanvasUndoType)>;
    using ImageList = engine::Vector<engine::Image*>;

    // Both sizes truncated to whole pixels. Null (with a log line) for a size below 1 or when the
    // pictures cannot be made; otherwise autoreleased. Reseeds the random generator.
    static QZCanvas* create(float width, float height);
    // A canvas without pictures: setCanvasSize must follow before any drawing.
    static QZCanvas* create();
    QZCanvas();
    ~QZCanvas() override;
    bool init() override;

    // --- size and pictures ---
    // Keeps the old picture centred (cropped or padded with transparency), resets the touch
    // rectangle to the whole canvas, clears the undo history (old snapshots no longer fit) and
    // rebuilds existing pen pictures at the new size.
    // Sizes below 1 are logged and ignored.
    void setCanvasSize(int width, int height);
    engine::Size getCanvasSize() const;
    // Rebuilds the picture, copying the old one through a sprite (flip: y-scale -1, which keeps a
    // render texture's picture upright), then the stroke buffer.
    void recreateRender(bool flip);
    void createTempRender();
    void recreateTempRender();
    // On: a size change drops the stroke buffer instead of making it again, and the first stroke
    // that needs one (discard, smoothing, a double pen) makes it. Each picture made is a pass to
    // wait for; a canvas whose strokes never need the buffer is spared it. Off by default.
    void setStrokeBufferOnDemand(bool onDemand) { _strokeBufferOnDemand = onDemand; }
    bool isStrokeBufferOnDemand() const { return _strokeBufferOnDemand; }
    void createPenRender();
    void recreatePenRender();

    // --- pen and drawing ---
    // The pen becomes a child (z 100); the previous one is removed. Null for none.
    void setPen(QZPen* pen);
    QZPen* getPen() const { return _pen; }
    // Bracket every drawing step; nothing without a pen.
    void beginDraw();
    void endDraw();
    void beginDrawWithClear(float r, float g, float b, float a);
    // Handed to the pen; they need a pen and a size and sit between beginDraw and endDraw.
    void drawLine(const engine::Vec2& from, const engine::Vec2& to);
    void drawPoint(const engine::Vec2& point);
    void drawBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2,
                    const engine::Vec2& p3);
    // The list and its points stay the caller's; tension 0 lets the pen choose per point.
    void drawSmoothLine(const std::vector<engine::Vec2*>& points, float tension);
    // Channels 0-1, no blending.
    void clear(float r, float g, float b, float a);
    // A colour of the random list, or random channels without one; alpha 1.
    void clearWithRandomColor();
    void setRandomCanvasColorArray(const std::vector<engine::Color3B>& colors) { _randomColors = colors; }
    // Places the sprite at `position` (canvas space) and draws it into the picture at once.
    void drawSprite(engine::Sprite* sprite, const engine::Vec2& position);
    // Begin / end the picture so that a caller can visit nodes of its own into it (the bool is unused).
    void beginRenderVisit();
    void endRenderVisit(bool unused = false);
    engine::Sprite* getCanvasSprite() const;
    engine::RenderTexture* getRender() const { return _canvasRender; }
    engine::RenderTexture* getTempRender() const { return _tempRender; }
    engine::RenderTexture* getPenRender1() const { return _penRender1; }
    engine::RenderTexture* getPenRender2() const { return _penRender2; }

    // --- read-back and copies ---
    // A new image of the picture, rows top-first; the caller owns it (release). Null without a picture.
    engine::Image* getCanvasImageNew() const;
    // Into an image of the canvas size in framebuffer order (bottom row first). False (logged) for
    // another size or without a picture.
    bool readCanvasImage(engine::Image* image) const;
    // The target's picture becomes a copy of this one; the target gets a clone of this pen (or none).
    void cloneTo(QZCanvas* target);
    // Same size, anchor setting, mix-in properties, picture, pen, finger-drawing switches, undo
    // switch and limit (empty history), touch rectangle; callbacks only with withEvents.
    QZBase* clone(bool withEvents, bool deep) override;

    // --- finger drawing ---
    void setTouchDrawEnabled(bool enabled, bool discard = false, bool smoothing = false,
                             bool noDrawOnMove = false);
    bool isTouchDrawEnabled() const { return _touchDrawEnabled; }
    // inNodeSpace: the offset is added after converting the touch into canvas space, else to the
    // touch's world location before.
    void setTouchDrawOffset(const engine::Vec2& offset, bool inNodeSpace = true);
    const engine::Vec2& getTouchDrawOffset() const { return _touchDrawOffset; }
    void setTouchDrawFlipY(bool flip) { _flipY = flip; }
    bool isTouchDrawFlipY() const { return _flipY; }
    // Strokes may start outside the touch rectangle.
    void setTouchDrawOutside(bool outside) { _touchDrawOutside = outside; }
    // Where a stroke may start, canvas space; reset to the whole canvas by every size change.
    void setCustomizeTouchRect(const engine::Rect& rect) { _touchRect = rect; }
    const engine::Rect& getCustomizeTouchRect() const { return _touchRect; }
    void setOnTouchDrawBegan(const TouchDrawCallback& callback) { _onBegan = callback; }
    void setOnTouchDrawBeganAfter(const TouchDrawCallback& callback) { _onBeganAfter = callback; }
    void setOnTouchDrawing(const TouchDrawCallback& callback) { _onDrawing = callback; }
    void setOnTouchDrawEnd(const TouchDrawCallback& callback) { _onEnd = callback; }

    // The stroke steps; public so that a widget can drive a stroke itself.
    void doTouchBegan(engine::Touch* touch);
    void doTouchMoved(engine::Touch* touch);
    void doTouchEnded(engine::Touch* touch);
    bool isTouchDrawing() const { return _touchDrawing; }
    // The raw points and the key points of the current smoothed stroke (owned by the canvas).
    const std::vector<engine::Vec2*>& getTouchDrawPoints() const { return _strokePoints; }
    const std::vector<engine::Vec2*>& getTouchDrawSmoothPoints() const { return _smoothPoints; }
    void beginContinuousLine(bool useModes);
    void endContinuousLine(bool useModes);
    // Key points of a stroke for the smooth redraw: the ends plus the sharpest turn of every stretch
    // that turned by more than 5 degrees after more than 10 units. keyPoints is emptied (points
    // freed) and filled with new points the caller owns.
    static void computeBezierCurveKeyPoint(const std::vector<engine::Vec2*>& points,
                                           std::vector<engine::Vec2*>& keyPoints);

    // --- undo ---
    // Off: every snapshot is released (`images` stays the caller's). On with `images` (ownership
    // passes to the canvas): that list becomes the history. On without: the history is emptied (no
    // event) or made. maxCount < 1 counts as 1.
    void setEnableUndo(bool enable, int maxCount = 10, ImageList* images = nullptr);
    bool isEnableUndo() const { return _undoImages != nullptr; }
    bool isUndoAble() const { return _undoImages && !_undoImages->empty(); }
    int getUndoSize() const { return _undoImages ? static_cast<int>(_undoImages->size()) : 0; }
    int getUndoLimit() const { return _undoLimit; }
    // Snapshot of the picture now; beyond the limit the oldest is dropped. A failed read is logged
    // and changes nothing.
    void pushUndo();
    // Restores the newest snapshot; false when there is none.
    bool undo();
    void clearUndo(bool notify);
    // Clears without an event and switches undo off.
    void releaseUndoTextures();
    void setOnUndoChanged(const UndoChangedCallback& callback) { _onUndoChanged = callback; }
    virtual void doEventUndoChanged(CanvasUndoType type);

    // --- touch handlers of the mix-in ---
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    // Registers the single-touch listener; leaving the scene mid-stroke ends the stroke.
    void onEnter() override;
    void onExit() override;

    // --- program-wide render mode ---
    static void setUseRenderQueueMode(bool queue) { s_useRenderQueueMode = queue; }
    static bool isUseRenderQueueMode() { return s_useRenderQueueMode; }

    static bool s_useRenderQueueMode;

  protected:
    // A w x h picture cleared to transparent, centred on the canvas. Null (logged) on failure.
    engine::RenderTexture* _createRender();
    engine::Vec2 touchPoint(engine::Touch* touch) const;
    // Where beginDraw/endDraw draw when the pen is not a double pen in a continuous line.
    engine::RenderTexture* drawTarget() const;
    void clearRender(engine::RenderTexture* render);
    void visitInto(engine::Node* node);
    void forceRender();

    engine::Vec2 _lastPoint;
    int _width = 0;
    int _height = 0;
    engine::RenderTexture* _canvasRender = nullptr;  // child
    engine::RenderTexture* _tempRender = nullptr;    // child
    engine::RenderTexture* _penRender1 = nullptr;    // child
    engine::RenderTexture* _penRender2 = nullptr;    // child
    QZPen* _pen = nullptr;                           // child
    bool _touchDrawing = false;
    bool _touchDrawEnabled = false;
    bool _smoothing = false;
    bool _discard = false;
    bool _noDrawOnMove = false;
    bool _touchDrawOutside = false;
    engine::Rect _touchRect;
    engine::Vec2 _touchDrawOffset;
    bool _offsetInNodeSpace = true;
    bool _flipY = false;
    bool _strokeBufferOnDemand = false;
    // Set while the closing stamp of a committed stroke goes straight into the picture.
    bool _drawToCanvas = false;
    // What the running drawing step began (endDraw ends the same one).
    bool _drawingDouble = false;
    engine::RenderTexture* _drawingTarget = nullptr;
    engine::Touch _strokeTouch;  // copy of the touch that opened the running stroke
    std::vector<engine::Color3B> _randomColors;
    TouchDrawCallback _onBegan, _onBeganAfter, _onDrawing, _onEnd;
    ImageList* _undoImages = nullptr;  // owned; each image retained once by the list
    int _undoLimit = 1;
    UndoChangedCallback _onUndoChanged;
    std::vector<engine::Vec2*> _strokePoints;  // owned points
    std::vector<engine::Vec2*> _smoothPoints;  // owned points
};
