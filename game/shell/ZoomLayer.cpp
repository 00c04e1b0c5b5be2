/*
 * Lets a layout larger than the window be dragged, pinched and flung while it keeps covering the
 * window. One finger goes through the single-touch hooks: a drag is tested before it moves the
 * layer, and a quick release becomes a clamped, eased fling. A second finger turns on the
 * multi-touch state, which blocks dragging and hands the moves to the pinch helper. A separate
 * flag remembers the pinch after the fingers lift, so the end of that gesture does not fling.
 */
#include "game/shell/ZoomLayer.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "game/shell/PinchZoom.h"

using engine::Vec2;

namespace {
// Offsets at or under this many points are no swipe.
constexpr float kMinSwipe = 30;
// Clamp margins of the flings: inside the two-axis bounds, and off the vertical extremes.
constexpr float kHorizontalMargin = 50;
constexpr float kVerticalMargin = 70;
constexpr float kFlingSeconds = 0.5f;
}  // namespace

ZoomLayer* ZoomLayer::create(const char* file) {
    return createFromJsonFile<ZoomLayer>(file);
}

bool ZoomLayer::initFromJsonFile(const char* file) {
    if (!QZLayerJson2x::initFromJsonFile(file)) return false;
    engine::Director* director = engine::Director::getInstance();
    _windowSize = director->getWinSize();
    _visibleOriginX = director->getVisibleOrigin().x;
    _visibleOriginY = director->getVisibleOrigin().y;
    setMoveAble(true);
    setRelativeMove(true);
    setZoomAble(true, false);
    setTouchSwallowsTouches(false);
    noClickMoveEffect();
    // The fling limits below take half the scaled size as the distance from position to edge,
    // which holds with the anchor at the centre.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    setPosition(Vec2(_windowSize.width / 2, _windowSize.height / 2));
    return true;
}

bool ZoomLayer::checkLayerInView(const Vec2& p, float s, bool zooming) const {
    const Vec2 a = getAnchorPoint();
    const float w = getContentSize().width * s;
    const float h = getContentSize().height * s;
    // The edges follow from anchor and scale. A layer 2000 wide, centred on its anchor at x = 900
    // and scale 1, spans -100 to 1900 and covers a window of 1363; at x = 1100 its left edge is
    // 100 and the test fails.
    const float left = p.x - a.x * w, right = p.x + (1 - a.x) * w;
    const float bottom = p.y - a.y * h, top = p.y + (1 - a.y) * h;
    if (getHorizontalMove() || zooming)
        return left <= 0 && right >= _windowSize.width && bottom <= 0 && top >= _windowSize.height;
    // With horizontal movement off and no zoom, the sides are not tested; the lower limit on y
    // applies instead.
    return bottom <= 0 && top >= _windowSize.height && p.y >= _minY;
}

bool ZoomLayer::scaleNodeFromZoom(double distance) {
    return PinchZoom::scaleStep(this, distance, _lastPinchDistance, getZoomMinScale(), getZoomMaxScale(),
                                [this](const Vec2& p, float s) { return checkLayerInView(p, s, true); });
}

float ZoomLayer::getMaxXFromScale() const {
    // The visible origin is read afresh here only, as the clamps have always done.
    return getContentSize().width * getScaleX() * 0.5f +
           engine::Director::getInstance()->getVisibleOrigin().x;
}

float ZoomLayer::getMinXFromScale() const {
    // With the same 2000-point layer and a visible origin of 0, x may run from 363 to 1000.
    return _windowSize.width - _visibleOriginX - getContentSize().width * getScaleX() * 0.5f;
}

float ZoomLayer::getMaxYFromScale() const {
    return getAnchorPoint().y * getContentSize().height * getScaleY() + _visibleOriginY;
}

float ZoomLayer::getMinYFromScale() const {
    return _windowSize.height - _visibleOriginY - getContentSize().height * getScaleY() * 0.5f;
}

float ZoomLayer::flingFactor(int64_t elapsedMs) {
    // A clock set back gives a negative time: no swipe either.
    if (elapsedMs <= 0 || elapsedMs >= 300) return -1;
    // Whole-number division makes steps: 60 ms gives 3, 150 ms gives 1, and 201 to 299 ms gives 0.
    // Zero or less is refused above, so the division is defined.
    return static_cast<float>(static_cast<int64_t>(200) / elapsedMs);
}

void ZoomLayer::runFling(const Vec2& target) {
    // A fling still running would set the position each frame against the new one.
    stopActionByTag(kFlingActionTag);
    engine::Action* fling = engine::EaseSineOut::create(engine::MoveTo::create(kFlingSeconds, target));
    fling->setTag(kFlingActionTag);
    runAction(fling);
}

