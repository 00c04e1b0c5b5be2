/*
 * Keeps a picture in a render texture and lets a pen draw into it, from code or by finger. A
 * stroke runs from doTouchBegan through doTouchMoved to doTouchEnded; each stretch sits between
 * beginDraw and endDraw, inside a beginContinuousLine and endContinuousLine pair. Double-pen,
 * smoothed and discarded strokes gather in a buffer shown above the picture, and the end of the
 * stroke copies that buffer into the picture unless it is discarded. With undo enabled, an image
 * of the picture is stored before the stroke's first dot.
 */
#include "framework/painting/QZCanvas.h"

#include <cstdlib>
#include <new>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "framework/painting/QZPen.h"
#include "framework/painting/QZPenDouble.h"
#include "framework/utils/QZUtils.h"

using engine::Image;
using engine::Rect;
using engine::RenderTexture;
using engine::Size;
using engine::Sprite;
using engine::Texture2D;
using engine::Touch;
using engine::Vec2;

// True leaves drawing in the queue until forceRender; false puts the target into immediate mode
// for the length of a clear or a stretch.
bool QZCanvas::s_useRenderQueueMode = true;

namespace {

const char* const kTag = "QZUtils";
// Stacking order of the children: the picture lowest, the stroke buffer over it, then the two pen
// pictures and the pen.
constexpr int kCanvasZ = 0;
constexpr int kTempZ = 10;
constexpr int kPenRender1Z = 98;
constexpr int kPenRender2Z = 99;
constexpr int kPenZ = 100;
// Finger moves closer than this to the last drawn point are dropped from a smoothed stroke.
constexpr float kSmoothMinDistance = 5.0f;
// A stroke segment ends at a turn of more than this many degrees after more than kKeyMinLength.
constexpr float kKeyMinDegrees = 5.0f;
constexpr float kKeyMinLength = 10.0f;

engine::Renderer* renderer() {
    return engine::Director::getInstance()->getRenderer();
}

// Degrees in [0, 360) of the direction from `from` to `to`.
float directionDegrees(const Vec2& to, const Vec2& from) {
    return QZUtils::radianToDegree(QZUtils::twoPointRadianNormal(to, from));
}

}  // namespace

// ---------------------------------------------------------------- creation and size

QZCanvas* QZCanvas::create(float width, float height) {
    // The fraction is cut off before the check: 0.9 becomes 0 and is refused, 100.7 becomes 100.
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (w < 1 || h < 1) {
        engine::Log::print(kTag, "%s: %s %d", "QZCanvas::create", "bad size, width", w);
        return nullptr;
    }
    QZCanvas* canvas = create();
    if (!canvas) return nullptr;
    canvas->setCanvasSize(w, h);
    if (!canvas->_canvasRender) {
        engine::Log::print(kTag, "%s: %s", "QZCanvas::create", "the canvas picture could not be made");
        return nullptr;  // autoreleased: the pool frees it
    }
    return canvas;
}

QZCanvas* QZCanvas::create() {
    return engine::createAndInit<QZCanvas>();
}

QZCanvas::QZCanvas() = default;

QZCanvas::~QZCanvas() {
    releaseUndoTextures();
    // The lists hold points made with new, so emptying the vectors alone would leak them.
    QZUtils::clearCcpArray(_strokePoints);
    QZUtils::clearCcpArray(_smoothPoints);
}

bool QZCanvas::init() {
    if (!QZLayer::init()) return false;
    QZUtils::randomize();
    return true;
}

void QZCanvas::setCanvasSize(int width, int height) {
    if (width == _width && height == _height) return;
    if (width < 1 || height < 1) {
        engine::Log::print(kTag, "%s: %s %d x %d", "setCanvasSize", "size ignored:", width, height);
        return;
    }
    // Stored before recreateRender, because _createRender and the position of the copied picture
    // read them.
    _width = width;
    _height = height;
    // A resize sets the touch area back to the whole canvas; a custom one has to be set again
    // afterwards.
    _touchRect = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    // A snapshot of another size cannot be put back into the new picture.
    if (isUndoAble()) clearUndo(true);
    recreateRender(true);
    // Double-pen strokes compose the pen pictures over the whole canvas: they follow the size.
    if (_penRender1) recreatePenRender();
}

