/*
 * Counts rubs over two areas of the screen and shows a looping glove hint meanwhile. init ties a
 * disabled listener to the touch handlers, setGuestureVisible enables it and starts the hint,
 * moves raise _count, and a check scheduled when a touch begins reports the finish. _count runs on
 * across touches, so rubs add up after a finger is lifted. The side rectangles have to be set
 * before rubbing can count.
 */
#include "game/widgets/MulGestureSprite.h"

#include <new>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/input/Touch.h"
#include "engine/render/ParticleSystem.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"

using namespace engine;

namespace {

constexpr float kStroke = 0.3f;
constexpr float kRest = 5.0f;
constexpr long kSideGapMs = 500;
constexpr long kPuffGapMs = 50;
constexpr float kPuffSeconds = 0.3f;
constexpr int kPuffGlobalZ = 100;
const char* const kCheckKey = "rubCheck";
constexpr int kHintTag = 3310;

}  // namespace

MulGestureSprite* MulGestureSprite::create(Sprite* leftGlove, Sprite* rightGlove) {
    auto* gesture = new (std::nothrow) MulGestureSprite();
    if (gesture && gesture->init(leftGlove, rightGlove)) {
        gesture->autorelease();
        return gesture;
    }
    delete gesture;
    return nullptr;
}

MulGestureSprite::~MulGestureSprite() {
    if (_listener) _listener->release();
}

bool MulGestureSprite::init(Sprite* leftGlove, Sprite* rightGlove) {
    if (!Sprite::init() || !leftGlove || !rightGlove) return false;
    _leftGlove = leftGlove;
    _rightGlove = rightGlove;
    // The hint loop and hiding both return the gloves to these points, so the gloves must stand at
    // their layout places when init runs.
    _leftHome = leftGlove->getPosition();
    _rightHome = rightGlove->getPosition();
    _listener = EventListenerTouchAllAtOnce::create();
    // The extra reference keeps the listener alive between onExit, which takes it off the
    // dispatcher, and a later onEnter, which adds it again.
    _listener->retain();
    _listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    _listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    _listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    _listener->setEnabled(false);
    _leftGlove->setVisible(false);
    _rightGlove->setVisible(false);
    return true;
}

void MulGestureSprite::onEnter() {
    Sprite::onEnter();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
}

void MulGestureSprite::onExit() {
    getEventDispatcher()->removeEventListener(_listener);
    Sprite::onExit();
}

void MulGestureSprite::setTouchRect(const Rect& leftRect, const Rect& rightRect) {
    _leftRect = leftRect;
    _rightRect = rightRect;
}

bool MulGestureSprite::isGuestureVisible() const {
    return _listener->isEnabled();
}

void MulGestureSprite::setGuestureVisible(bool visible) {
    _leftGlove->setVisible(visible);
    _rightGlove->setVisible(visible);
    _listener->setEnabled(visible);
    if (visible) {
        runAnimationRM();
        return;
    }
    _leftGlove->stopActionByTag(kHintTag);
    _rightGlove->stopActionByTag(kHintTag);
    _leftGlove->setPosition(_leftHome);
    _rightGlove->setPosition(_rightHome);
}

void MulGestureSprite::runAnimationRM() {
    // Offsets from home run 50, -50, 50, -50, 50, 0: the strokes sum to zero, so a round ends
    // where it began. The right glove mirrors them. A round lasts 13 x 0.3 s plus the 5 s rest,
    // 8.9 s.
    const float leftStrokes[] = {50, -100, 100, -100, 100, -50};
    for (Sprite* glove : {_leftGlove, _rightGlove}) {
        const float sign = glove == _leftGlove ? 1.0f : -1.0f;
        // A loop still running would add its moves to the new one, and a loop stopped in
        // mid-stroke leaves the glove off its place, hence the stop and then the reset.
        glove->stopActionByTag(kHintTag);
        glove->setPosition(glove == _leftGlove ? _leftHome : _rightHome);
        std::vector<FiniteTimeAction*> steps{FadeTo::create(0, 0), FadeIn::create(kStroke)};
        for (size_t i = 0; i < 6; ++i) {
            if (i > 0) steps.push_back(DelayTime::create(kStroke));
            steps.push_back(MoveBy::create(kStroke, Vec2(0, sign * leftStrokes[i])));
        }
        steps.push_back(FadeOut::create(kStroke));
        steps.push_back(DelayTime::create(kRest));
        Action* loop = RepeatForever::create(Sequence::create(steps));
        loop->setTag(kHintTag);
        glove->runAction(loop);
    }
}

void MulGestureSprite::playTwist(const Vec2& worldPoint) {
    ParticleSystem* puff =
        PUtils::playParticle(kTwistParticle, this, convertToNodeSpace(worldPoint), kParticleZOrder, -1);
    if (!puff) return;
    puff->setDuration(kPuffSeconds);
    puff->setGlobalZOrder(kPuffGlobalZ);
}

void MulGestureSprite::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    schedule([this](float dt) { checkFinished(dt); }, 0, kCheckKey);
    for (Touch* touch : touches) playTwist(touch->getLocation());
}

void MulGestureSprite::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    for (Touch* touch : touches) {
        const Vec2 point = touch->getLocation();
        if (QZUtils::canClick("create", kPuffGapMs)) playTwist(point);
        // The rectangle is tested first, so a move outside a side does not ask for that side's
        // time gate. One move adds at most one rub per touch.
        const bool counted = (_leftRect.containsPoint(point) && QZUtils::canClick("L", kSideGapMs)) ||
                             (_rightRect.containsPoint(point) && QZUtils::canClick("R", kSideGapMs));
        if (!counted) continue;
        ++_count;
        // The first rub is silent. With kFinishCount 5 the sixth still sounds, and the check then
        // finds 6 > 5.
        if (_count >= 2 && _count <= kFinishCount + 1) {
            if (_intervalListener) _intervalListener();
            Common::playSound(kRubSound);
        }
    }
}

void MulGestureSprite::onTouchesEnded(const std::vector<Touch*>&, Event*) {}

void MulGestureSprite::checkFinished(float dt) {
    if (_count <= kFinishCount) return;
    // Removed before the listener is called, so this check does not report again on the following
    // frame.
    unschedule(kCheckKey);
    if (_touchListener) _touchListener(dt);
}
