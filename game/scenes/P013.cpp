/*
 * Runs a wall of frames onto which the player drags saved photos. Setup turns the layout's line
 * sprites into frames, then lays one loose photo on the table for each saved slot whose file can
 * be shown. A dropped photo is hung only when it lies over a frame and the store accepts the
 * change; otherwise it goes back to its saved place. _loosePhotos holds the photos not yet hung,
 * and the timed hint takes its subject from it. A photo's user tag is its store slot, which links
 * the sprite to the store.
 */
#include "game/scenes/P013.h"

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/NotificationCenter.h"
#include "engine/input/Touch.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/widgets/DottedSprite.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kTag = "P013";
const char* const kTapParticle = "particles/puzzledrag.plist";
const char* const kTouchParticle = "particles/click.plist";
const char* const kPlaceParticle = "particles/place.plist";
const char* const kHintKey = "P013::showPhotosTips";
const char* const kIdleVoiceKey = "P013::idleVoice";
const char* const kWelcomeKey = "P013::welcome";
const float kPickUpSeconds = 0.3f;
const float kSnapSeconds = 0.2f;
const float kReturnSeconds = 0.3f;
const float kFingerPause = 1.0f;
const int kFingerTimes = 2;
// A photo no farther than this from its saved position counts as lying on the table, which lets
// the finger hint start from it.
const float kAtRestDistance = 1;
// With every frame full the finger keeps showing a frame to swap a photo into.
const int kFingerTimesAllFull = 1000;

const PLoader s_loader(GameP013, P013::createSceneNode, nullptr);

// The world point of `node`'s position.
}  // namespace

// Static, so the welcome voice plays once in a run of the program, not once for each visit.
bool P013::s_firstEntry = true;

Node* P013::createSceneNode(void* parameter) {
    return createWithParameter<P013>(parameter);
}

// The two setup calls use _layout without a test, so a missing layout has to end init before them.
bool P013::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!_layout) return false;
    setNodeVisible();
    initPhotos();
    return true;
}

void P013::setNodeVisible() {
    _layout->setOnClick([this](Node*, QZTouchEvent* event) {
        if (event && event->touch)
            playSparkle(kTapParticle, _layout->convertToNodeSpace(event->touch->getLocation()));
    });
    _layout->noClickMoveEffect();
    if (_photoButton) _photoButton->setVisible(false);
}

// The point is in the layout's space, because the particle becomes its child; callers convert
// world points first.
void P013::playSparkle(const char* file, const Vec2& point) {
    QZUtils::playParticle(file, _layout, kZParticle, true, false, point, 1, 0);
}