Size QZCanvas::getCanvasSize() const {
    return Size(static_cast<float>(_width), static_cast<float>(_height));
}

RenderTexture* QZCanvas::_createRender() {
    RenderTexture* render = RenderTexture::create(_width, _height);
    if (!render) {
        engine::Log::print(kTag, "%s: %s %d x %d", "QZCanvas", "render texture failed:", _width, _height);
        return nullptr;
    }
    render->getTexture()->setAntiAliasTexParameters();
    // A new render target starts transparent; clearing it again was a pass to wait for, two for
    // every canvas made.
    render->setAnchorPoint(Vec2(0.5f, 0.5f));
    render->setIgnoreAnchorPointForPosition(false);
    // Integer halves keep the centre on whole pixels: a width of 101 gives 50, not 50.5.
    render->setPosition(Vec2(static_cast<float>(_width / 2), static_cast<float>(_height / 2)));
    return render;
}

void QZCanvas::recreateRender(bool flip) {
    if (_width < 1 || _height < 1) return;
    // Whatever is queued for the old picture runs before it goes.
    forceRender();
    Texture2D* oldTexture = _canvasRender ? _canvasRender->getTexture() : nullptr;
    // Removing the old render texture may free it; this reference keeps its texture alive for the
    // copy below.
    if (oldTexture) oldTexture->retain();
    if (_canvasRender) {
        removeChild(_canvasRender, true);
        _canvasRender = nullptr;
    }
    _canvasRender = _createRender();
    if (_canvasRender) addChild(_canvasRender, kCanvasZ);
    if (oldTexture && _canvasRender) {
        Sprite* copy = Sprite::createWithTexture(oldTexture);
        if (copy) {
            copy->setPosition(Vec2(static_cast<float>(_width / 2), static_cast<float>(_height / 2)));
            // A render texture holds its rows the other way up from a loaded picture, so an
            // unflipped copy would stand on its head.
            if (flip) copy->setScaleY(-1.0f);
            _canvasRender->begin();
            visitInto(copy);
            _canvasRender->end();
            // The queued copy still reads oldTexture, so it has to run before the release below.
            forceRender();
        }
    }
    if (oldTexture) oldTexture->release();
    if (!_strokeBufferOnDemand) {
        recreateTempRender();
    } else if (_tempRender) {
        // Of the old size: the next stroke that needs a buffer makes one of the new size.
        removeChild(_tempRender, true);
        _tempRender = nullptr;
    }
}

void QZCanvas::createTempRender() {
    if (_tempRender) return;
    _tempRender = _createRender();
    if (!_tempRender) return;
    _tempRender->setVisible(false);
    addChild(_tempRender, kTempZ);
}

void QZCanvas::recreateTempRender() {
    if (_tempRender) {
        removeChild(_tempRender, true);
        _tempRender = nullptr;
    }
    createTempRender();
}

void QZCanvas::createPenRender() {
    if (_penRender1) return;
    _penRender1 = _createRender();
    _penRender2 = _penRender1 ? _createRender() : nullptr;
    // Both pictures exist or neither does: a lone first one would make the check at the top take
    // the pair for complete.
    if (!_penRender2) {
        _penRender1 = nullptr;  // autoreleased, never added
        return;
    }
    _penRender1->setVisible(false);
    _penRender2->setVisible(false);
    addChild(_penRender1, kPenRender1Z);
    addChild(_penRender2, kPenRender2Z);
}

void QZCanvas::recreatePenRender() {
    if (_penRender1) removeChild(_penRender1, true);
    if (_penRender2) removeChild(_penRender2, true);
    _penRender1 = _penRender2 = nullptr;
    createPenRender();
}

// ---------------------------------------------------------------- helpers

void QZCanvas::clearRender(RenderTexture* render) {
    if (!render) return;
    render->setImmediateMode(!s_useRenderQueueMode);
    render->clear(0, 0, 0, 0);
    render->setImmediateMode(false);
}

