/*
 * Shows a drag hint by running slide passes on a finger sprite, with the waiting done by actions
 * on the layer itself. The two sets of actions are separate: starting a hint replaces only what
 * the sprite is running, while a stop clears both, so a timer on the layer can start pass after
 * pass without cancelling itself. Opacity 0 is the resting state, and each pass makes the finger
 * opaque and fades it out again. Notifications reach the same stop routine.
 */
#include "game/shell/NoviceFinger.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/NotificationCenter.h"
#include "framework/actions/QZActionSetUserTag.h"
#include "framework/nodes/QZSprite.h"

using namespace engine;

namespace {
const char* const kHideScroll = "hideScroll";
const char* const kShowScroll = "showScroll";
const char* const kGameStartPhoto = "gameStartPhoto";
const char* const kGameEndPhoto = "gameEndPhoto";
}  // namespace

NoviceFinger::~NoviceFinger() {
    // A finger dropped without ever leaving a scene must not stay behind as an observer.
    NotificationCenter::getInstance()->removeAllObservers(this);
}

bool NoviceFinger::init() {
    if (!QZLayer::init()) return false;
    setContentSize(Size(1363, 768));
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    _finger = QZSprite::create(kFingerFile, false);
    if (!_finger) {
        Log::print("NoviceFinger", "%s: the finger picture cannot be loaded", kFingerFile);
        return false;
    }
    _finger->setPosition(Vec2(0, 0));
    _finger->setOpacity(0);
    _finger->saveCurrentProperties();
    _finger->setUserTag(kUserTagIdle);
    addChild(_finger, kFingerZOrder);

    NotificationCenter* centre = NotificationCenter::getInstance();
    centre->addObserver(
        this,
        [this](Ref*) {
            stopMoveFingerTips();
            _finger->setVisible(false);
        },
        kHideScroll);
    centre->addObserver(
        this,
        [this](Ref*) {
            stopMoveFingerTips();
            // Only the visible flag comes back. The stop has set the opacity to 0, so nothing is
            // seen until a new hint is started.
            _finger->setVisible(true);
        },
        kShowScroll);
    return true;
}

void NoviceFinger::onEnter() {
    QZLayer::onEnter();
    NotificationCenter* centre = NotificationCenter::getInstance();
    centre->addObserver(
        this, [this](Ref*) { stopMoveFingerTips(); }, kGameStartPhoto);
    centre->addObserver(
        this, [](Ref*) {}, kGameEndPhoto);
}

void NoviceFinger::onExit() {
    NotificationCenter* centre = NotificationCenter::getInstance();
    centre->removeObserver(this, kHideScroll);
    centre->removeObserver(this, kShowScroll);
    centre->removeObserver(this, kGameStartPhoto);
    centre->removeObserver(this, kGameEndPhoto);
    QZLayer::onExit();
}

void NoviceFinger::startMoveFingerTips(const Vec2& from, const Vec2& to, int times, float pause) {
    _finger->stopAllActions();
    _finger->setOpacity(0);
    // Checked after the reset above, so a negative count still ends the passes that were running.
    if (times < 0) return;
    const Vec2 start = convertToNodeSpace(from);
    const Vec2 end = convertToNodeSpace(to);
    // Sliding keeps one speed whatever the distance: points 600 apart take 600 / 300 = 2 seconds.
    const float slide = from.distance(to) / kPointsPerSecond;
    // A pass must set place and opacity itself, because the one before it ended at `end` and
    // transparent. It lasts slide + 0.1 + pause seconds.
    auto* pass = Sequence::create(Place::create(start), FadeTo::create(0, 255),
                                  QZActionSetUserTag::create(kUserTagShowing), MoveTo::create(slide, end),
                                  FadeOut::create(0.1f), DelayTime::create(pause));
    Action* hint = times == 0 ? static_cast<Action*>(RepeatForever::create(pass))
                              : static_cast<Action*>(Repeat::create(pass, static_cast<unsigned>(times)));
    hint->setTag(kActionTagMove);
    _finger->runAction(hint);
}

void NoviceFinger::startMoveFingerTipsForever(const Vec2& from, const Vec2& to, float pause) {
    startMoveFingerTips(from, to, 0, pause);
}

void NoviceFinger::delayStartMoveFingerTips(const Vec2& from, const Vec2& to, int times, float pause,
                                            float delay) {
    stopMoveFingerTips();
    // The world points are captured as they are and converted only when the delay is over, so they
    // fit where the layer stands then.
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, from, to, times, pause] {
                                   startMoveFingerTips(from, to, times, pause);
                               })));
}

void NoviceFinger::delayStartMoveFingerTipsForever(const Vec2& from, const Vec2& to, float pause,
                                                   float delay) {
    stopMoveFingerTips();
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, from, to, pause, delay] {
                                   firstDelayMoveFingerForever(from, to, 2, pause, delay);
                               })));
}

void NoviceFinger::firstDelayMoveFingerForever(const Vec2& from, const Vec2& to, int times, float pause,
                                               float delay) {
    startMoveFingerTips(from, to, times, pause);
    // Fades and pauses are not counted, so they use up part of `delay`. With points 600 apart,
    // delay 3 and times 2, the wait is 3 + 2 * 2 = 7 seconds.
    const float wait = delay + from.distance(to) / kPointsPerSecond * static_cast<float>(times);
    runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(wait),
        CallFunc::create([this, from, to, pause] { startMoveFingerTips(from, to, 2, pause); }))));
}

void NoviceFinger::stopMoveFingerTips() {
    // Stops the timers on the layer too; otherwise a waiting delay or the endless repeat would
    // start the finger again.
    stopAllActions();
    _finger->stopAllActions();
    _finger->setOpacity(0);
    _finger->setUserTag(kUserTagIdle);
}