// Works in three passes: frames, photos, then places. The places come last because their names
// contain the final number of photos.
void P013::initPhotos() {
    GameManager* manager = GameManager::getInstance();
    for (int i = 1; i <= GameManager::kPhotoSlotCount; ++i) {
        const std::string name = QZUtils::stringAddInt("line", i, 3);
        QZSprite* line = _layout->getSubSprite(name.c_str());
        DottedSprite* frame = line ? DottedSprite::create(line->getSpriteFileName().c_str(), i) : nullptr;
        if (!frame) {
            // A missing frame is left out and the others still work. _frames may then have gaps in
            // its numbering, so a frame is identified by its item index and not by its place in
            // the vector.
            engine::Log::print(kTag, "%s: no frame picture for \"%s\"", kLayoutFile, name.c_str());
            continue;
        }
        _layout->replaceSubNode(name.c_str(), frame, true);
        frame->autoAddPhotosInto(i);
        _frames.push_back(frame);
    }

    // The wall itself never moves, but every touch on it sparkles.
    _layout->setMoveAble(true);
    _layout->setTouchSwallowsTouches(false);
    _layout->setOnTouchAble([this](Node*, QZTouchEvent* event) {
        if (event && event->touch)
            playSparkle(kTouchParticle, _layout->convertToNodeSpace(event->touch->getLocation()));
        return true;
    });
    // The false answer refuses the move, so making the wall movable serves the sparkles under a
    // sliding finger and not a drag.
    _layout->setOnWillMoveTo([this](Node*, QZTouchEvent* event) {
        if (event && event->touch)
            playSparkle(kTouchParticle, _layout->convertToNodeSpace(event->touch->getLocation()));
        return false;
    });

    const float windowHeight = getWindowSize().height;
    const std::string folder = manager->getAtlasSavePath();
    for (int n = 1; n <= GameManager::kPhotoSlotCount; ++n) {
        const std::string name = manager->getSavePhotosFileFromIndex(n);
        // Unused slots and names whose file is gone are passed over without a message.
        if (name.empty() || !QZUtils::fileExists((folder + name).c_str())) continue;
        QZSprite* photo = QZSprite::create((folder + name).c_str(), true);
        // The height is a divisor below, so a picture without one is refused here.
        if (!photo || photo->getContentSize().height <= 0) {
            engine::Log::print(kTag, "photo slot %d: \"%s\" cannot be shown", n, name.c_str());
            continue;
        }
        // Brings photos of different resolutions to the same height on screen, the window's height
        // times kPhotoScale. With a window 768 high, a photo 1536 high gets the factor 0.5 before
        // kPhotoScale.
        photo->setScale(windowHeight / photo->getContentSize().height * DottedSprite::kPhotoScale);
        photo->setMoveAble(true);
        // The store slot, not the place in _loosePhotos: with slots 2 and 5 filled, the photos sit
        // at indexes 0 and 1 but carry the tags 2 and 5.
        photo->setUserTag(static_cast<float>(n));
        photo->noClickMoveEffect();
        photo->setTouchSwallowsTouches(true);
        photo->setOnTouchAble(
            [this](Node* node, QZTouchEvent* event) { return onPhotosTouchAble(node, event); });
        photo->setOnTouchEnded([this](Node* node, QZTouchEvent* event) { onPhotosTouchEnded(node, event); });
        // Each photo lies one step above the one before, so the last in the vector is the topmost.
        _layout->addChild(photo, kZLoosePhoto + static_cast<int>(_loosePhotos.size()));
        // Saved here as well as after placing, so that a photo without a place in the layout still
        // has a scale, z order and position to return to.
        photo->saveCurrentProperties();
        _loosePhotos.push_back(photo);
    }

    const int count = static_cast<int>(_loosePhotos.size());
    for (int j = 1; j <= count; ++j) {
        // The name joins the number of photos with the photo's own number, counted from 1. Three
        // photos use the set for 3 with the endings _1, _2 and _3, so each count has its own
        // arrangement.
        const std::string place = QZUtils::stringAddInt("plan", count, 3) + "_" + std::to_string(j);
        Node* plan = _layout->getSubNode(place.c_str());
        QZSprite* photo = _loosePhotos[static_cast<size_t>(j - 1)];
        if (!plan) {
            engine::Log::print(kTag, "%s: no place \"%s\" for a photo", kLayoutFile, place.c_str());
            continue;
        }
        // Goes through the world point because the place may have another parent than the photo.
        photo->setPosition(_layout->convertToNodeSpace(PUtils::getPositionWorld(plan)));
        photo->setRotation(plan->getRotation());
        // Replaces the first save, so a photo that misses the frames returns to this place and
        // angle.
        photo->saveCurrentProperties();
    }
}

bool P013::onPhotosTouchAble(Node* node, QZTouchEvent* event) {
    auto* photo = dynamic_cast<QZSprite*>(node);
    if (!photo) return false;
    Common::playSound("Common:010");
    stopMoveFingerTips();
    photo->setLocalZOrder(kZCarriedPhoto);
    // Must come before the scale and rotation below, which run as timed actions and would be
    // stopped too. It also ends a hint's pulse, whose half-finished size restoreSavedScale then
    // puts right.
    photo->stopAllActions();
    photo->restoreSavedScale(kPickUpSeconds);
    // The photo's position jumps to the finger, converted into the parent's space. This point is
    // also what findFrameUnder tests on release.
    if (event && event->touch && photo->getParent())
        photo->setPosition(photo->getParent()->convertToNodeSpace(event->touch->getLocation()));
    photo->runAction(engine::RotateTo::create(kPickUpSeconds, 0));
    // Quick repeated touches post this at most once in kTouchAblePostMs; the ended notification
    // has no such limit.
    if (QZUtils::canClick("touchphoto", kTouchAblePostMs))
        engine::NotificationCenter::getInstance()->postNotification(DottedSprite::kTouchAbleNotification);
    return true;
}

void P013::onPhotosTouchEnded(Node* node, QZTouchEvent* /*event*/) {
    auto* photo = dynamic_cast<QZSprite*>(node);
    if (!photo) return;
    engine::NotificationCenter::getInstance()->postNotification(DottedSprite::kTouchEndedNotification);
    DottedSprite* frame = findFrameUnder(photo);
    // The store is asked first: a photo whose file vanished since the scene opened cannot be hung,
    // and showing it hung (the old one thrown away) would contradict the wall of the next visit.
    if (frame && GameManager::getInstance()->putSavePhotosIntoShowPhotos(
                     static_cast<int>(photo->getUserTag()), frame->getItemIndex())) {
        hangPhoto(photo, frame);
        return;
    }
    if (frame) {
        engine::Log::print(kTag, "photo slot %d: its file is gone, the photo goes back to the table",
                           static_cast<int>(photo->getUserTag()));
    }
    // Reached both when no frame lies under the photo and when the store refuses it.
    returnPhoto(photo);
}

