/*
 * Runs the two tools of one scene, both nodes borrowed from the layout: a shovel with a
 * dig-and-pour cycle and a box that slides in and out. Touch callbacks set _held, _dug and _loaded
 * and start an animation; onShovelComplete reads _held and the snowman's count when that animation
 * ends and decides what follows. init has to succeed first, since the other methods use _layout
 * and _snowman unchecked. The arrival slide must end before a drag, because it saves the resting
 * place to which moveShovelHome returns.
 */
#include "game/widgets/Tools.h"

#include <new>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/shell/Common.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/Snowman.h"

using namespace engine;

namespace {

const char* const kTag = "Tools";
const char* const kDigSound = "P003:012";
const char* const kBoxSound = "P003:009";
const char* const kDig = "aniSnow01";
const char* const kPour = "aniSnow02";
// Distance both tools travel along x, leftwards to arrive and rightwards to leave, so the layout
// has to place them 500 to the right of their working spot.
constexpr float kSlide = 500;
constexpr float kBack = 0.3f;

}  // namespace

// Kept apart from the drift node's own scale, so a dig or a spill that comes while a ScaleTo is
// still running counts from the intended scale and not from a half-way one.
float Tools::s_driftScale = 1.0f;

Tools* Tools::create(QZLayerJson* layout, Snowman* snowman) {
    auto* layer = new (std::nothrow) Tools();
    if (layer && layer->init(layout, snowman)) {
        layer->autorelease();
        return layer;
    }
    // Deleting null does nothing, so a failed allocation and a failed init share this exit.
    delete layer;
    return nullptr;
}

Tools::~Tools() = default;

bool Tools::init(QZLayerJson* layout, Snowman* snowman) {
    if (!QZLayer::init()) return false;
    // Both nodes are required here, so the lines below and initShovel can use them without a test.
    if (!layout || !snowman || !layout->getSubSkeleton("shovel") || !layout->getSubSprite("box")) {
        Log::print(kTag, "no snowman, or the layout lacks \"shovel\" or \"box\"");
        return false;
    }
    // The value is static and outlives the layer, so a new run has to start again from full size.
    s_driftScale = 1.0f;
    _snowman = snowman;
    _layout = layout;
    _box = layout->getSubSprite("box");
    _box->saveCurrentScale();
    if (QZSprite* shadow = layout->getSubSprite("box_s")) shadow->followNode(_box, Vec2(0, 0), true, true);
    // Hidden until onShovelReady shows it; like the shadow, the hint may be missing from the
    // layout.
    if (Node* hint = tip()) hint->setVisible(false);
    initShovel();
    return true;
}

void Tools::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

// The touch callbacks capture this, so the layer has to live as long as the shovel can be touched.
// The completion listener is set later, by the first dig.
void Tools::initShovel() {
    _shovel = _layout->getSubSkeleton("shovel");
    _shovel->setToSetupPose();
    _shovel->setOnTouchAble([this](Node* node, QZTouchEvent* event) { return onTouchAble(node, event); });
    _shovel->setOnWillMoveTo([this](Node* node, QZTouchEvent* event) { return OnWillMoveTo(node, event); });
    _shovel->setOnTouchEnded([this](Node* node, QZTouchEvent* event) { onTouchEnded(node, event); });
    _shovel->noClickMoveEffect();
    _shovel->setMoveAble(true);
    _shovel->setRelativeMove(true);
}

Node* Tools::tip() const {
    return _layout->getSubNode("tip");
}

// Asked of the snowman at each call instead of being kept; the result may be null, and the callers
// test for that.
PBase* Tools::scene() const {
    return _snowman->getPBase();
}

bool Tools::isShovelFinished() const {
    return _shovel && _shovel->isSkeletonAniCompleted(0);
}

// ---------------------------------------------------------------- slides

void Tools::setShovelVisible(bool show, float delay) {
    // An arriving shovel stays disabled through the delay, the slide and the pulse, until
    // onShovelReady enables it. MoveBy is relative, so a second arrival without a departure
    // between would carry it another 500 to the left.
    if (!_shovel) return;
    QZSkeletonAnimation* shovel = _shovel;
    if (show) {
        shovel->setEnabled(false);
        shovel->runAction(Sequence::create(
            DelayTime::create(delay), EaseBackOut::create(MoveBy::create(0.5f, Vec2(-kSlide, 0))),
            CallFunc::create([this, shovel] {
                // The end of the slide becomes the home position; saving it before the pulse and
                // the float keeps their motion out of it.
                shovel->saveCurrentPosition();
                playAniWithCall(shovel, CallFunc::create([this] { onShovelReady(); }));
            })));
        return;
    }
    // Ends the float and a pending flight together with its callback, so neither disturbs the
    // slide or enables the shovel again.
    shovel->stopAllActions();
    shovel->setEnabled(false);
    shovel->runAction(Sequence::create(DelayTime::create(0.5f),
                                       EaseBackOut::create(MoveBy::create(1, Vec2(kSlide, 0))),
                                       CallFunc::create([this, shovel] {
                                           shovel->saveCurrentPosition();
                                           // Cleared one step before the node is removed, so
                                           // getShovel() and the null tests here already treat the
                                           // shovel as gone.
                                           _shovel = nullptr;
                                           _snowman->setGuestureVisible(true);
                                       }),
                                       Snowman::removeFromLayout(_layout, shovel)));
}