void ZoomLayer::playHorMoveActionWhenTouchEnded(engine::Node* /*node*/, QZTouchEvent* event) {
    if (!event) return;
    const float k = flingFactor(event->elapsedMs);
    const Vec2 d = event->offsetWorld;
    if (k < 0 || (std::fabs(d.x) <= kMinSwipe && std::fabs(d.y) <= kMinSwipe)) return;
    // The finger's path is extended by the factor: 80 points in 60 ms aim 240 points further on.
    Vec2 target = getPosition() + d * k;
    // A target past a limit lands 50 points inside it: with a limit of 1000, a target of 1200
    // becomes 950.
    if (target.x > getMaxXFromScale())
        target.x = getMaxXFromScale() - kHorizontalMargin;
    else if (target.x < getMinXFromScale())
        target.x = getMinXFromScale() + kHorizontalMargin;
    if (target.y > getMaxYFromScale())
        target.y = getMaxYFromScale() - kHorizontalMargin;
    else if (target.y < getMinYFromScale())
        target.y = getMinYFromScale() + kHorizontalMargin;
    // When the layer is barely larger than the window, the margin itself can overshoot the
    // opposite side; then there is no fling.
    if (!checkLayerInView(target, getScaleX(), false)) return;
    runFling(target);
}

void ZoomLayer::playNotHorMoveActionWhenTouchEnded(engine::Node* /*node*/, QZTouchEvent* event) {
    if (!event) return;
    const float k = flingFactor(event->elapsedMs);
    const float dy = event->offsetWorld.y;
    if (k < 0 || std::fabs(dy) <= kMinSwipe) return;
    // No cover test here: the margins keep the window covered.
    float y = getPositionY() + k * dy;
    if (y <= _minY) y = _minY + kVerticalMargin;
    const float half = getContentSize().height * getScaleY() * 0.5f;
    if (y >= half) y = half - kVerticalMargin;
    runFling(Vec2(getPositionX(), y));
}

void ZoomLayer::autoAddTouchEventListener() {
    if (_autoRegister) addTouchEventListener(isClickAble() || isMoveAble(), true);
}

bool ZoomLayer::doEventTouchAble(engine::Node* node, QZTouchEvent* event) {
    if (_multiTouch) return false;
    _gesturePinched = false;
    // A new touch catches a layer in flight, so the drag starts from where it is now.
    stopActionByTag(kFlingActionTag);
    return QZLayerJson2x::doEventTouchAble(node, event);
}

bool ZoomLayer::doEventWillMoveTo(engine::Node* /*node*/, QZTouchEvent* event) {
    if (_multiTouch || !event) return false;
    // In vertical mode the current x is kept, so sideways finger movement has no effect.
    const Vec2 target = getHorizontalMove() ? event->point : Vec2(getPositionX(), event->point.y);
    if (checkLayerInView(target, getScaleX(), false)) setPosition(target);
    // The layer has already been placed here if the target passed the test, so the answer is false
    // in both cases.
    return false;
}

void ZoomLayer::doEventTouchEnded(engine::Node* node, QZTouchEvent* event) {
    QZLayerJson2x::doEventTouchEnded(node, event);
    // The base call comes first. A click, a pinch or a second finger still down ends the gesture
    // without a fling.
    if (_multiTouch || _gesturePinched || isClick()) return;
    if (getHorizontalMove())
        playHorMoveActionWhenTouchEnded(node, event);
    else
        playNotHorMoveActionWhenTouchEnded(node, event);
}

void ZoomLayer::touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
    // A pinch needs a first touch already held by this layer and another finger with a different
    // id.
    if (!_touching || !PinchZoom::otherTouch(touches, _firstTouchId)) return;
    _multiTouch = true;
    _gesturePinched = true;
    _isClick = false;
}

void ZoomLayer::touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
    if (!_multiTouch || _touchStopped) return;
    // The old distance stays in the member during the call, and scaleNodeFromZoom reads it there
    // to compare with the new one; the result is stored for the next move.
    _lastPinchDistance =
        PinchZoom::pinchMove(this, touches, _firstTouchId, _lastWorldPoint, _lastPinchDistance, isZoomAble(),
                             [this](double d) { return scaleNodeFromZoom(d); });
}

void ZoomLayer::touchesEnded(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {
    PinchZoom::resetAnchor(this);
    // The pinched flag is left set until the next touch begins, so the first finger's release
    // cannot fling. The distance goes to 0 so the next pinch does not compare with this one.
    _multiTouch = false;
    _lastPinchDistance = 0;
}