// Draws a node outside the normal scene pass, into the render texture the caller has begun. The
// dirty flag makes the node work out its transform anew instead of reusing the one from the
// screen.
void QZCanvas::visitInto(engine::Node* node) {
    engine::Renderer* r = renderer();
    if (!node || !r) return;
    node->visit(r, r->getMatrix(engine::MatrixStack::ModelView), engine::Node::FLAGS_TRANSFORM_DIRTY);
}

void QZCanvas::forceRender() {
    if (engine::Renderer* r = renderer()) r->render();
}

// Gives the drawing point of a touch in canvas coordinates, or the last point without a touch. The
// offset is added after the conversion or before it, which makes a difference once the canvas is
// scaled or rotated. With flipping, y counts from the opposite edge: 100 on a canvas 480 high
// becomes 380.
Vec2 QZCanvas::touchPoint(Touch* touch) const {
    if (!touch) return _lastPoint;
    Vec2 p = _offsetInNodeSpace ? convertToNodeSpace(touch->getLocation()) + _touchDrawOffset
                                : convertToNodeSpace(touch->getLocation() + _touchDrawOffset);
    if (_flipY) p.y = static_cast<float>(_height) - p.y;
    return p;
}

// The buffer is the target only for a discarded or smoothed stroke whose line is open and whose
// buffer exists. _drawToCanvas overrides this, so that a last stamp can still reach the picture
// after the buffer was copied.
RenderTexture* QZCanvas::drawTarget() const {
    if (_drawToCanvas) return _canvasRender;
    if ((_discard || _smoothing) && _pen && _pen->isDrawContinuousLine() && _tempRender) return _tempRender;
    return _canvasRender;
}

// ---------------------------------------------------------------- pen and drawing

void QZCanvas::setPen(QZPen* pen) {
    // The same pen must stop here: the removal below could free it before it is added back.
    if (pen == _pen) return;
    if (_pen) {
        _pen->setStampTarget(nullptr);
        removeChild(_pen, true);
    }
    _pen = pen;
    if (_pen) addChild(_pen, kPenZ);
}

// Opens one stretch of drawing, which endDraw has to close. A double pen with an open line uses
// its own pictures, a double pen without one begins the target at once, and a single pen is handed
// the target and begins it when it first stamps.
void QZCanvas::beginDraw() {
    if (!_pen) return;
    if (!_drawToCanvas && _pen->isDoublePen() && _pen->isDrawContinuousLine()) {
        // The pens draw into their own pictures; endDraw composes them.
        _drawingDouble = true;
        if (_penRender1) _penRender1->setVisible(true);
        if (_penRender2) _penRender2->setVisible(true);
        return;
    }
    _drawingDouble = false;
    _drawingTarget = drawTarget();
    if (!_drawingTarget) return;
    _drawingTarget->setImmediateMode(!s_useRenderQueueMode);
    // A single pen begins the picture with its first stamp that lands on it, so a stretch that
    // passes beside the canvas opens no pass. A double pen's second pen stamps into the same
    // target without knowing it: it is begun now.
    if (_pen->isDoublePen())
        _drawingTarget->begin();
    else
        _pen->setStampTarget(_drawingTarget);
}

void QZCanvas::endDraw() {
    if (!_pen) return;
    if (_drawingDouble) {
        _drawingDouble = false;
        if (_tempRender && _penRender1 && _penRender2) {
            _tempRender->setImmediateMode(!s_useRenderQueueMode);
            // Cleared and composed anew for each stretch: the pen pictures hold the stroke so far,
            // and laying them over the earlier result would blend its translucent parts again and
            // again.
            _tempRender->beginWithClear(0, 0, 0, 0);
            visitInto(_penRender1);
            visitInto(_penRender2);
            _tempRender->end();
            _tempRender->setImmediateMode(false);
        }
        if (_penRender1) _penRender1->setVisible(false);
        if (_penRender2) _penRender2->setVisible(false);
    } else if (_drawingTarget) {
        _pen->setStampTarget(nullptr);
        // The target of beginDraw, even if the pen's line state changed in between.
        if (_drawingTarget->isBegun()) _drawingTarget->end();
        _drawingTarget->setImmediateMode(false);
        _drawingTarget = nullptr;
    }
    if (s_useRenderQueueMode) {
        // The queued stamps are rendered before the pen's batch index is reset; the two calls must
        // keep this order.
        forceRender();
        _pen->resetBatchIndex();
    }
}

