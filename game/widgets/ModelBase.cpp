/*
 * Builds a character's skeleton from its table row and plays one-shot reactions in place of its
 * idle loop. A timer tick or a tap goes through randomFindStandByAniIndex, which stores an index,
 * and then through playReaction, which starts the animation and its sound. Both steps ask isIdling
 * first, so the channel-1 name has to match what track 1 plays before a reaction can start. A
 * sound passes the switch for its kind of reaction and then the master switch.
 */
#include "game/widgets/ModelBase.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/base/Log.h"
#include "engine/input/NotificationCenter.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/SoundTable.h"
#include "game/tables/ModelTemplate.h"

using engine::Node;
using engine::Vec2;

namespace {
const char* const kTag = "ModelBase";
const char* const kShowCompleted = "showcompleted";
const char* const kStandbyKey = "playStandbyAnimation";
const char* const kListEnd = "end";
}  // namespace

ModelBase::ModelBase() = default;

ModelBase::~ModelBase() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // The skeleton is released after this destructor has run (by the node base); its callbacks
    // point at this model and must not outlive it should someone else still hold the skeleton.
    if (_skeleton) {
        _skeleton->setCompleteListener(nullptr);
        _skeleton->setEventListener(nullptr);
        _skeleton->setOnClick(nullptr);
    }
}

// _modelNo starts at -1 and forms the row key, so a subclass has to set it before this runs. After
// a failure _skeleton is null, which the destructor and isIdling allow for.
bool ModelBase::init() {
    if (!QZLayer::init()) return false;
    setContentSize(engine::Size(1363, 768));
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _middlePoint = Vec2(681, 384);

    const std::string rowKey = QZUtils::stringAddInt("model", _modelNo, 1);
    const ModelTemplate* row = ConfigDataTemplate<ModelTemplate>::Tem(rowKey);
    if (!row) {
        engine::Log::print(kTag, "no character-model row \"%s\"", rowKey.c_str());
        return false;
    }
    _isAnimal = row->isAnimal;
    QZSkeletonData* data = QZSkeletonDataCache::getInstance()->addSkeletonData(row->skeletonFile.c_str(),
                                                                               row->atlasFile.c_str());
    _skeleton = data ? QZSkeletonAnimation::createWithData(data) : nullptr;
    if (!_skeleton) {
        engine::Log::print(kTag, "%s: the skeleton %s cannot be loaded", rowKey.c_str(),
                           row->skeletonFile.c_str());
        return false;
    }
    _skeleton->setPosition(_middlePoint);
    _skeleton->setCompleteListener(
        [this](int track, int loopCount) { onCompletedListener(track, loopCount); });
    _skeleton->setToSetupPose();
    // A skin the skeleton lacks leaves the setup look.
    _skeleton->setSkin(row->skinName);
    setSkeletonClick([this](Node* node, QZTouchEvent* event) { onClickSkeleton(node, event); });
    addChild(_skeleton, kSkeletonZOrder);
    return true;
}

void ModelBase::onEnter() {
    QZLayer::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* object) { showCompletedNotification(object); }, kShowCompleted);
}

void ModelBase::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kShowCompleted);
    QZLayer::onExit();
}

// The base leaves track 1 alone when an animation ends; an override is the place to bring the idle
// loop back after a one-shot reaction, for instance with playIdleLoop.
void ModelBase::onCompletedListener(int, int) {}

void ModelBase::onClickSkeleton(Node*, QZTouchEvent*) {}

// ---------------------------------------------------------------- name lists

std::vector<std::string> ModelBase::readNameList(va_list names) {
    std::vector<std::string> out;
    // The end marker is tested before a name is stored, so a list holding just the marker comes
    // out empty. Without a marker va_arg would read past the arguments.
    for (const char* name = va_arg(names, const char*); name && std::strcmp(name, kListEnd) != 0;
         name = va_arg(names, const char*)) {
        out.emplace_back(name);
    }
    return out;
}

void ModelBase::setStandbyAnimation(const char* first, ...) {
    va_list names;
    va_start(names, first);
    // Replaces the list but keeps _standbyIndex; should that index lie past the end of a shorter
    // list, the range check in playReaction rejects it.
    _standbyAnimations = readNameList(names);
    va_end(names);
}

void ModelBase::setStandbySound(const char* first, ...) {
    va_list names;
    va_start(names, first);
    _standbySounds = readNameList(names);
    va_end(names);
}

void ModelBase::setClickModelSound(const char* first, ...) {
    va_list names;
    va_start(names, first);
    _clickSounds = readNameList(names);
    va_end(names);
}

std::string ModelBase::playRandomAnimal(const char* first, ...) {
    va_list names;
    va_start(names, first);
    std::vector<std::string> list = readNameList(names);
    va_end(names);
    return drawRandomAnimation(std::move(list));
}

std::string ModelBase::drawRandomAnimation(std::vector<std::string> names) {
    if (names.empty()) return std::string();
    // Fisher-Yates shuffle from the front: at i = 2 the name swaps with slot 0, 1 or 2, its own
    // slot included.
    for (size_t i = 1; i < names.size(); ++i) {
        const size_t j = static_cast<size_t>(lrand48() % static_cast<long>(i + 1));
        std::swap(names[i], names[j]);
    }
    const int count = static_cast<int>(names.size());
    std::string drawn = names[static_cast<size_t>(QZUtils::randomInt(count))];
    // A list whose names all equal the last reaction has nothing else to give.
    bool otherExists = false;
    for (const std::string& name : names) otherExists = otherExists || name != _lastRandomAnimation;
    // Redraws until the name differs from the last one. With "a", "b" and last "a" the result is
    // "b"; with "a", "a" and last "a" the redraw is skipped, as it could not end.
    if (count >= 2 && otherExists) {
        while (drawn == _lastRandomAnimation) drawn = names[static_cast<size_t>(QZUtils::randomInt(count))];
    }
    _lastRandomAnimation = drawn;
    return drawn;
}