void Tools::setBoxVisible(bool show, float delay) {
    if (!_box) return;
    QZSprite* box = _box;
    if (show) {
        box->setEnabled(false);
        box->runAction(Sequence::create(
            DelayTime::create(delay), EaseBackOut::create(MoveBy::create(0.5f, Vec2(-kSlide, 0))),
            CallFunc::create([this, box] {
                // The box can be touched from here on, once it stands still at its saved position.
                box->setEnabled(true);
                box->saveCurrentPosition();
                PUtils::playBubbleEffectWithCurrentScale(box);
                if (PBase* base = scene()) {
                    const Vec2 from = PUtils::getPositionWorld(_snowman->getStaticSnowman(), nullptr);
                    base->delayStartMoveFingerTipsForever(from, from + Vec2(500, 0), 1, 6);
                }
                Common::playSound(kBoxSound);
            })));
        return;
    }
    box->stopAllActions();
    box->setEnabled(false);
    box->runAction(Sequence::create(DelayTime::create(0.3f),
                                    EaseBackOut::create(MoveBy::create(1, Vec2(kSlide, 0))),
                                    CallFunc::create([this, box] {
                                        box->saveCurrentPosition();
                                        _box = nullptr;
                                        if (QZSprite* shadow = _layout->getSubSprite("box_s")) {
                                            // The shadow follows the box, so it is detached and
                                            // removed first; the step that removes the box comes
                                            // after this callback.
                                            shadow->followNode(nullptr);
                                            _layout->removeSubNode("box_s", true);
                                        }
                                    }),
                                    Snowman::removeFromLayout(_layout, box)));
}

void Tools::playAniWithCall(Node* node, FiniteTimeAction* then) {
    if (!node) return;
    QZBase* base = QZBase::convertToQZBase(node);
    // A saved scale wins over the current one, so a pulse cut off at its peak does not become the
    // new base. With 0.8 saved, the node goes 0.88, 0.8, 0.88, 0.8, and the float starts after 0.9
    // s in total.
    const float scale = base && base->getSavedScale() > 0 ? base->getSavedScale() : node->getScale();
    node->stopAllActions();
    std::vector<FiniteTimeAction*> steps{ScaleTo::create(0.15f, scale * 1.1f),
                                         ScaleTo::create(0.15f, scale),
                                         ScaleTo::create(0.15f, scale * 1.1f),
                                         ScaleTo::create(0.15f, scale),
                                         DelayTime::create(0.3f),
                                         CallFunc::create([node] { PUtils::playSuspenEffect(node); })};
    // Comes last, so the float is already started when it runs; null is accepted and leaves the
    // pulse and the float alone.
    if (then) steps.push_back(then);
    node->runAction(Sequence::create(steps));
}

void Tools::onShovelReady() {
    if (!_shovel) return;
    _shovel->setEnabled(true);
    if (PBase* base = scene()) {
        const Vec2 from = PUtils::getPositionWorld(_shovel, nullptr);
        base->delayStartMoveFingerTipsForever(from, from + Vec2(0, -130), 1, 6);
    }
    if (Node* hint = tip()) {
        hint->setVisible(true);
        hint->stopAllActions();
        PUtils::playNodeCircleTipForever(hint, 5, 0.3f, false);
    }
}

void Tools::floatShovel() {
    PUtils::playSuspenEffect(_shovel);
}

// ---------------------------------------------------------------- the shovel's drag

bool Tools::onTouchAble(Node* node, QZTouchEvent*) {
    // _held stays true unless the release turns into a pour, and _dug tells whether this very drag
    // took snow. The float is stopped so that it does not pull against the finger.
    _held = true;
    _dug = false;
    node->stopActionByTag(PUtils::kTagFloat);
    return true;
}

bool Tools::OnWillMoveTo(Node*, QZTouchEvent*) {
    QZSprite* drift = _snowman->getDrift();
    // _loaded limits the shovel to one load: dragging on across the drift changes nothing until a
    // pour or a spill has cleared it.
    if (!drift || _loaded || !PUtils::isOneCollideWithOne(_shovel, drift, 0, 0, 0, 0)) return true;
    _dug = true;
    _loaded = 1;
    Common::playSound(kDigSound);
    // The first load takes the scale from 1 to 0.95 and a second one, if the first was poured, to
    // 0.90.
    s_driftScale -= kDriftStep;
    drift->runAction(ScaleTo::create(0.3f, s_driftScale));
    _shovel->setTimeScale(1.0f);
    _shovel->playAnimation(kDig, false, 0);
    // The same listener handles the pour animation, which is told apart by its name.
    _shovel->setCompleteListener([this](int track, int loops) { onShovelComplete(track, loops); });
    return true;
}