void QZCanvas::beginDrawWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    beginDraw();
}

void QZCanvas::drawLine(const Vec2& from, const Vec2& to) {
    if (_pen) _pen->drawLine(from, to);
}

void QZCanvas::drawPoint(const Vec2& point) {
    drawLine(point, point);
}

void QZCanvas::drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    if (_pen) _pen->drawBezier(p0, p1, p2, p3);
}

void QZCanvas::drawSmoothLine(const std::vector<Vec2*>& points, float tension) {
    if (_pen) _pen->drawSmoothLine(points, tension);
}

void QZCanvas::clear(float r, float g, float b, float a) {
    if (!_canvasRender) return;
    // In immediate mode the render texture renders what is queued before it clears.
    _canvasRender->setImmediateMode(!s_useRenderQueueMode);
    _canvasRender->clear(r, g, b, a);
    _canvasRender->setImmediateMode(false);
}

void QZCanvas::clearWithRandomColor() {
    if (!_randomColors.empty()) {
        // Palette colours are brought from 0..255 to 0..1: 51 becomes 0.2.
        const engine::Color3B& c = _randomColors[QZUtils::randomInt(static_cast<int>(_randomColors.size()))];
        clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
        return;
    }
    // lrand48 gives 0 to 2^31 - 1, so this factor brings it into the range 0 to 1: 1073741824
    // becomes 0.5.
    const float scale = 1.0f / 2147483648.0f;
    const float r = static_cast<float>(static_cast<double>(lrand48()) * scale);
    const float g = static_cast<float>(static_cast<double>(lrand48()) * scale);
    const float b = static_cast<float>(static_cast<double>(lrand48()) * scale);
    clear(r, g, b, 1.0f);
}

void QZCanvas::drawSprite(Sprite* sprite, const Vec2& position) {
    if (!sprite || !_canvasRender) return;
    sprite->setPosition(position);
    _canvasRender->begin();
    visitInto(sprite);
    _canvasRender->end();
    // Running the queue now means the caller may move or release the sprite once this returns.
    forceRender();
}

// For callers that visit nodes themselves; endRenderVisit closes the pass and does nothing if none
// was begun.
void QZCanvas::beginRenderVisit() {
    if (_canvasRender) _canvasRender->begin();
}

void QZCanvas::endRenderVisit(bool) {
    if (_canvasRender && _canvasRender->isBegun()) _canvasRender->end();
}

Sprite* QZCanvas::getCanvasSprite() const {
    return _canvasRender ? _canvasRender->getSprite() : nullptr;
}

// ---------------------------------------------------------------- read-back and copies

Image* QZCanvas::getCanvasImageNew() const {
    if (!_canvasRender) {
        engine::Log::print(kTag, "%s: %s", "getCanvasImageNew", "the canvas has no picture");
        return nullptr;
    }
    // Queued drawing belongs to the picture being read.
    if (engine::Renderer* r = renderer()) r->render();
    return _canvasRender->newImage(true);
}

bool QZCanvas::readCanvasImage(Image* image) const {
    if (!_canvasRender || !image) {
        engine::Log::print(kTag, "%s: %s", "readCanvasImage", "no picture or no image");
        return false;
    }
    // The image must fit exactly, at four bytes per pixel: a 100 x 50 canvas needs 20000 bytes.
    // Widening to size_t before multiplying keeps large sizes from overflowing int.
    if (image->getWidth() != _width || image->getHeight() != _height ||
        image->getDataLen() != static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4) {
        engine::Log::print(kTag, "%s: %s %d x %d", "readCanvasImage",
                           "image of another size:", image->getWidth(), image->getHeight());
        return false;
    }
    if (engine::Renderer* r = renderer()) r->render();
    return _canvasRender->readInto(image);
}

