/*
 * Turns a touch into the signal that finishes the garland. The start of the touch is stored, its
 * moves update the current point, and one delayed check compares the two. Lifting the finger
 * neither triggers nor cancels that check, which uses the last point reported. Listener and arrow
 * hint are switched together by setGuestureVisible().
 */
#include "game/widgets/GestureSprite.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "game/shell/Common.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/GarlandLayer.h"

using namespace engine;

GestureSprite* GestureSprite::create(GarlandLayer* garland, Sprite* arrow) {
    return createAndInit<GestureSprite>(garland, arrow);
}

GestureSprite::~GestureSprite() {
    safeRelease(_listener);
}

bool GestureSprite::init(GarlandLayer* garland, Sprite* arrow) {
    if (!Sprite::init() || !garland) return false;
    _garland = garland;
    _arrow = arrow;
    if (_arrow) _arrow->setVisible(false);
    _listener = EventListenerTouchOneByOne::create();
    // Balanced by the release in the destructor, so the pointer stays valid after onExit() has
    // taken the listener from the dispatcher.
    _listener->retain();
    _listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    _listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    _listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    // No touch is taken until setGuestureVisible(true).
    _listener->setEnabled(false);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
    return true;
}

void GestureSprite::onExit() {
    if (_listener) Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    Sprite::onExit();
}

void GestureSprite::setGuestureVisible(bool visible) {
    if (_listener) _listener->setEnabled(visible);
    if (!_arrow) return;
    _arrow->setVisible(visible);
    if (visible)
        PUtils::playNodeCircleTipForever(_arrow, 5, 0.3f, true);
    else
        _arrow->stopAllActions();
}

bool GestureSprite::onTouchBegan(Touch* touch, Event*) {
    _start = touch->getLocation();
    // Without this, a touch that never moves would be measured against the end of the previous
    // one.
    _current = _start;
    scheduleOnce([this](float dt) { funCallback(dt); }, kCheckDelay, "funCallback");
    return true;
}

void GestureSprite::onTouchMoved(Touch* touch, Event*) {
    _current = touch->getLocation();
}

void GestureSprite::onTouchEnded(Touch*, Event*) {}

void GestureSprite::funCallback(float dt) {
    doEventTouchCallBack(dt);
}

void GestureSprite::doEventTouchCallBack(float dt) {
    // Y grows upwards, so a downward move is negative. Were _right 100 and _down 50, a move from
    // (200, 300) to (320, 230) would pass with 120 and -70. Both limits must be exceeded, not just
    // reached.
    if (_current.x - _start.x > _right && _current.y - _start.y < -_down) {
        Common::playSound("P006:011");
        _garland->playGarlandFinished();
    }
    // Runs after each check, whether or not the swipe counted.
    if (_checkCallback) _checkCallback(dt);
}
