/*
 * Lets the player place a wand, drag it over a snowman and leave a particle effect there. A wand
 * arrives either by clickWand, which places it at once, or by onWandOut, onWandMoving and
 * changeWand, which follow a drag from its start to the flight home; once wired, the wand's own
 * touches go through the same drag code. The record ties these paths together: it holds the
 * current node, its index, the home point and the running effect. setSnowman has to be called
 * before an effect can appear, and setPBase before finger hints can.
 */
#include "game/widgets/Wand.h"

#include <new>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/MarkDeco.h"

using namespace engine;

namespace {

const char* const kTag = "Wand";
const char* const kSwishSound = "P003:029";
const char* const kEffectSound = "P003:010";
const char* const kWandParticle = "wand.plist";
const char* const kCalcKey = "wandCalc";
constexpr int kParticleZOrder = 100;
constexpr int kTrailGlobalZ = 100;
// Added in world coordinates, so the trail runs 80 to the left of the wand's position and 150
// above it.
const Vec2 kTrailOffset(-80, 150);

}  // namespace

Wand* Wand::create(QZLayerJson* layout) {
    auto* layer = new (std::nothrow) Wand();
    if (layer && layer->init(layout)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The record is still null when init failed, hence the test. The release gives back the reference
// that onWandMoving took.
Wand::~Wand() {
    // No delayed stop here: the scene may be going, and an action would keep the effect alive.
    if (auto* effect = static_cast<ParticleSystem*>(_record ? _record->getUserData() : nullptr)) {
        effect->stopSystem();
        effect->release();
    }
    delete _record;
}

bool Wand::init(QZLayerJson* layout) {
    if (!QZLayer::init()) return false;
    Node* placeholder = layout ? layout->getSubNode("wand") : nullptr;
    if (!placeholder) {
        Log::print(kTag, "the layout lacks the placeholder \"wand\"");
        return false;
    }
    _layout = layout;
    placeholder->setVisible(false);
    // The home point is stored in the layout's coordinates, so a wand has to be a child of the
    // layout before x and y can be used as its position.
    _record =
        new MarkDeco("wand", layout->convertToNodeSpace(PUtils::getPositionWorld(placeholder, nullptr)));
    // A wand of an earlier run of the scene must not come back in this run's photo.
    CreateSnowman::getInstance()->setWandEffect("");
    return true;
}

void Wand::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

Node* Wand::snowmanLayer() const {
    return _layout->getSubNode("snowmanLayer");
}

void Wand::canSee(bool show) {
    Node* wand = _record->node;
    if (!wand) return;
    // The tag stops just an opposite fade still under way; the float and other actions go on. Show
    // has to precede the fade in, and Hide has to follow the fade out, or the fade would not be
    // seen.
    wand->stopActionByTag(kTagVisibility);
    Action* fade = show ? static_cast<Action*>(Sequence::create(Show::create(), FadeIn::create(0.3f)))
                        : static_cast<Action*>(Sequence::create(FadeOut::create(0.3f), Hide::create()));
    fade->setTag(kTagVisibility);
    wand->runAction(fade);
}

// The node is disabled for the 0.9 s of pulse and wait, so `then` has to enable it again, as
// enableAndFloat does.
void Wand::playAniWithCall(Node* node, const std::function<void()>& then) {
    const float scale = node->getScale();
    node->stopAllActions();
    if (QZBase* base = QZBase::convertToQZBase(node)) base->setEnabled(false);
    node->runAction(Sequence::create(ScaleTo::create(0.15f, scale * 1.1f), ScaleTo::create(0.15f, scale),
                                     ScaleTo::create(0.15f, scale * 1.1f), ScaleTo::create(0.15f, scale),
                                     DelayTime::create(0.3f), CallFunc::create(then)));
}

void Wand::enableAndFloat(Node* wand) {
    if (QZBase* base = QZBase::convertToQZBase(wand)) {
        base->setEnabled(true);
        // Saved before the float begins, so the resting place does not include its motion.
        base->saveCurrentPosition();
    }
    PUtils::playSuspenEffect(wand);
}

// A node that is no QZBase gets no handlers and cannot be dragged or clicked. The handlers capture
// this layer, so it has to outlive the wand's touches.
void Wand::wire(Node* wand) {
    QZBase* base = QZBase::convertToQZBase(wand);
    if (!base) return;
    base->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onTouchWand(n, e); });
    base->setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return onMoveWand(n, e); });
    base->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onTouchEnd(n, e); });
    base->setOnClick([this](Node* n, QZTouchEvent* e) { onClick(n, e); });
    base->setMoveAble(true);
    base->setClickAble(true);
    base->noClickMoveEffect();
}