// Replaces the target's picture with an unscaled copy of this one, placed at the target's centre,
// and its pen with a clone; without a pen here the target loses its own. Cloning onto itself is
// refused, since the clear would wipe the source.
void QZCanvas::cloneTo(QZCanvas* target) {
    if (!target || target == this) return;
    if (_canvasRender && target->_canvasRender) {
        target->_canvasRender->beginWithClear(0, 0, 0, 0);
        Sprite* copy = Sprite::createWithTexture(_canvasRender->getTexture());
        if (copy) {
            copy->setScaleY(-1.0f);
            copy->setPosition(
                Vec2(static_cast<float>(target->_width / 2), static_cast<float>(target->_height / 2)));
            visitInto(copy);
        }
        target->_canvasRender->end();
        // The copy reads this canvas's texture only when the queue runs, so it runs before either
        // picture can change.
        forceRender();
    }
    target->setPen(_pen ? _pen->clone() : nullptr);
}

QZBase* QZCanvas::clone(bool withEvents, bool deep) {
    // A canvas without a size is copied through the plain create(), because the other one refuses
    // 0 x 0.
    QZCanvas* copy = _width > 0 ? create(static_cast<float>(_width), static_cast<float>(_height)) : create();
    if (!copy) {
        engine::Log::print(kTag, "%s: %s", "QZCanvas::clone", "the copy could not be created");
        return nullptr;
    }
    copy->setIgnoreAnchorPointForPosition(_ignoreAnchorPointForPosition);
    copyProperties(this, copy, withEvents);
    cloneTo(copy);
    copy->setTouchDrawEnabled(_touchDrawEnabled, _discard, _smoothing, _noDrawOnMove);
    copy->setTouchDrawOffset(_touchDrawOffset, true);
    copy->setTouchDrawFlipY(_flipY);
    copy->setTouchDrawOutside(_touchDrawOutside);
    if (isEnableUndo()) copy->setEnableUndo(true, _undoLimit);
    // Has to follow the creation, which set the touch area to the whole canvas.
    copy->setCustomizeTouchRect(_touchRect);
    if (withEvents) {
        copy->_onBegan = _onBegan;
        copy->_onBeganAfter = _onBeganAfter;
        copy->_onDrawing = _onDrawing;
        copy->_onEnd = _onEnd;
        copy->_onUndoChanged = _onUndoChanged;
    }
    cloneSubNodes(this, copy, withEvents, deep);
    return copy;
}

// ---------------------------------------------------------------- finger drawing

void QZCanvas::setTouchDrawEnabled(bool enabled, bool discard, bool smoothing, bool noDrawOnMove) {
    _touchDrawEnabled = enabled;
    _discard = discard;
    _smoothing = smoothing;
    _noDrawOnMove = noDrawOnMove;
}

void QZCanvas::setTouchDrawOffset(const Vec2& offset, bool inNodeSpace) {
    _touchDrawOffset = offset;
    _offsetInNodeSpace = inNodeSpace;
}

bool QZCanvas::touchBegan(Touch* touch, engine::Event* event) {
    // One stroke at a time: a second finger is turned away while _touchDrawing is set.
    if (!touch || !_touchDrawEnabled || !isEnabled() || _touchDrawing) return false;
    // The test takes the drawing point, with offset and flip applied, not the place of the finger.
    if (!_touchDrawOutside && !_touchRect.containsPoint(touchPoint(touch))) return false;
    QZBase::touchBegan(touch, event);
    doTouchBegan(touch);
    return true;
}

void QZCanvas::touchMoved(Touch* touch, engine::Event* event) {
    if (!_touchDrawEnabled) return;
    QZBase::touchMoved(touch, event);
    doTouchMoved(touch);
}

void QZCanvas::touchEnded(Touch* touch, engine::Event* event) {
    if (!_touchDrawEnabled) return;
    QZBase::touchEnded(touch, event);
    // A cancel and the mix-in's forced end both arrive here; end the stroke once.
    if (_touchDrawing) doTouchEnded(touch);
}

