/*
 * Shows one wall photo as a child sprite of a layer that can be dragged and pinched but never
 * uncovers its move area. Every proposed position or scale passes through checkLayerInView, and a
 * step that fails is dropped whole instead of being clamped to the edge. Once a second finger sets
 * _multiTouch, one-finger touches and moves are refused until touchesEnded clears it.
 */
#include "game/shell/ZoomPhotoLayer.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/storage/FileUtils.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/GameManager.h"
#include "game/shell/PinchZoom.h"

using engine::Vec2;

ZoomPhotoLayer* ZoomPhotoLayer::create(int slot) {
    return engine::createAndInit<ZoomPhotoLayer>(slot);
}

bool ZoomPhotoLayer::init(int slot) {
    if (!QZLayer::init()) return false;
    _windowSize = engine::Director::getInstance()->getWinSize();

    GameManager* game = GameManager::getInstance();
    const std::string name = game->getShowPhotosFileFromIndex(slot);
    const std::string path = game->getAtlasSavePath() + name;
    if (!name.empty() && engine::FileUtils::getInstance()->isFileExist(path))
        _photo = QZSprite::create(path.c_str(), true);
    // Covers an empty name, a missing file and a sprite that could not be created, so _photo is
    // never tested again below.
    if (!_photo) {
        // The viewer goes on with an empty frame; the slot itself stays as it is.
        engine::Log::print("ZoomPhotoLayer", "wall frame %d: no readable photo (\"%s\")", slot, name.c_str());
        _photo = QZSprite::spriteWithoutLoad(nullptr);
    }
    _photo->setAnchorPoint(Vec2(0.5f, 0.5f));
    _photo->setIgnoreAnchorPointForPosition(false);
    _photo->setVisible(true);
    addChild(_photo);
    // The layer takes the photo's size, on which both the coverage test and the centring below
    // depend.
    setContentSize(_photo->getContentSize());

    setMoveAble(true);
    setRelativeMove(true);
    setZoomAble(true, false);
    setTouchSwallowsTouches(false);
    noClickMoveEffect();
    setZoomMinScale(kMinZoom);
    setZoomMaxScale(kMaxZoom);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    _photo->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    return true;
}

// The edges follow from position, anchor and scaled size. With anchor 0.5, width 400 and scale
// 0.75, x = 200 spans 50 to 350, which covers a move area from 60 to 340. Touching edges count as
// covered.
bool ZoomPhotoLayer::checkLayerInView(const Vec2& p, float s) const {
    const Vec2 a = getAnchorPoint();
    const float w = getContentSize().width * s;
    const float h = getContentSize().height * s;
    const engine::Rect& m = _moveArea;
    return p.x - a.x * w <= m.getMinX() && p.y - a.y * h <= m.getMinY() &&
           p.y + (1 - a.y) * h >= m.getMaxY() && p.x + (1 - a.x) * w >= m.getMaxX();
}

bool ZoomPhotoLayer::scaleNodeFromZoom(double distance) {
    return PinchZoom::scaleStep(this, distance, _lastPinchDistance, getZoomMinScale(), getZoomMaxScale(),
                                [this](const Vec2& p, float s) { return checkLayerInView(p, s); });
}

// A clip rectangle kept in the layer's own space needs the point taken through world space first;
// without a parent the point already counts as world space.
bool ZoomPhotoLayer::inClipArea(const Vec2& parentPoint) const {
    if (!isClipAreaEnabled()) return true;
    if (isClipInParentSpace()) return getClipRect().containsPoint(parentPoint);
    return getClipRect().containsPoint(
        convertToNodeSpace(getParent() ? getParent()->convertToWorldSpace(parentPoint) : parentPoint));
}

bool ZoomPhotoLayer::doEventTouchAble(engine::Node* node, QZTouchEvent* event) {
    if (_multiTouch || !event || !inClipArea(event->point)) return false;
    _moveRefused = false;
    return QZLayer::doEventTouchAble(node, event);
}

bool ZoomPhotoLayer::doEventWillMoveTo(engine::Node* /*node*/, QZTouchEvent* event) {
    if (_multiTouch || !event) return false;
    _moveRefused = !checkLayerInView(event->point, getScaleX());
    if (!_moveRefused) setPosition(event->point);
    return false;
}

// Does nothing unless a first finger is already held. Clearing _isClick keeps a pinch from
// counting as a click.
void ZoomPhotoLayer::touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
    if (!_touching) return;
    engine::Touch* second = PinchZoom::otherTouch(touches, _firstTouchId);
    if (!second || !getParent()) return;
    if (!inClipArea(getParent()->convertToNodeSpace(second->getLocation()))) return;
    _multiTouch = true;
    _isClick = false;
}

void ZoomPhotoLayer::touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
    if (!_multiTouch || _touchStopped) return;
    // The returned distance is the reference for the next move, so each step scales relative to
    // the previous one.
    _lastPinchDistance =
        PinchZoom::pinchMove(this, touches, _firstTouchId, _lastWorldPoint, _lastPinchDistance, isZoomAble(),
                             [this](double d) { return scaleNodeFromZoom(d); });
}

// Any lifted finger ends the pinch. Zeroing the distance stops the next pinch from measuring
// against this one.
void ZoomPhotoLayer::touchesEnded(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {
    PinchZoom::resetAnchor(this);
    _multiTouch = false;
    _lastPinchDistance = 0;
}