void Tools::onTouchEnded(Node*, QZTouchEvent*) {
    Node* pourPoint = _layout->getSubNode("pourPoint");
    Node* blade = _layout->getSubNode("shovelLayer");
    Node* pile = _layout->getSubNode("snowman005");
    // The blade has to meet the pile, not just some part of the shovel. Without a load, or with
    // one of the three nodes missing, the release goes on to the flight home.
    if (_loaded && pourPoint && blade && pile && PUtils::isOneCollideWithOne(blade, pile, 0, 0, 0, 0)) {
        // Marks the load as delivered, so onShovelComplete does not give its snow back to the
        // drift.
        _held = false;
        _shovel->setEnabled(false);
        // MoveTo works in the parent's coordinates, hence the conversion. The target is taken
        // before the callback raises pourPoint, so this pour uses the old height: with pourPoint
        // at y 200, five pours use 200, 280, 360, 440 and 520.
        const Vec2 target =
            _shovel->getParent()->convertToNodeSpace(PUtils::getPositionWorld(pourPoint, nullptr));
        _shovel->stopAllActions();
        _shovel->runAction(
            Sequence::create(MoveTo::create(kBack, target), CallFunc::create([this, pourPoint] {
                                 _shovel->setTimeScale(kPourTimeScale);
                                 _shovel->playAnimation(kPour, false, 0);
                                 _snowman->makeSnowman(this);
                                 pourPoint->setPositionY(pourPoint->getPositionY() + kPourRise);
                             })));
        if (Node* hint = tip()) {
            hint->setVisible(false);
            hint->stopAllActions();
        }
        return;
    }
    if (!_held) return;
    _shovel->setEnabled(false);
    moveShovelHome([this] {
        // Without a dig no animation is played, so onShovelComplete would not come to enable the
        // shovel; it is done here.
        if (!_dug) {
            _shovel->setEnabled(true);
            floatShovel();
            return;
        }
        ParticleSystem* puff = PUtils::playParticle(
            "dig.plist", _layout, _layout->convertToNodeSpace(PUtils::getPositionWorld(_shovel, nullptr)), 10,
            -1);
        if (puff) puff->setGlobalZOrder(100);
        // Spilling uses the pour animation too; _held is still true, which is how onShovelComplete
        // knows it from a real pour.
        _shovel->setTimeScale(kPourTimeScale);
        _shovel->playAnimation(kPour, false, 0);
    });
}

// Stopping the running actions first drops an earlier flight along with its callback. Callers
// disable the shovel beforehand, and `then` decides when it may be touched again.
void Tools::moveShovelHome(const std::function<void()>& then) {
    _shovel->stopAllActions();
    _shovel->runAction(
        Sequence::create(MoveTo::create(kBack, _shovel->getSavedPosition()), CallFunc::create(then)));
}

void Tools::onShovelComplete(int track, int) {
    if (!_shovel || track != 0) return;
    const std::string finished = _shovel->getAnimationName(0);
    PBase* base = scene();
    if (finished == kDig) {
        if (base) base->stopMoveFingerTips();
        _shovel->setEnabled(true);
        Node* first = _layout->getSubNode("snowman001");
        // Before the first pour, the finger shows the way from the shovel to the first snowman
        // part.
        if (base && first && _snowman->getEnterTimes() == 0)
            base->delayStartMoveFingerTips(PUtils::getPositionWorld(_shovel, nullptr),
                                           PUtils::getPositionWorld(first, nullptr), 2, 1, 6);
        return;
    }
    if (finished != kPour) return;
    if (base) base->stopMoveFingerTips();
    _shovel->setToSetupPose();
    // A spill: the step taken by the dig is returned. After two poured loads the scale is 0.90,
    // the third dig makes it 0.85, and spilling brings it back to 0.90.
    if (_snowman->getEnterTimes() < 5 && _held) {
        if (QZSprite* drift = _snowman->getDrift(); drift && drift->getScale() <= 1) {
            s_driftScale += kDriftStep;
            drift->runAction(ScaleTo::create(0.3f, s_driftScale));
        }
        _loaded = 0;
        _shovel->setEnabled(true);
        floatShovel();
        return;
    }
    _shovel->setEnabled(false);
    // Read before the flight, so a change of the count during those 0.3 s does not alter the
    // outcome.
    const bool last = _snowman->getEnterTimes() >= 5;
    moveShovelHome([this, last] {
        // Cleared once the shovel is home, so isLoaded() stays true through the pour and the
        // flight.
        _loaded = 0;
        if (last) {
            setShovelVisible(false, 1.2f);
            return;
        }
        _shovel->setEnabled(true);
        floatShovel();
    });
}