void QZCanvas::onEnter() {
    QZLayer::onEnter();
    addTouchEventListener(true, false);
}

void QZCanvas::onExit() {
    // Leaving mid-stroke would otherwise leave the canvas refusing every later stroke.
    if (_touchDrawing) {
        // The finger's own touch object may be gone by now, so the stroke ends with the copy that
        // doTouchBegan took.
        Touch last = _strokeTouch;
        doTouchEnded(&last);
    }
    removeTouchEventListener();
    QZLayer::onExit();
}

void QZCanvas::doTouchBegan(Touch* touch) {
    if (!_pen) return;
    _touchDrawing = true;
    if (touch) _strokeTouch = *touch;
    const Vec2 point = touchPoint(touch);
    // Called before the snapshot and the first dot, so a change the callback makes to the picture
    // counts as the state before the stroke. It may also take the pen away, hence the later check.
    if (_onBegan) _onBegan(this, touch);
    // Taken before anything is drawn, so that undo leads back to the picture without this stroke.
    if (isEnableUndo()) pushUndo();
    _lastPoint = point;
    if (_smoothing) {
        QZUtils::clearCcpArray(_strokePoints);
        QZUtils::clearCcpArray(_smoothPoints);
        _strokePoints.push_back(new Vec2(point));
        if (_pen) _pen->backupPenColor();
    }
    // The line is opened first, because beginDraw and drawTarget choose by the pen's line state
    // and by the buffer made here.
    beginContinuousLine(true);
    beginDraw();
    drawPoint(_lastPoint);
    endDraw();
    if (_onBeganAfter) _onBeganAfter(this, touch);
}

void QZCanvas::doTouchMoved(Touch* touch) {
    if (!_pen || _noDrawOnMove) return;
    const Vec2 point = touchPoint(touch);
    if (_smoothing) {
        // A dropped move leaves _lastPoint alone, so slow movement adds up: of two moves by 3 in
        // one direction the first is dropped, and the second, now 6 away, is drawn.
        if (point.distance(_lastPoint) < kSmoothMinDistance) return;
        _strokePoints.push_back(new Vec2(point));
    }
    beginDraw();
    drawLine(_lastPoint, point);
    endDraw();
    _lastPoint = point;
    if (_onDrawing) _onDrawing(this, touch);
}

void QZCanvas::doTouchEnded(Touch* touch) {
    if (_pen) {
        endContinuousLine(true);
        if (_onEnd) _onEnd(this, touch);
    }
    // Cleared after the callback, so touchBegan refuses a stroke started from inside _onEnd, and
    // cleared even without a pen, so the next stroke is not refused.
    _touchDrawing = false;
}

void QZCanvas::beginContinuousLine(bool useModes) {
    if (!_pen) return;
    const bool doublePen = _pen->isDoublePen();
    if (doublePen) {
        createPenRender();
        clearRender(_penRender1);
        clearRender(_penRender2);
        static_cast<QZPenDouble*>(_pen)->setPenRender(_penRender1, _penRender2);
    }
    // A plain single-pen stroke goes straight into the picture; the others need the buffer.
    // Without `useModes` it is used whatever the discard and smoothing settings say.
    if (doublePen || !useModes || _discard || _smoothing) {
        createTempRender();
        clearRender(_tempRender);
        // Visibility does two jobs: it shows the stroke above the picture while it grows, and it
        // tells endContinuousLine that this stroke used the buffer.
        if (_tempRender) _tempRender->setVisible(true);
    }
    _pen->beginDrawContinuousLine();
}