void Wand::hintFrom(Node* node) {
    if (!_scene || !node) return;
    const Vec2 from = PUtils::getPositionWorld(node, nullptr);
    _scene->delayStartMoveFingerTipsForever(from, from - Vec2(200, 0), 1, 6);
}

// ---------------------------------------------------------------- choosing a wand

void Wand::clickWand(Node* node, int index) {
    if (!node) return;
    Node* placed = _record->node;
    // Choosing the wand already in place just pulses that one; the node passed in is left
    // untouched for the caller.
    if (placed && _record->index == index) {
        playAniWithCall(placed, [this, placed] { enableAndFloat(placed); });
        hintFrom(placed);
        return;
    }
    if (placed) placed->removeFromParentAndCleanup(true);
    node->setRotation(kWandRotation);
    // Set before the pulse, which takes the current scale as its base: 0.7 grows to 0.77 and
    // returns.
    node->setScale(kWandScale);
    PUtils::addQZChildToAnotherParent(node, _layout, kWandZOrder);
    node->setPosition(Vec2(_record->x, _record->y));
    wire(node);
    playAniWithCall(node, [this, node] { enableAndFloat(node); });
    _record->node = node;
    _record->index = index;
    _record->placed = true;
    PUtils::playParticle(kWandParticle, node, Vec2(), kParticleZOrder, -1);
    hintFrom(node);
}

void Wand::startDrag() {
    // The clock starts with the drag, so the first meeting test comes 500 ms later at the
    // earliest. Arming allows one effect for this drag.
    _effectTestTime = QZUtils::millisecond();
    schedule([this](float dt) { calc(dt); }, 0, kCalcKey);
    _armed = true;
}

// The node keeps its parent while it is dragged; changeWand moves it into the layout at the end.
// The former wand fades out now, and the test against the same node keeps the new one from being
// removed.
void Wand::onWandOut(Node* node, int index) {
    if (!node) return;
    node->setRotation(kWandRotation);
    if (_record->node && _record->node != node) PUtils::fadeAndRemoveSelf(_record->node, 0);
    _record->node = node;
    _record->index = index;
    _record->placed = true;
    PUtils::playParticle(kWandParticle, node, Vec2(), kParticleZOrder, -1);
    startDrag();
}

bool Wand::wandMeetsSnowman(Node* wand, float widthCut) const {
    if (!wand || !_snowman) return false;
    // A box with x from 300 to 1100 and y from 100 to 1000 becomes 500 to 950 and 100 to 800 with
    // a cut of 350. The 200 taken off the left counts towards the cut, so 150 goes from the right;
    // a cut of 450 takes 250 there.
    Rect box = QZUtils::calculateAABBInWorld(_snowman);
    box.origin.x += 200;
    box.size.width -= widthCut;
    box.size.height -= 200;
    return box.intersectsRect(QZUtils::calculateAABBInWorld(wand));
}

void Wand::stopEffect() {
    auto* effect = static_cast<ParticleSystem*>(_record ? _record->getUserData() : nullptr);
    if (!effect) return;
    // Cleared first, so a second call finds nothing and the reference is released once.
    _record->setUserData(nullptr);
    effect->setAutoRemoveOnFinish(true);
    effect->runAction(
        Sequence::create(DelayTime::create(0.3f), CallFunc::create([effect] { effect->stopSystem(); })));
    // The effect's parent still holds it, so it lives on until its last particles are gone and it
    // removes itself.
    effect->release();
}

void Wand::onWandMoving(Node* node, int index) {
    if (!node) return;
    if (QZUtils::canClick("", kSwishGapMs)) Common::playSound(kSwishSound);
    const long long now = QZUtils::millisecond();
    if (_armed && now - _effectTestTime >= kEffectGapMs) {
        // Renewed on a miss as well, which keeps the tests 500 ms apart: in a drag begun at 10000
        // ms, a miss at 10500 means no new test before 11000.
        _effectTestTime = now;
        Node* layer = snowmanLayer();
        if (layer && wandMeetsSnowman(node, 350)) {
            // The old effect goes before the user data is overwritten, since that is the one place
            // its pointer is kept.
            stopEffect();
            const std::string file = QZUtils::stringAddInt("snowmanwand", index, 3) + ".plist";
            const Vec2 above = PUtils::getPositionWorld(_snowman, nullptr) + Vec2(0, 250);
            ParticleSystem* effect =
                PUtils::playParticle(file, layer, layer->convertToNodeSpace(above), kEffectZOrder, -1);
            if (effect) {
                effect->retain();  // released by stopEffect
                _record->setUserData(effect);
                CreateSnowman::getInstance()->setWandEffect(file);
            }
            // No further effect in this drag; startDrag arms the wand again.
            _armed = false;
            Common::playSound(kEffectSound);
        }
    }
    placeTrail(node, index);
}

