/*
 * Turns the distance and time of one drag into a throw. The touch-start hook stores the two
 * reference values, and the fling later compares them with the current position and clock. None of
 * the touch hooks starts the fling, so a caller has to do it once the drag is over.
 */
#include "game/widgets/DecorSprite.h"

#include <cmath>

#include "engine/actions/FadeOut.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/PUtils.h"
#include "game/widgets/ParaMove.h"

using engine::Vec2;

DecorSprite* DecorSprite::create(const std::string& file) {
    return engine::createWith<DecorSprite>(
        [&](DecorSprite* s) { return s->initWithFile(file.c_str(), true); });
}

DecorSprite* DecorSprite::create() {
    return engine::createAndInit<DecorSprite>();
}

QZBase* DecorSprite::clone(bool withEvents, bool deep) {
    DecorSprite* copy = create();
    if (!copy) return nullptr;
    copySpriteInto(copy, withEvents, deep);
    return copy;
}

bool DecorSprite::doEventTouchAble(engine::Node* node, QZTouchEvent* event) {
    _dragStartPosition = getPosition();
    _dragStartTime = QZUtils::millisecond();
    return QZBase::doEventTouchAble(node, event);
}

bool DecorSprite::doEventWillMoveTo(engine::Node* node, QZTouchEvent* event) {
    return QZBase::doEventWillMoveTo(node, event);
}

void DecorSprite::doEventTouchEnded(engine::Node* node, QZTouchEvent* event) {
    QZBase::doEventTouchEnded(node, event);
}

// For example, 100 points in 50 ms give 100 / 50 * 320 = 640, while 30 points in 100 ms give 96
// and are raised to 200. The finite test sends an infinite or NaN result to the minimum as well.
float DecorSprite::flingSpeed(float distance, int64_t elapsedMs) {
    if (elapsedMs <= 0) return kMinFlingSpeed;
    const float speed = distance / static_cast<float>(elapsedMs) * 160 * 2;
    return std::isfinite(speed) && speed >= kMinFlingSpeed ? speed : kMinFlingSpeed;
}

void DecorSprite::PlayBezierAction() {
    const Vec2 now = getPosition();
    const float angle = PUtils::getDegree(now, _dragStartPosition);
    const float distance = (now - _dragStartPosition).length();
    const float speed = flingSpeed(distance, QZUtils::millisecond() - _dragStartTime);
    // Actions still running could go on changing the sprite during the throw, so they end first.
    stopAllActions();
    runAction(engine::Sequence::create(ParaMove::create(kFlingSeconds, speed, angle),
                                       engine::FadeOut::create(kFadeSeconds),
                                       engine::RemoveSelf::create(true)));
}