// Finishes the stroke in up to three steps: a smoothed one is redrawn from its key points, the
// buffer is copied into the picture unless discarded, and the pen's line is closed, with a last
// stamp for an auto-rotating pen. Without a visible buffer just the last step remains.
void QZCanvas::endContinuousLine(bool useModes) {
    if (!_pen) return;
    bool committed = false;
    if (_tempRender && _tempRender->isVisible()) {
        if (useModes && _smoothing && !_discard) {
            // Back to the colour saved by doTouchBegan, so the redrawn stroke starts with the same
            // one as the raw stroke.
            _pen->restorePenColor();
            computeBezierCurveKeyPoint(_strokePoints, _smoothPoints);
            // Re-opening the line may place a pending stamp; it goes into the stroke buffer, which
            // is cleared next, instead of onto the screen.
            _tempRender->begin();
            _pen->endDrawContinuousLine();
            _pen->beginDrawContinuousLine();
            _tempRender->end();
            if (_pen->isDoublePen()) {
                clearRender(_penRender1);
                clearRender(_penRender2);
            }
            // The raw stroke is wiped so that just the smoothed one gets copied. A double pen's
            // pictures were wiped too, because endDraw composes the buffer from them.
            clearRender(_tempRender);
            beginDraw();
            drawSmoothLine(_smoothPoints, 0);
            endDraw();
        }
        if (!(useModes && _discard) && _canvasRender) {
            _canvasRender->begin();
            visitInto(_tempRender);
            _canvasRender->end();
            // The copy has to run before the buffer is hidden and before a later stroke clears it.
            forceRender();
            committed = true;
        }
        _tempRender->setVisible(false);
    }
    if (_pen->isPenAutoRotate()) {
        // An auto-rotating pen that has not stamped yet stamps now; after a commit the stroke
        // buffer is already copied, so that stamp goes straight into the picture.
        _drawToCanvas = committed;
        beginDraw();
        _pen->endDrawContinuousLine();
        endDraw();
        _drawToCanvas = false;
    } else {
        _pen->endDrawContinuousLine();
    }
    // The pen pictures belong to the canvas, which may replace them, so the pen keeps no pointer
    // to them between strokes.
    if (_pen->isDoublePen()) static_cast<QZPenDouble*>(_pen)->setPenRender(nullptr, nullptr);
}

// Thins a stroke to its first point, its turns and its last point, each a new copy. A segment's
// reference is the direction from its anchor to the next point; a later point that deviates by
// more than 5 degrees, after more than 10 units, ends the segment at its sharpest corner. For
// (0,0), (10,0), (20,0), (20,10), (20,20) the fourth point shows the turn, the third is kept, and
// the result is (0,0), (20,0), (20,20).
void QZCanvas::computeBezierCurveKeyPoint(const std::vector<Vec2*>& points, std::vector<Vec2*>& keyPoints) {
    QZUtils::clearCcpArray(keyPoints);
    for (const Vec2* p : points)
        if (!p) {
            engine::Log::print(kTag, "%s: %s", "computeBezierCurveKeyPoint", "null point in the list");
            return;
        }
    const size_t n = points.size();
    if (n <= 2) {
        for (const Vec2* p : points) keyPoints.push_back(new Vec2(*p));
        return;
    }
    keyPoints.push_back(new Vec2(*points[0]));
    size_t anchor = 0;
    size_t segmentStart = 0;
    float length = 0;
    bool referenceSet = false;
    float reference = 0;
    for (size_t i = 1; i < n; ++i) {
        if (i == n - 1) {
            keyPoints.push_back(new Vec2(*points[i]));
            break;
        }
        length += points[i - 1]->distance(*points[i]);
        const float direction = directionDegrees(*points[i], *points[anchor]);
        if (!referenceSet) {
            reference = direction;
            referenceSet = true;
            segmentStart = i;
            continue;
        }
        if (QZUtils::subDegree(direction, reference) > kKeyMinDegrees && length > kKeyMinLength) {
            // Larger than any angle, so the first corner tested is taken. When the segment has too
            // few points for a corner, `chosen` stays at i.
            float best = 999;
            size_t chosen = i;
            for (size_t j = segmentStart; j + 2 <= i; ++j) {
                // The angle between the two arms leaving the middle point: 180 on a straight run,
                // 90 at a right-angled turn, so the smallest value marks the sharpest corner.
                const float corner = QZUtils::subDegree(directionDegrees(*points[j], *points[j + 1]),
                                                        directionDegrees(*points[j + 2], *points[j + 1]));
                if (corner < best) {
                    best = corner;
                    chosen = j + 1;
                }
            }
            keyPoints.push_back(new Vec2(*points[chosen]));
            // The next segment is measured from the point that showed the turn, not from the
            // corner that was kept.
            anchor = i;
            length = 0;
            referenceSet = false;
        }
    }
}