void Wand::placeTrail(Node* wand, int index) {
    const Vec2 at = convertToNodeSpace(PUtils::getPositionWorld(wand, nullptr) + kTrailOffset);
    // The index matters just when the trail is created; later steps move the same one. removeTrail
    // has to come between two wands, or the second would keep the first one's trail.
    if (!_trail) {
        const std::string file = QZUtils::stringAddInt("swand", index, 3) + ".plist";
        _trail = PUtils::playParticle(file, this, at, kParticleZOrder, -1);
        if (_trail) _trail->setGlobalZOrder(kTrailGlobalZ);
        return;
    }
    _trail->setPosition(at);
}

void Wand::removeTrail() {
    if (!_trail) return;
    _trail->removeFromParentAndCleanup(true);
    _trail = nullptr;
}

void Wand::calc(float) {
    // Uses a narrower box than the effect test, so the wand has to come further in from the right
    // before the finger hint stops.
    if (_scene && wandMeetsSnowman(_record->node, 450)) _scene->stopMoveFingerTips();
}

void Wand::flyHome(Node* wand, const std::function<void()>& then) {
    wand->stopAllActions();
    wand->runAction(
        Sequence::create(MoveTo::create(0.3f, Vec2(_record->x, _record->y)), CallFunc::create(then)));
}

void Wand::changeWand(Node* node, int index) {
    if (!node) return;
    // Read before the change of parent, so the wand stays where it was dropped and flies home from
    // there.
    const Vec2 world = PUtils::getPositionWorld(node, nullptr);
    PUtils::addQZChildToAnotherParent(node, _layout, kWandZOrder);
    node->setPosition(_layout->convertToNodeSpace(world));
    _record->node = node;
    _record->index = index;
    _record->placed = true;
    flyHome(node, [this, node] {
        // The handlers are attached after landing, so the flight cannot be interrupted by a new
        // drag.
        wire(node);
        enableAndFloat(node);
        removeTrail();
        hintFrom(node);
        playSnowmanClick();
    });
}

void Wand::playSnowmanClick() {
    // A snowman node that is not a skeleton has no such animations and simply shows no reaction.
    auto* snowman = dynamic_cast<QZSkeletonAnimation*>(_snowman);
    if (!snowman) return;
    snowman->playAnimation("aniClick", false, 0);
    snowman->addAnimation("aniIdle", true, 0, 0);
}

// ---------------------------------------------------------------- the placed wand

bool Wand::onTouchWand(Node* node, QZTouchEvent*) {
    node->stopActionByTag(PUtils::kTagFloat);
    placeTrail(node, _record->index);
    hintFrom(node);
    startDrag();
    return true;
}

bool Wand::onMoveWand(Node* node, QZTouchEvent*) {
    onWandMoving(node, _record->index);
    return true;
}

void Wand::onTouchEnd(Node* node, QZTouchEvent*) {
    flyHome(node, [this, node] {
        // The trail lasts through the flight and goes when the wand is home.
        removeTrail();
        playSnowmanClick();
        enableAndFloat(node);
    });
}

void Wand::onClick(Node* node, QZTouchEvent*) {
    playAniWithCall(node, [this, node] { enableAndFloat(node); });
}

void Wand::resetWand() {
    // Undoes startDrag first, so calc no longer runs while the record is emptied.
    unschedule(kCalcKey);
    _record->index = -1;
    _record->placed = false;
    stopEffect();
    // The photo scene replays the remembered effect: with the wand taken away it must not.
    CreateSnowman::getInstance()->setWandEffect("");
    removeTrail();
    if (_record->node) _record->node->removeFromParentAndCleanup(true);
    // Removal may destroy the node, so the record must not keep its pointer; null also makes
    // canSee and the next clickWand see that no wand is placed.
    _record->node = nullptr;
}