// ---------------------------------------------------------------- standby reactions

void ModelBase::startPlayStandByAnimationSchedule(float interval) {
    // The tick calls a virtual method, so an override changes what the timer does. Stopping finds
    // the schedule by this key.
    schedule([this](float dt) { playStandbyAnimation(dt); }, interval, kStandbyKey);
}

void ModelBase::stopStandbyAnimationSchedule() {
    unschedule(kStandbyKey);
}

void ModelBase::playStandbyAnimation(float) {
    if (randomFindStandByAniIndex())
        playCurAggreagteAniAndStandbySound(_standbyIndex, false, 1, _timerPlaySound);
}

void ModelBase::startPlayClickStandbyAnimation() {
    if (randomFindStandByAniIndex())
        playCurAggreagteAniAndClickSound(_standbyIndex, false, 1, _clickPlaySound);
}

bool ModelBase::isIdling() const {
    // Compares names, so code that loops another animation on track 1 has to update the channel-1
    // name too, or no reaction will start.
    return _skeleton && _skeleton->getPlayingAnimationName(1) == _channel1Animation;
}

bool ModelBase::randomFindStandByAniIndex() {
    if (_standbyAnimations.empty() || !isIdling()) return false;
    const int count = static_cast<int>(_standbyAnimations.size());
    // With one animation the redraw below could not end once _standbyIndex is 0, so the index is
    // set directly.
    if (count == 1) {
        _standbyIndex = 0;
        return true;
    }
    // The initial -1 excludes nothing. Later, with 3 animations and index 1 drawn last, the result
    // is 0 or 2.
    int index = QZUtils::randomInt(count);
    while (index == _standbyIndex) index = QZUtils::randomInt(count);
    _standbyIndex = index;
    return true;
}

void ModelBase::playCurAggreagteAniAndStandbySound(int index, bool, int, bool playSound) {
    playReaction(index, _standbySounds, playSound);
}

void ModelBase::playCurAggreagteAniAndClickSound(int index, bool, int, bool playSound) {
    playReaction(index, _clickSounds, playSound);
}

void ModelBase::playReaction(int index, const std::vector<std::string>& sounds, bool playSound) {
    // Tested again because the public play methods can be called with an index of the caller's
    // own, without the draw and its test.
    if (!isIdling()) return;
    if (index < 0 || index >= static_cast<int>(_standbyAnimations.size())) return;
    const size_t at = static_cast<size_t>(index);
    playAnimation(_standbyAnimations[at].c_str(), false, 1);
    if (!playSound) return;
    // With 3 animations, 3 sounds pair by index and 1 sound serves all of them; 2 sounds match
    // neither branch and the reaction is silent.
    if (sounds.size() >= 2 && sounds.size() == _standbyAnimations.size()) {
        playSoundWithPlayAni(sounds[at].c_str());
    } else if (sounds.size() == 1) {
        playSoundWithPlayAni(sounds[0].c_str());
    }
}

void ModelBase::setSkeletonClick(const QZBase::TouchCallback& callback) {
    _skeleton->setOnClick(callback);
    _skeleton->setTouchSwallowsTouches(false);
    _skeleton->noClickMoveEffect();
}

void ModelBase::playIdleLoop() {
    if (_playIdle) _skeleton->playAnimation(kIdleAnimation, true, 1);
}

void ModelBase::playAnimation(const char* name, bool loop, int track) {
    if (_skeleton) _skeleton->playAnimation(name, loop, track);
}

void ModelBase::playSoundWithPlayAni(const char* key) {
    if (_playSound && key) Common::playSound(key);
}

// ---------------------------------------------------------------- drag and notifications

void ModelBase::initMoveEvent() {
    setMoveAble(true);
    noClickMoveEffect();
    setOnTouchAble(
        [this](Node* node, QZTouchEvent* event) { return onModelTouchAbleWithPhoto(node, event); });
    setOnTouchEnded([this](Node* node, QZTouchEvent* event) { onModelTouchEndedWithPhoto(node, event); });
}

bool ModelBase::onModelTouchAbleWithPhoto(Node*, QZTouchEvent*) {
    // Raised on touch so that the model lies over its siblings while dragged. Release does not
    // restore the old order; a scene that needs it can do so in the touch-end callback.
    setLocalZOrder(kDraggedZOrder);
    return true;
}

void ModelBase::onModelTouchEndedWithPhoto(Node* node, QZTouchEvent* event) {
    doEventModelTouchEndCallBack(node, event);
}

void ModelBase::doEventModelTouchEndCallBack(Node* node, QZTouchEvent* event) {
    if (_touchEndCallback) _touchEndCallback(node, event);
}

void ModelBase::showCompletedNotification(engine::Ref*) {
    // Clears just the master switch; the standby schedule keeps running, so reactions go on
    // without sound.
    _playSound = false;
}