// Tests the photo's position alone, not its outline, and the first match in frame order wins. A
// frame that already holds a photo matches as well, which is how a swap begins.
DottedSprite* P013::findFrameUnder(QZSprite* photo) const {
    const Vec2 world = PUtils::getPositionWorld(photo);
    for (DottedSprite* frame : _frames) {
        const engine::Size size = frame->getContentScaleSize();
        if (engine::Rect(0, 0, size.width, size.height).containsPoint(frame->convertToNodeSpace(world)))
            return frame;
    }
    return nullptr;
}

void P013::hangPhoto(QZSprite* photo, DottedSprite* frame) {
    photo->stopAllActions();
    // Once hung, the photo can no longer be dragged.
    photo->setMoveAble(false);
    Node* parent = photo->getParent();
    // Frame and photo may have different parents, so the target goes through world space.
    const Vec2 target =
        parent ? parent->convertToNodeSpace(PUtils::getPositionWorld(frame)) : frame->getPosition();
    // Move, turn and scale run together for 0.2 s; the sound follows when all three are done.
    photo->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(kSnapSeconds, target),
                              engine::RotateTo::create(kSnapSeconds, frame->getRotation()),
                              engine::ScaleTo::create(kSnapSeconds, DottedSprite::kPhotoScale)),
        engine::CallFunc::create([] { Common::playSound("P013:003"); })));
    photo->setLocalZOrder(frame->getLocalZOrder() + 1);

    // The frame gives up its former photo before the new one is registered by setHavingPhotos; the
    // other way round, the call would meet the new photo as the current one.
    frame->removeLastPhotos(photo);
    frame->setHavingPhoto(true);
    frame->resetIndexDotted(frame->getItemIndex());
    frame->setHavingPhotos(photo);

    // The snap has only just been started, so the sparkle appears where the photo was dropped and
    // not at the middle of the frame.
    playSparkle(kPlaceParticle, _layout->convertToNodeSpace(PUtils::getPositionWorld(photo)));
    // A hung photo leaves the list, so the hint no longer picks it. The others keep their order,
    // and the last stays the topmost.
    _loosePhotos.erase(std::remove(_loosePhotos.begin(), _loosePhotos.end(), photo), _loosePhotos.end());
}

// Undoes a drag from the saved properties. Scale is not handled here, as onPhotosTouchAble already
// restores it.
void P013::returnPhoto(QZSprite* photo) {
    Common::playSound("P013:005");
    // Not movable until the flight ends, so the photo cannot be dragged away while the return
    // actions still run.
    photo->setMoveAble(false);
    photo->restoreSavedPosition(kReturnSeconds);
    photo->restoreSavedRotation(kReturnSeconds);
    // The delay equals the flight time of 0.3 s. Until then the photo keeps its carried z and
    // passes above the others; after that its saved z returns and it can be dragged again.
    photo->runAction(
        engine::Sequence::create(engine::DelayTime::create(kReturnSeconds), engine::CallFunc::create([photo] {
                                     photo->restoreSavedZOrder();
                                     photo->setMoveAble(true);
                                 })));
}

void P013::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    schedule([](float) { Common::playSound("P013:006"); }, kIdleVoiceSeconds, kIdleVoiceKey);
    if (s_firstEntry) {
        s_firstEntry = false;
        scheduleOnce([](float) { Common::playSound("P013:001"); }, kWelcomeSeconds, kWelcomeKey);
    }
    // The first hint comes after kHintFirstSeconds, the next ones every kHintEverySeconds. The key
    // is what onExit uses to stop them.
    schedule([this](float elapsed) { showPhotosTips(elapsed); }, kHintEverySeconds,
             engine::Scheduler::REPEAT_FOREVER, kHintFirstSeconds, kHintKey);
}

// Pulses the topmost loose photo, then shows the finger moving from it to a frame. With no loose
// photos left there is nothing to hint at.
void P013::showPhotosTips(float /*elapsed*/) {
    if (_loosePhotos.empty()) return;
    QZSprite* photo = _loosePhotos.back();
    PUtils::playNodeScaleAni(photo, 1, 1.5f);
    // Not while it is carried or on its way back.
    if (photo->getPosition().distance(photo->getSavedPosition()) > kAtRestDistance || _frames.empty()) return;
    DottedSprite* target = nullptr;
    // Takes the first empty frame in order; target stays null when all are full.
    for (DottedSprite* frame : _frames) {
        if (!frame->getHavingPhoto()) {
            target = frame;
            break;
        }
    }
    if (target) {
        startMoveFingerTips(PUtils::getPositionWorld(photo), PUtils::getPositionWorld(target), kFingerTimes,
                            kFingerPause);
    } else {
        // With every frame full, one is drawn at random as the place for a swap.
        target = _frames[static_cast<size_t>(QZUtils::randomInt(static_cast<int>(_frames.size())))];
        startMoveFingerTips(PUtils::getPositionWorld(photo), PUtils::getPositionWorld(target),
                            kFingerTimesAllFull, kFingerPause);
    }
}

void P013::onExit() {
    unschedule(kHintKey);
    PBase::onExit();
}
