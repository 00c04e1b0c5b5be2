/*
 * Runs one frame of the photo wall from two pieces of state: a flag saying that the frame counts
 * as filled, and a retained pointer to the hung sprite. The flag decides whether the pins show, a
 * tap opens the viewer and the frame blinks; the pointer serves the exchange of photos. The two
 * are set separately, so code that hangs a photo has to keep them in step. On a change, the old
 * photo is thrown out before the new one is stored.
 */
#include "game/widgets/DottedSprite.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/Texture2D.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShowPhotoDialog.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kTag = "DottedSprite";
const char* const kTapParticle = "particles/tapphotos.plist";
// The thrown-away photo: its flight, its distance to the side and the scale it shrinks to.
const float kThrowSeconds = 1.2f;
const float kThrowDistance = 1500;
const float kThrowScale = 0.3f;
const float kBlinkHalfSeconds = 0.5f;

}  // namespace

DottedSprite* DottedSprite::create(const char* file, int index) {
    return engine::createWith<DottedSprite>([&](DottedSprite* s) { return s->initWithFile(file, index); });
}

bool DottedSprite::initWithFile(const char* file, int index) {
    if (!QZSprite::initWithFile(file, true)) return false;
    _itemIndex = index;
    // Only tells that a file name is stored for this frame; whether the picture loads is found out
    // in autoAddPhotosInto, which clears the flag on failure.
    _havingPhoto = !GameManager::getInstance()->getShowPhotosFileFromIndex(index).empty();
    setClickAble(true);
    // The frame is hidden except while blinking, so without this a tap on a hung photo would not
    // open the viewer.
    setInvisibleTouchAble(true);
    setTouchSwallowsTouches(true);
    setOnClick([this](Node* node, QZTouchEvent* event) { onClickDottedSprite(node, event); });
    return true;
}

void DottedSprite::onEnter() {
    QZSprite::onEnter();
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(
        this, [this](engine::Ref* object) { onPhotosTouchAbleSelector(object); }, kTouchAbleNotification);
    centre->addObserver(
        this, [this](engine::Ref* object) { onPhotosTouchEndedSelector(object); }, kTouchEndedNotification);
}

void DottedSprite::onExit() {
    // The observers capture this frame, so they must not outlive its time in the scene; onEnter
    // registers them again.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    QZSprite::onExit();
}

void DottedSprite::autoAddPhotosInto(int index) {
    if (_havingPhoto) {
        const std::string name = GameManager::getInstance()->getShowPhotosFileFromIndex(index);
        const std::string file = GameManager::getInstance()->getAtlasSavePath() + name;
        // With an empty name the path would be just the save directory, so no load is tried.
        QZSprite* photo = name.empty() ? nullptr : QZSprite::create(file.c_str(), true);
        Node* parent = getParent();
        if (photo && parent) {
            QZBase::copyProperties(this, photo, true);
            if (engine::Texture2D* texture = photo->getTexture()) texture->setAntiAliasTexParameters();
            // Set after the copy, so that a scale copied from the frame cannot replace it.
            photo->setScale(kPhotoScale);
            parent->addChild(photo, getLocalZOrder() + 1);
            setHavingPhotos(photo);
        } else {
            // A hung photo whose file is gone: the frame takes a new one instead of showing pins
            // around nothing.
            engine::Log::print(kTag,
                               "frame %d: the hung photo \"%s\" cannot be shown, the frame counts as empty",
                               index, name.c_str());
            _havingPhoto = false;
        }
    }
    if (!_havingPhoto) setVisible(false);
    resetIndexDotted(index);
}

void DottedSprite::resetIndexDotted(int index) {
    setVisible(false);
    for (const char* side : {"_a", "_b"}) {
        if (Node* pin = findPin(index, side)) pin->setVisible(_havingPhoto);
    }
}

Node* DottedSprite::findPin(int index, const char* side) const {
    const std::string name = QZUtils::stringAddInt("pin", index, 3) + side;
    // Climbs from the parent to the root and goes on past a layout that lacks the pin, so nested
    // layouts work. For index 2 and side "_a" the name sought is "pin002_a".
    for (Node* up = getParent(); up; up = up->getParent()) {
        if (auto* layout = dynamic_cast<QZLayerJson*>(up)) {
            if (Node* pin = layout->getSubNode(name.c_str())) return pin;
        }
    }
    engine::Log::print(kTag, "frame %d: no pin \"%s\" in its layout", index, name.c_str());
    return nullptr;
}

// Call this before setHavingPhotos: that method only swaps the pointer, and the old sprite would
// stay on the wall. The flag stays true here although the pointer becomes null, until the caller
// stores the new photo.
void DottedSprite::removeLastPhotos(QZSprite* photo) {
    if (!_havingPhoto || !_photo || _photo.get() == photo) return;
    Common::playSound("P013:007");
    QZSprite* old = _photo.get();
    // Frames 1 ... 3 hang on the left half of the wall: their old photos leave to the left.
    const float dx = _itemIndex <= 3 ? -kThrowDistance : kThrowDistance;
    // Earlier actions and touches must not disturb the flight or pick the photo up again.
    old->stopAllActions();
    old->setMoveAble(false);
    old->setClickAble(false);
    old->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::MoveBy::create(kThrowSeconds, Vec2(dx, 0)),
                                                       engine::RotateBy::create(kThrowSeconds, 360),
                                                       engine::ScaleTo::create(kThrowSeconds, kThrowScale)),
                                 engine::Hide::create(), engine::RemoveSelf::create(true)));
    // Gives up only the frame's own reference; the sprite's parent keeps it alive until RemoveSelf
    // ends the sequence.
    _photo.reset();
}

// Leaves the flag and the pins as they are; setHavingPhoto and resetIndexDotted change those.
void DottedSprite::setHavingPhotos(QZSprite* photo) {
    _photo.reset(photo);
}

void DottedSprite::onClickDottedSprite(Node* /*node*/, QZTouchEvent* /*event*/) {
    if (!_havingPhoto) return;
    Common::playSound("Common:popup");
    Common::playSound("P013:004");
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (ShowPhotoDialog* viewer = ShowPhotoDialog::create(kViewerFile, _itemIndex); viewer && running) {
        running->addChild(viewer, kZViewer);
        viewer->show(kYQModalDialogAnimationZoom);
    }
    QZUtils::playParticle(kTapParticle, getParent(), kZParticle, true, false, getPosition(), 1, 0);
}

void DottedSprite::onPhotosTouchAbleSelector(engine::Ref* /*object*/) {
    if (_havingPhoto) return;
    // A repeated pick-up message would otherwise stack a second blink on the first, and the two
    // would switch the visibility out of step.
    stopActionByTag(kActionTagBlink);
    engine::Action* blink = engine::RepeatForever::create(
        engine::Sequence::create(engine::Show::create(), engine::DelayTime::create(kBlinkHalfSeconds),
                                 engine::Hide::create(), engine::DelayTime::create(kBlinkHalfSeconds)));
    blink->setTag(kActionTagBlink);
    runAction(blink);
}

void DottedSprite::onPhotosTouchEndedSelector(engine::Ref* /*object*/) {
    stopActionByTag(kActionTagBlink);
    // The blink can be stopped in its shown half, so the frame is hidden explicitly.
    setVisible(false);
}
