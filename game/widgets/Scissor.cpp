/*
 * Wires the cut skeleton's touch callbacks to the leaf snipping and strings its movements together
 * from timed actions. A drag step asks the garland for a hit leaf, plays the cut animation and
 * drops that leaf's picture; letting go slides the skeleton home, or sinks it once no leaves
 * remain. Touch is switched off during the rise, the slide home and the sinking. The saved
 * position and saved scale are the shared state: the slide home aims at the one and the pulse
 * starts from the other, so each must be saved after it changes.
 */
#include "game/widgets/Scissor.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/GarlandLayer.h"
#include "game/widgets/MarkLeaf.h"

using namespace engine;

namespace {

const char* const kTag = "QZUtils";
constexpr int kLeafZ = 100;
constexpr float kRise = 400;
constexpr float kFloat = 15;

// The falling picture of leaf number n; null for numbers without one.
const char* leafPicture(int n) {
    // Numbers 2 and 9, for instance, have no picture and give null. 0 must have one, because
    // runActionTip falls back to it for names without a number.
    switch (n) {
        case 1:
        case 6:
            return "game/03_minigame/p006/leaf03.png";
        case 4:
        case 7:
            return "game/03_minigame/p006/leaf02.png";
        case 0:
        case 3:
        case 5:
        case 8:
            return "game/03_minigame/p006/leaf01.png";
        default:
            return nullptr;
    }
}

}  // namespace

Scissor* Scissor::create(QZLayerJson* layout, GarlandLayer* garland) {
    return createAndInit<Scissor>(layout, garland);
}

bool Scissor::init(QZLayerJson* layout, GarlandLayer* garland) {
    if (!QZLayer::init() || !layout) return false;
    _layout = layout;
    _garland = garland;
    initCut();
    if (!_cut) {
        Log::print(kTag, "%s: %s", "Scissor::init", "the layout has no cut skeleton");
        return false;
    }
    return true;
}

// Leaves _cut null when the layout lacks the skeleton, which makes init fail; methods that use
// _cut without a check rely on that.
void Scissor::initCut() {
    _cut = _layout->getSubSkeleton("cut");
    if (!_cut) return;
    _cut->setMoveAble(true);
    _cut->setRelativeMove(true);
    _cut->noClickMoveEffect();
    _cut->setOnTouchAble([this](Node* node, QZTouchEvent* event) { return onTouchAble(node, event); });
    _cut->setOnWillMoveTo([this](Node* node, QZTouchEvent* event) { return OnWillMoveTo(node, event); });
    _cut->setOnTouchEnded([this](Node* node, QZTouchEvent* event) { onTouchEnded(node, event); });
    // Waits for the end of the snip on track 0, so the garland's next animation starts only after
    // the last cut has played out.
    _cut->setCompleteListener([this](int track, int) {
        if (track == 0 && _cut->getAnimationName(0) == "aniCut" && _garland && _garland->getLeaves().empty())
            _garland->playGarlandBefore();
    });
    _cut->setScale(0.8f);
    // Must follow setScale: playAniWithCall pulses around the saved scale, here 0.8.
    _cut->saveCurrentScale();
}

void Scissor::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

// Null while the scissors have no parent or one that is not a PBase; callers then go without the
// finger hint.
PBase* Scissor::scene() const {
    return dynamic_cast<PBase*>(getParent());
}

bool Scissor::isCutFinished() const {
    return _cut->isSkeletonAniCompleted(0);
}

bool Scissor::onTouchAble(Node*, QZTouchEvent*) {
    Common::playSound("P006:020");
    return true;
}

// Returns true whether or not a leaf was hit, so a snip never interrupts the drag.
bool Scissor::OnWillMoveTo(Node*, QZTouchEvent*) {
    MarkLeaf* leaf = _garland ? _garland->isCutCollidedWithGarland(_cut) : nullptr;
    if (!leaf) return true;
    Common::playSound("P006:010");
    if (PBase* base = scene()) base->stopMoveFingerTips();
    _cut->setTimeScale(0.8f);
    _cut->playAnimation("aniCut", false, 0);
    QZSkeletonAnimation* garland = _garland->getGarland();
    // The shake starts 0.3 s after the cut animation does; the looping idle is queued behind it so
    // the garland goes on moving once the shake ends.
    _garland->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([garland] {
                                             garland->playAnimation("aniShake", false, 0);
                                             garland->addAnimation("aniIdle", true, 0, 0);
                                         })));
    runActionTip(leaf);
    return true;
}

// Up 15 and down 15, one second each, so a full round ends where it began. It never finishes by
// itself; stopAllActions ends it.
void Scissor::floatForever() {
    _cut->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(1, Vec2(0, kFloat)), MoveBy::create(1, Vec2(0, -kFloat)))));
}

void Scissor::startFingerHint() {
    PBase* base = scene();
    if (!base) return;
    const Vec2 from = PUtils::getPositionWorld(_cut);
    base->delayStartMoveFingerTipsForever(from, from - Vec2(200, 0), 1, 6);
}