// ---------------------------------------------------------------- undo

void QZCanvas::setEnableUndo(bool enable, int maxCount, ImageList* images) {
    if (!enable) {
        // Switching off deletes the list, and without a list pushUndo returns at once.
        releaseUndoTextures();
        return;
    }
    if (maxCount < 1) {
        engine::Log::print(kTag, "%s: %s %d", "setEnableUndo", "limit below 1, using 1; was", maxCount);
        maxCount = 1;
    }
    if (images) {
        // A list passed in becomes the canvas's own, and releaseUndoTextures deletes it. Passing
        // the list already in use keeps its snapshots.
        if (_undoImages != images) {
            releaseUndoTextures();
            _undoImages = images;
        }
    } else if (_undoImages) {
        _undoImages->clear();
    } else {
        _undoImages = new ImageList(static_cast<size_t>(maxCount));
    }
    _undoLimit = maxCount;
}

void QZCanvas::pushUndo() {
    if (!_undoImages) return;
    Image* image = nullptr;
    if (_canvasRender) {
        forceRender();
        image = _canvasRender->newImage(false);
    }
    if (!image) {
        engine::Log::print(kTag, "%s: %s", "pushUndo", "get render image failed.");
        return;
    }
    // The oldest goes only once the new snapshot exists, so a failed read loses nothing.
    bool dropped = false;
    // With a limit of 3 and three snapshots, the first is erased and the new one makes three
    // again. The loop runs more than once when a list passed in holds more than the limit.
    while (!_undoImages->empty() && static_cast<int>(_undoImages->size()) >= _undoLimit) {
        _undoImages->erase(static_cast<size_t>(0));
        dropped = true;
        engine::Log::print(kTag, "%s: %s %d", "pushUndo", "pop first:", getUndoSize());
    }
    _undoImages->pushBack(image);
    // Gives up the reference that newImage handed over; from here on the list keeps the image.
    image->release();
    doEventUndoChanged(dropped ? kCanvasUndoPushedDroppedOldest : kCanvasUndoPushed);
    engine::Log::print(kTag, "%s: %s %d", "pushUndo", "push undo:", getUndoSize());
}

bool QZCanvas::undo() {
    if (!isUndoAble() || !_canvasRender) return false;
    engine::Log::print(kTag, "%s: %s %d", "undo", "undo:", getUndoSize());
    Image* snapshot = _undoImages->back();
    // A list passed to setEnableUndo may hold pictures of another size; such a snapshot is refused
    // and stays in the list.
    if (snapshot->getWidth() != _width || snapshot->getHeight() != _height) {
        engine::Log::print(kTag, "%s: %s %d x %d", "undo", "snapshot of another size:", snapshot->getWidth(),
                           snapshot->getHeight());
        return false;
    }
    // Drawing still queued for the picture must not land on the restored one.
    forceRender();
    Texture2D* texture = _canvasRender->getTexture();
    if (!texture->replaceWithImage(snapshot)) {
        engine::Log::print(kTag, "%s: %s", "undo", "texture replacement failed");
        return false;
    }
    texture->setAntiAliasTexParameters();
    // Removed only after the replacement worked, so a failed undo loses nothing. The snapshot must
    // not be used past this point.
    _undoImages->popBack();
    doEventUndoChanged(kCanvasUndoRestored);
    return true;
}

void QZCanvas::clearUndo(bool notify) {
    if (!_undoImages) return;
    _undoImages->clear();
    if (notify) doEventUndoChanged(kCanvasUndoCleared);
}

void QZCanvas::releaseUndoTextures() {
    if (!_undoImages) return;
    // Without an event, because this also runs from the destructor.
    clearUndo(false);
    delete _undoImages;
    _undoImages = nullptr;
}

void QZCanvas::doEventUndoChanged(CanvasUndoType type) {
    if (_onUndoChanged) _onUndoChanged(this, type);
}