// Stopping the actions first ends the floating, which would otherwise shift the skeleton during
// the slide home. MoveTo targets the saved position, so neither the drag nor a half-done float
// leaves an offset. With no leaves left, setStaticCutVisible stops this slide again before it can
// enable touch.
void Scissor::onTouchEnded(Node*, QZTouchEvent*) {
    _cut->stopAllActions();
    _cut->setEnabled(false);
    QZSkeletonAnimation* cut = _cut;
    _cut->runAction(
        Sequence::create(MoveTo::create(0.3f, _cut->getSavedPosition()), CallFunc::create([this, cut] {
                             cut->setEnabled(true);
                             floatForever();
                         })));
    if (_garland && _garland->getLeaves().empty())
        setStaticCutVisible(false, 1.2f);
    else
        startFingerHint();
}

void Scissor::setStaticCutVisible(bool visible, float delay) {
    QZSkeletonAnimation* cut = _cut;
    if (visible) {
        cut->setEnabled(false);
        // The position is saved only after the 400 rise, making the raised place the one
        // onTouchEnded returns to. Touch comes on after the pulse: 0.5 s of rise plus 1.1 s of
        // pulse, so 1.6 s after the delay.
        cut->runAction(Sequence::create(DelayTime::create(delay),
                                        EaseBackOut::create(MoveBy::create(0.5f, Vec2(0, kRise))),
                                        CallFunc::create([this, cut] {
                                            cut->saveCurrentPosition();
                                            playAniWithCall(cut, [this, cut] {
                                                cut->setEnabled(true);
                                                startFingerHint();
                                            });
                                        })));
        return;
    }
    // Also cancels a slide home just started by onTouchEnded, whose last step would enable touch
    // and start the floating again.
    cut->stopAllActions();
    cut->setEnabled(false);
    // After a 0.5 s wait and a 1 s descent the garland's swipe gesture is shown, so the two don't
    // overlap.
    cut->runAction(Sequence::create(DelayTime::create(0.5f),
                                    EaseBackOut::create(MoveBy::create(1, Vec2(0, -kRise))),
                                    CallFunc::create([this, cut] {
                                        cut->saveCurrentPosition();
                                        if (_garland) _garland->setGuestureVisible(true);
                                    })));
}

void Scissor::playAniWithCall(Node* node, const std::function<void()>& call) {
    // Scaling from the saved values keeps repeated pulses from adding up: a saved 0.8 goes to 0.88
    // and back each time. Nodes that are not a QZBase use their present scale.
    QZBase* base = QZBase::convertToQZBase(node);
    const float sx = base ? base->getSavedScaleX() : node->getScaleX();
    const float sy = base ? base->getSavedScaleY() : node->getScaleY();
    node->runAction(
        Sequence::create(ScaleTo::create(0.15f, 1.1f * sx, 1.1f * sy), ScaleTo::create(0.15f, sx, sy),
                         ScaleTo::create(0.15f, 1.1f * sx, 1.1f * sy), ScaleTo::create(0.15f, sx, sy),
                         DelayTime::create(0.5f), CallFunc::create([this, call] {
                             floatForever();
                             if (call) call();
                         })));
}

void Scissor::runActionTip(MarkLeaf* leaf) {
    if (!leaf) return;
    // "leaf7" gives 7 and so leaf02.png; a name without the "leaf" prefix gives 0 and so
    // leaf01.png.
    const int n = leaf->name.compare(0, 4, "leaf") == 0 ? std::atoi(leaf->name.c_str() + 4) : 0;
    const char* file = leafPicture(n);
    QZSprite* falling = file && leaf->node ? QZSprite::create(file, true) : nullptr;
    if (falling) {
        // The picture becomes a child of the layout, so the leaf's world position has to be
        // converted to the layout's space.
        falling->setPosition(_layout->convertToNodeSpace(PUtils::getPositionWorld(leaf->node)));
        // The engine draws in two dimensions: the picture's height above the garland (60) and its
        // turn about the vertical axis are not shown.
        float rotation = file == std::string("game/03_minigame/p006/leaf01.png") ? (n == 8 ? -180 : 180) : 0;
        // Only leaf01.png gets a half turn, -180 for leaf 8 and 180 for the others, on top of the
        // leaf's own angle.
        falling->setRotation(rotation + leaf->angle);
        _layout->addChild(falling, kLeafZ);
        // A whole number from -200 to 200, so leaves drift to either side.
        const float drift = static_cast<float>(QZUtils::randomInt(401) - 200);
        // Falls by its own height, ending at y 0 of the layout after 2 s: from y 500 it moves by
        // -500. Then it fades and removes itself.
        falling->runAction(Sequence::create(MoveBy::create(2, Vec2(drift, -falling->getPositionY())),
                                            FadeOut::create(0.3f), RemoveSelf::create(true)));
        // Runs beside the fall and has no end of its own; the removal above ends it.
        falling->runAction(
            RepeatForever::create(Sequence::create(EaseInOut::create(RotateBy::create(1, -80), 1.5f),
                                                   EaseInOut::create(RotateBy::create(1, 80), 1.5f))));
    }
    // Outside the picture branch, so a leaf without a picture still vanishes from the garland.
    if (_garland && _garland->getGarland()) _garland->getGarland()->slotFadeOut(leaf->name.c_str(), 0.01f);
}
