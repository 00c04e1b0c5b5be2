/*
 * Runs a five-step cooking scene in which the child tips crumb bags into a bowl, pours frosting,
 * stirs, scoops balls and puts sticks in them. initEvent parks the tools off screen after saving
 * their resting places, and the last callback of one step slides in the tools of the next. Within
 * a step, a touch hook lets the finger carry the tool until it reaches the bowl, then cancels the
 * touch and hands the tool to a timed action sequence. Counters for bags, stirs and balls decide
 * when a step is over, while enabled flags and the dipper's user tag keep a busy tool from being
 * started twice. The Next button finally passes the chosen sticks to the show scene.
 */
#include "game/scenes/P012.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/render/ParticleSystem.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSugarShowCommand.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/widgets/CircleBy.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveTo;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

const char* const kTag = "P012";
// Draw orders compare siblings only: a carried tool at 1000 rises over the arrow (299) and the
// stick list (600) if it shares their parent.
const int kZCarried = 1000;
const int kZInBowl = 5;
const int kZParticle = 10;
const int kZBowlParticle = 100;
const int kZArrow = 299;
const int kZStickList = 600;
// Serves both the flight home after a missed drop and the snap to the pouring place after a good
// one.
const float kReturnSeconds = 0.3f;
const float kLeaveSeconds = 0.5f;
const float kFingerPause = 1.0f;
const float kFingerForeverPause = 6.0f;
const float kFingerForeverDelay = 4.0f;
const float kTipDelay = 0.7f;
// Where each crumb bag pours from, in the bag's parent space (bag 1 first).
const Vec2 kBagPlaces[P012::kBagCount] = {Vec2(-280, 500), Vec2(-320, 485), Vec2(-285, 505)};
// In the frosting bowl's parent space. The bowl also leaves the scene at this height.
const Vec2 kFrostPourPlace(660, 700);
const Vec2 kDipperLadlePlace(593, 450);
// The dipper pours a little above and right of the ball place.
const Vec2 kDipperPourOffset(95, 250);
const Vec2 kBallsPanelPlace(790, 410);
// The mixer's path around the bowl, from the bowl's place in the mixer's parent.
const Vec2 kStirCentreOffset(260, 240);
// Taking the second number as the ellipse's focal distance, the other half-axis is sqrt(100 * 100
// - 8 * 8), about 99.7, so the path is almost a circle.
const float kStirSemiMajor = 100;
const float kStirFocal = 8;
// The bowl, the mixer and the bowl's shadow shift right while mixing.
const Vec2 kMixShift(180, 0);
const Vec2 kArrowOffset(250, 50);

// Built during static initialisation, before any scene exists. Nothing below refers to it, so its
// constructor call is what matters.
const PLoader s_loader(GameP012, P012::createSceneNode, nullptr);

// The effects the steps emit from code: the crumbs', the frosting's and the mixing's, the stirs',
// the balls', the sticks' and the last stick's; and what the scene base plays for them, the first
// stars' burst and the Next button's flash and hint.
const char* const kPlayEffects[] = {
    "particles/bowl.plist",        "particles/magic003.plist", "particles/mix.plist",
    "particles/ball.plist",        "particles/stick.plist",    "particles/yellowstar.plist",
    "particles/starRank001.plist", "particles/fangshe.plist",  "particles/hint.plist"};

// The result is in world coordinates; the caller converts it into the space of the parent that
// receives the particle.
Vec2 centreInParent(Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

// A particle at the centre of `node`, in `node`'s parent.
void particleAtCentre(const char* file, Node* node, int z) {
    // A missing or detached node simply gets no effect, so callers can pass the result of a lookup
    // unchecked.
    if (!node || !node->getParent()) return;
    PUtils::playParticle(file, node->getParent(), node->getParent()->convertToNodeSpace(centreInParent(node)),
                         z, -1);
}

// Ends the finger's hold on a tool that an action is about to move. Callers change the tool's
// state first, so that a touch-ended hook run by the cancel finds it already taken.
void cancelTouch(QZBase* base, QZTouchEvent* event) {
    if (base && event && event->touch) base->cancelThisTouch(event->touch);
}

}  // namespace

// Shared by all instances of the scene: the first stick list created gets true, and later ones in
// the same run get false.
bool P012::s_firstShow = true;

Node* P012::createSceneNode(void* parameter) {
    return createWithParameter<P012>(parameter);
}

// Collects the stick list's pictures, the mixer's second picture and the textures of the effects,
// so that they can be loaded before the steps need them.
std::vector<std::string> P012::getLaterPictures() {
    std::vector<std::string> pictures = ScrollItem::getPreloadPictures(kStickList, kStickCells);
    // The mixer's stirring picture, swapped in when it arrives at the bowl.
    if (_mixer && !_mixer->getSpriteFileName().empty())
        pictures.push_back(QZUtils::addFileSuffix(_mixer->getSpriteFileName().c_str(), "_", "s"));
    // Reading a plist here also keeps its parse for the first emission: the first stir's and the
    // first stick's effects took half a millisecond each of their frames to read and decode.
    for (const char* effect : kPlayEffects) {
        std::string picture = engine::ParticleSystem::getTextureFileOf(effect);
        // Effects may share a texture, so a picture already collected is skipped, as is an effect
        // that reports none.
        if (!picture.empty() && std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
            pictures.push_back(std::move(picture));
    }
    return pictures;
}

// A missing layout fails the scene, but a missing tool does not: initEvent logs it and returns,
// and init still succeeds.
bool P012::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!_layout) return false;
    initEvent();
    PBase::initPlayNpcAni();
    return true;
}

// Gives the place where a node belongs, not where it is now, so a tool parked off screen or still
// flying home can be aimed at its resting place. A node that is no QZBase has no saved place and
// yields its current one. The node must not be null.
Vec2 P012::savedWorld(Node* node) const {
    QZBase* base = QZBase::convertToQZBase(node);
    Node* parent = node->getParent();
    const Vec2 saved = base ? base->getSavedPosition() : node->getPosition();
    return parent ? parent->convertToWorldSpace(saved) : saved;
}

void P012::initEvent() {
    _breadPot = _layout->getSubSprite("breadpot");
    _bowl = _layout->getSubSprite("bowl");
    _bowlShadow = _layout->getSubSprite("bowl_shadow");
    _frostBowl = _layout->getSubSkeleton("frostbowl");
    _mixSpine = _layout->getSubSkeleton("mixspine");
    _mixer = _layout->getSubSprite("mixericon");
    _ballsPanel = _layout->getSubLayer("ballspanel");
    _dipper = _layout->getSubSkeleton("dipper");
    // All eight tools are checked together before any hook is attached, because the hooks use
    // these members without testing them again.
    if (!_breadPot || !_bowl || !_bowlShadow || !_frostBowl || !_mixSpine || !_mixer || !_ballsPanel ||
        !_dipper) {
        engine::Log::print(kTag, "%s: a tool of the five steps is missing; the scene cannot be played",
                           kLayoutFile);
        return;
    }

    // Hidden until their step: the mixture, the balls and the sticks.
    _mixSpine->setOpacity(0);
    // The names carry three digits, so slot 1 owns "basic001", "stick001" and "tip001". Later
    // steps rebuild the same names from the slot number.
    for (int i = 1; i <= kBallCount; ++i) {
        for (const char* prefix : {"basic", "stick", "tip"})
            if (Node* node = _layout->getSubNode(QZUtils::stringAddInt(prefix, i, 3).c_str()))
                node->setVisible(false);
    }

    // Saving has to come before the move off screen, since onNpcTalkEndCallBack slides the pot to
    // the saved place.
    _breadPot->saveCurrentProperties();
    _breadPot->setPositionX(kPotOffScreenX);
    _bowlShadow->saveCurrentProperties();
    _frostBowl->saveCurrentProperties();
    _frostBowl->setMoveAble(true);
    _frostBowl->noClickMoveEffect();
    PUtils::addListener(
        _frostBowl, [this](Node* n, QZTouchEvent* e) { return onFrostTouchAble(n, e); },
        [this](Node* n, QZTouchEvent* e) { return onFrostWillMoveTo(n, e); },
        [this](Node* n, QZTouchEvent* e) { onFrostTouchEnded(n, e); }, nullptr);
    // Saved first: the hooks save the place the tool slides in to.
    _frostBowl->setPositionX(kOffScreenX);

    PUtils::addListenerWithKey(
        _layout, "bread", 1, kBagCount, [this](Node* n, QZTouchEvent* e) { return onBreadTouchAble(n, e); },
        [this](Node* n, QZTouchEvent* e) { return onBreadWillMoveTo(n, e); },
        [this](Node* n, QZTouchEvent* e) { onBreadTouchEnded(n, e); }, nullptr);
    for (int i = 1; i <= kBagCount; ++i) {
        if (QZBase* bag = _layout->getSubBase(QZUtils::stringAddInt("bread", i, 3).c_str())) {
            bag->setMoveAble(true);
            bag->noClickMoveEffect();
            bag->saveCurrentProperties();
        }
    }

    _mixer->saveCurrentProperties();
    _mixer->noClickMoveEffect();
    _mixer->setMoveAble(true);
    PUtils::addListener(
        _mixer, [this](Node* n, QZTouchEvent* e) { return onMixerTouchAble(n, e); },
        [this](Node* n, QZTouchEvent* e) { return onMixerWillMoveTo(n, e); },
        [this](Node* n, QZTouchEvent* e) { onMixerTouchEnded(n, e); }, nullptr);
    // Saved first: the hooks save the place the tool slides in to.
    _mixer->setPositionX(kOffScreenX);
    Node* mixerParent = _mixer->getParent();
    // The stir action moves the mixer in its own parent's space, so the bowl's place is converted
    // into that space first. It is measured before the bowl shifts right: with equally scaled
    // parents, the centre offset of 260 less the shift of 180 leaves the ellipse 80 to the right
    // of the shifted bowl.
    const Vec2 bowlInMixerParent = mixerParent->convertToNodeSpace(PUtils::getPositionWorld(_bowl));
    _stirEllipse.centerX = bowlInMixerParent.x + kStirCentreOffset.x;
    _stirEllipse.centerY = bowlInMixerParent.y + kStirCentreOffset.y;
    _stirEllipse.aLength = kStirSemiMajor;
    _stirEllipse.cLength = kStirFocal;

    _arrow = QZSprite::create(kArrowFile, true);
    if (_arrow) {
        _arrow->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Waits out at the left until onMixerSpriteMoveInEnd places it beside the mixer.
        _arrow->setPosition(Vec2(-400, 0));
        _layout->addChild(_arrow, kZArrow);
    }

    _ballsPanel->saveCurrentProperties();
    _ballsPanel->setPositionX(kOffScreenX);
    _dipper->saveCurrentProperties();
    _dipper->setMoveAble(true);
    _dipper->noClickMoveEffect();
    // The user tag is the dipper's state. Ready lets a scoop start; scooping refuses touches until
    // the ball has been delivered.
    _dipper->setUserTag(kTagDipperReady);
    PUtils::addListener(
        _dipper, [this](Node* n, QZTouchEvent* e) { return onDipperTouchAble(n, e); },
        [this](Node* n, QZTouchEvent* e) { return onDipperWillMoveTo(n, e); },
        [this](Node* n, QZTouchEvent* e) { onDipperTouchEnded(n, e); }, nullptr);
    // Saved first: the hooks save the place the tool slides in to.
    _dipper->setPositionX(kOffScreenX);

    if (QZSprite* bg = _layout->getSubSprite("bg003")) {
        bg->noClickMoveEffect();
        bg->saveCurrentProperties();
        bg->setOnClick([](Node* node, QZTouchEvent*) { PUtils::playNodeJumpEffect(node, 2); });
    }
    if (QZSprite* bg = _layout->getSubSprite("bg002")) {
        bg->noClickMoveEffect();
        bg->saveCurrentProperties();
        bg->setOnClick([](Node* node, QZTouchEvent*) { PUtils::playNodeScaleAni(node, 1, 1.5f); });
    }
}

// Tests the node's position point, not its outline, against the bowl's rectangle in world space. A
// tool whose edge merely overlaps the bowl does not count as inside.
bool P012::insideBowl(Node* node) const {
    return _bowl && node && _bowl->getContentRectInWorld().containsPoint(PUtils::getPositionWorld(node));
}

// Shows the finger going from the tool's resting place to the bowl. With forever set, the
// repeating hint starts after the given delay; otherwise a first showing runs at once, the
// repeating one follows after kFingerForeverDelay, and the delay argument is not read.
void P012::pointFinger(Node* from, bool forever, float delay) {
    if (!from || !_bowl) return;
    const Vec2 start = savedWorld(from);
    const Vec2 to = PUtils::getPositionWorld(_bowl);
    if (forever) {
        delayStartMoveFingerTipsForever(start, to, kFingerPause, delay);
    } else {
        startMoveFingerTips(start, to, 2, kFingerPause);
        delayStartMoveFingerTipsForever(start, to, kFingerPause, kFingerForeverDelay);
    }
}

// Starts step 1 once the talk is over: the pot slides in, and its arrival callback pulses it and
// shows the finger.
void P012::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    if (!_breadPot) return;
    Common::playSound("Common:005");
    PUtils::runActionMoveToWithCallBack(
        _breadPot, savedWorld(_breadPot),
        [this](Node*) {
            PUtils::playNodeScaleAni(_breadPot, 1, 1.5f);
            const Vec2 from = PUtils::getPositionWorld(_breadPot);
            const Vec2 to = PUtils::getPositionWorld(_bowl);
            startMoveFingerTips(from, to, 2, kFingerPause);
            delayStartMoveFingerTipsForever(from, to, kFingerPause, kFingerForeverPause);
        },
        true, true);
    // Runs on the scene itself, so this sound comes two seconds from now whether or not the pot
    // has arrived.
    runAction(
        Sequence::create(DelayTime::create(2), CallFunc::create([] { Common::playSound("P012:007"); })));
}

// --- step 1: the crumbs ---

bool P012::onBreadTouchAble(Node* node, QZTouchEvent*) {
    Common::playSound("Common:010");
    // Stays raised until the flight home in onBreadTouchEnded restores the saved order.
    node->setLocalZOrder(kZCarried);
    stopMoveFingerTips();
    return true;
}

bool P012::onBreadWillMoveTo(Node* node, QZTouchEvent* event) {
    auto* bag = dynamic_cast<QZSkeletonAnimation*>(node);
    // A bag that is already pouring is no longer moveable, so further move events cannot start a
    // second pour.
    if (!bag || !bag->isMoveAble()) return false;
    if (!insideBowl(bag)) return true;
    // The user tag is the bag's number counted from 1, and the range test protects the array index
    // below. Bag 2, for example, flies to (-320, 485) and plays "aniRun02".
    const int number = static_cast<int>(bag->getUserTag());
    if (number < 1 || number > kBagCount) return false;
    bag->setMoveAble(false);
    // Disabling comes before the cancel because onBreadTouchEnded ignores a disabled bag;
    // otherwise the flight home could compete with the pour.
    bag->setEnabled(false);
    cancelTouch(bag, event);
    bag->stopAllActions();
    bag->runAction(Sequence::create(
        MoveTo::create(kReturnSeconds, kBagPlaces[number - 1]), CallFunc::create([this, bag, number] {
            // The place is converted while the bag still hangs under its old parent, then set
            // again after the change of parent, so the bag does not jump on screen. As a child of
            // the bowl it also moves with it.
            const Vec2 inBowl = _bowl->convertToNodeSpace(PUtils::getPositionWorld(bag));
            PUtils::addQZChildToAnotherParent(bag, _bowl, kZInBowl);
            bag->setPosition(inBowl);
            Common::playSound("P012:013");
            bag->playAnimation(QZUtils::stringAddInt("aniRun", number, 2).c_str(), false);
        }),
        DelayTime::create(1), CallFunc::create([this] {
            Common::playSound("P012:014");
            const engine::Size size = _bowl->getContentSize();
            PUtils::playParticle("particles/bowl.plist", _bowl, Vec2(size.width / 2, size.height / 2),
                                 kZBowlParticle, -1);
            // Counts finished pours, not drops, so several bags may be pouring at once and the
            // last to finish goes on. With three bags, counts 1 and 2 return here and 3 sends the
            // pot away.
            if (++_breadCount < kBagCount) return;
            stopMoveFingerTips();
            // The frosting bowl is called in from the end of this sequence, so it starts to move
            // only after the pot has gone.
            _breadPot->runAction(Sequence::create(
                MoveTo::create(kLeaveSeconds, Vec2(kPotOffScreenX, _breadPot->getPositionY())),
                CallFunc::create([this] {
                    Common::playSound("Common:005");
                    PUtils::runActionMoveToWithCallBack(
                        _frostBowl, savedWorld(_frostBowl), [this](Node*) { onFrostMoveEnded(); }, true,
                        true);
                })));
        })));
    return false;
}

void P012::onBreadTouchEnded(Node* node, QZTouchEvent*) {
    QZBase* bag = QZBase::convertToQZBase(node);
    // A bag taken by the bowl or already flying home is disabled and is left to its running
    // action.
    if (!bag || !bag->isEnabled()) return;
    bag->setEnabled(false);
    node->runAction(
        Sequence::create(MoveTo::create(kReturnSeconds, bag->getSavedPosition()), CallFunc::create([bag] {
                             bag->restoreSavedZOrder();
                             bag->setEnabled(true);
                         })));
    // The reminder starts at the pot, not at the bag that was dropped.
    if (_breadCount < kBagCount) pointFinger(_breadPot, true, 0);
}

// --- step 2: the frosting ---

void P012::onFrostMoveEnded() {
    PUtils::setNodeShadowVisible(_layout, _frostBowl, true);
    PUtils::playNodeScaleAni(_frostBowl, 1, 1.5f);
    pointFinger(_frostBowl, false, 0);
}

bool P012::onFrostTouchAble(Node* node, QZTouchEvent*) {
    Common::playSound("P012:022");
    PUtils::setNodeShadowVisible(_layout, node, false);
    stopMoveFingerTips();
    return true;
}

bool P012::onFrostWillMoveTo(Node* node, QZTouchEvent* event) {
    // Enabled is cleared on the first hit, so the pour below is started once.
    if (!insideBowl(node) || !_frostBowl->isEnabled()) return true;
    _frostBowl->setEnabled(false);
    _frostBowl->setMoveAble(false);
    cancelTouch(_frostBowl, event);
    _frostBowl->stopAllActions();
    // From the hit: the pour starts at 0.3 s, the mixture appears at 1.8 s, the crumb bags fade
    // and the bowl leaves at 2.8 s, it is gone at 3.3 s, and the mixer is called at 4.3 s. A
    // change to one delay moves everything after it.
    _frostBowl->runAction(Sequence::create(
        MoveTo::create(kReturnSeconds, kFrostPourPlace), CallFunc::create([this] {
            Common::playSound("P012:015");
            _frostBowl->playAnimation("aniPour", false);
        }),
        DelayTime::create(1.5f), CallFunc::create([this] {
            particleAtCentre("particles/magic003.plist", _mixSpine, kZParticle);
            _mixSpine->runActionFadeIn(0.5f);
        }),
        DelayTime::create(1), CallFunc::create([this] {
            for (int i = 1; i <= kBagCount; ++i)
                if (QZBase* bag = _layout->getSubBase(QZUtils::stringAddInt("bread", i, 3).c_str()))
                    bag->runActionFadeOut(0.5f);
        }),
        MoveTo::create(kLeaveSeconds, Vec2(kOffScreenX, kFrostPourPlace.y)), DelayTime::create(1),
        CallFunc::create([this] { onFrostPlayAniEnded(); })));
    return false;
}

void P012::onFrostTouchEnded(Node* node, QZTouchEvent*) {
    // After a good drop the bowl is disabled and its pouring sequence owns it, so sending it home
    // here would pull it away.
    if (!_frostBowl->isEnabled()) return;
    Common::playSound("P012:023");
    pointFinger(_frostBowl, true, 0);
    node->runAction(Sequence::create(MoveTo::create(kReturnSeconds, _frostBowl->getSavedPosition()),
                                     CallFunc::create([this] {
                                         PUtils::setNodeShadowVisible(_layout, _frostBowl, true);
                                         _frostBowl->restoreSavedZOrder();
                                     })));
}

void P012::onFrostPlayAniEnded() {
    PUtils::playNodeScaleAni(_mixer, 1, 1.5f);
    Common::playSound("Common:005");
    // The mixer cannot be dragged while it slides in. It becomes moveable again when the bowl has
    // finished its shift in onMixerSpriteMoveInEnd.
    _mixer->setMoveAble(false);
    PUtils::runActionMoveToWithCallBack(
        _mixer, savedWorld(_mixer), [this](Node*) { onMixerSpriteMoveInEnd(); }, true, true);
}

// --- step 3: the mixing ---

void P012::onMixerSpriteMoveInEnd() {
    stopMoveFingerTips();
    // Swaps in the stirring picture, the same "_s" name that getLaterPictures lists.
    _mixer->loadSpriteTextureAddSuffix("_", "s", false);
    if (_arrow) {
        // The arrow is a child of the layout, so the mixer's place goes through world space. It is
        // taken before the mixer shifts by 180, so with equal scales the arrow ends up 70 to the
        // right of the shifted mixer.
        _arrow->setPosition(_layout->convertToNodeSpace(PUtils::getPositionWorld(_mixer)) + kArrowOffset);
        _arrow->runAction(engine::RepeatForever::create(engine::Blink::create(0.5f, 1)));
    }
    // Bowl, mixer and shadow move together for the same time. The targets are counted from the
    // saved places, not the current ones, and only the bowl's action carries the callback that
    // unlocks the mixer.
    for (QZBase* base : std::vector<QZBase*>{_bowl, _mixer, _bowlShadow}) {
        Node* node = base->nodeInstance();
        if (base == _bowl) {
            node->runAction(
                Sequence::create(MoveTo::create(kReturnSeconds, base->getSavedPosition() + kMixShift),
                                 CallFunc::create([this] { _mixer->setMoveAble(true); })));
        } else {
            node->runAction(MoveTo::create(kReturnSeconds, base->getSavedPosition() + kMixShift));
        }
    }
}

bool P012::onMixerTouchAble(Node* node, QZTouchEvent*) {
    node->setLocalZOrder(kZCarried);
    stopMoveFingerTips();
    if (_arrow) {
        // The endless blink may be stopped in its hidden half, so the arrow is made visible again
        // for the fade to be seen.
        _arrow->stopAllActions();
        _arrow->setVisible(true);
        _arrow->runAction(engine::FadeOut::create(0.5f));
    }
    return true;
}

void P012::playMixSound() {
    // Move events arrive in quick succession; the 1500 ms key keeps the two sounds from being
    // started on each of them.
    if (!QZUtils::canClick("mixbread", 1500)) return;
    Common::playSound("P012:016");
    Common::playSound("P012:028");
}

// Returns false throughout, so the mixer never follows the finger. The finger's movement instead
// starts laps around the ellipse and keeps them running.
bool P012::onMixerWillMoveTo(Node*, QZTouchEvent* event) {
    if (!_mixer->isEnabled()) return false;
    // While a lap is running, moves do not start another. The next move after it ends counts one
    // more stir.
    if (!_mixer->getActionByTag(kTagStir)) {
        playMixSound();
        // The count rises before the test, so the move after the last full lap ends the step. If
        // kStirs were 3, counts 1 to 3 would start laps and 4 would finish the mixing.
        if (++_stirCount > kStirs) {
            cancelTouch(_mixer, event);
            endMixing();
            return false;
        }
        _mixer->stopAllActions();
        engine::Action* circle = CircleBy::createWithDuration(kStirSeconds, _stirEllipse);
        circle->setTag(kTagStir);
        _mixer->runAction(circle);
        particleAtCentre("particles/mix.plist", _bowl, kZParticle);
        if (_stirCount == 1) _mixSpine->playAnimation("aniPour", false);
        if (_stirCount == 2) Common::playSound("P012:008");
    }
    // After a lift, onMixerTouchEnded has frozen both the lap and the mixture's animation; the
    // next move sets them going from where they stopped.
    if (_resumeStir) {
        playMixSound();
        _mixSpine->setTimeScale(1.0f);
        engine::Director::getInstance()->getActionManager()->resumeTarget(_mixer);
    }
    return false;
}

void P012::endMixing() {
    Common::playSound("P012:026");
    for (int i = 1; i <= 8; ++i)
        if (Node* crumbs = _layout->getSubNode(QZUtils::stringAddInt("breadbowl", i, 3).c_str()))
            crumbs->setVisible(false);
    setProgressStarNum(1, true, true);
    // From here onMixerWillMoveTo returns at its first test, so mixing cannot end twice.
    _mixer->setEnabled(false);
    // The mixer may still be paused from a lifted finger, and a paused node would hold the
    // fade-out started below.
    engine::Director::getInstance()->getActionManager()->resumeTarget(_mixer);
    _mixer->stopAllActions();
    _mixer->runActionFadeOut(0.5f);
    particleAtCentre("particles/magic003.plist", _bowl, kZParticle);
    _bowlShadow->restoreSavedPosition(kReturnSeconds);
    // The bowl goes back to its unshifted place before the panel and dipper come in; insideBowl
    // then tests it there during the scooping.
    _bowl->runAction(Sequence::create(
        MoveTo::create(kReturnSeconds, _bowl->getSavedPosition()), DelayTime::create(0.5f),
        CallFunc::create([this] {
            Common::playSound("Common:005");
            PUtils::runActionMoveTo(_ballsPanel, savedWorld(_ballsPanel), true, true);
            PUtils::runActionMoveToWithCallBack(
                _dipper, savedWorld(_dipper), [this](Node*) { onDipperMoveInEnded(); }, true, true);
        })));
}

// Pauses the lap instead of stopping it, so its tag stays on the mixer and the next touch
// continues the same stir without counting a new one.
void P012::onMixerTouchEnded(Node*, QZTouchEvent*) {
    _resumeStir = true;
    _mixSpine->setTimeScale(0);
    engine::Director::getInstance()->getActionManager()->pauseTarget(_mixer);
}

// --- step 4: the scooping ---

void P012::onDipperMoveInEnded() {
    PUtils::playNodeScaleAni(_dipper, 1, 1.5f);
    PUtils::playSuspenEffect(_dipper, 1);
    pointFinger(_dipper, false, 0);
}

bool P012::onDipperTouchAble(Node*, QZTouchEvent*) {
    if (static_cast<int>(_dipper->getUserTag()) == kTagDipperScooping) return false;
    Common::playSound("P012:022");
    // Ends a hover or a flight home, so the dipper can be caught on its way back without an action
    // pulling against the finger.
    _dipper->stopAllActions();
    stopMoveFingerTips();
    return true;
}

bool P012::onDipperWillMoveTo(Node*, QZTouchEvent* event) {
    if (!insideBowl(_dipper) || static_cast<int>(_dipper->getUserTag()) != kTagDipperReady ||
        _ballCount >= kBallCount)
        return true;
    _dipper->stopAllActions();
    // The state changes before the cancel, because onDipperTouchEnded sends home only a dipper
    // that is still ready.
    _dipper->setUserTag(kTagDipperScooping);
    cancelTouch(_dipper, event);
    // The ball is counted when the scoop starts, and the callbacks keep their own copy of its
    // number.
    const int n = ++_ballCount;
    Node* ball = _layout->getSubNode(QZUtils::stringAddInt("basic", n, 3).c_str());
    Node* parent = _dipper->getParent();
    // The offset is added in world space, then converted to the dipper's parent. If the ball is
    // missing, the target is the dipper's place at the moment of the hit.
    const Vec2 pour = ball ? parent->convertToNodeSpace(PUtils::getPositionWorld(ball) + kDipperPourOffset)
                           : _dipper->getPosition();
    // From the hit: the dipper ladles at 0.3 s, pours over the ball's place at 1.2 s, and the ball
    // appears at 1.7 s.
    _dipper->runAction(Sequence::create(
        MoveTo::create(kReturnSeconds, kDipperLadlePlace), CallFunc::create([this] {
            Common::playSound("P012:017");
            _dipper->playAnimation("aniLadle", false);
            _mixSpine->playAnimation("aniBounce", false, 1);
        }),
        DelayTime::create(0.5f), MoveTo::create(0.2f, pour), DelayTime::create(0.2f),
        CallFunc::create([this] { _dipper->playAnimation("aniPour", false); }), DelayTime::create(0.5f),
        CallFunc::create([this, ball, n] {
            Common::playSound("P012:018");
            if (ball) {
                ball->setVisible(true);
                particleAtCentre("particles/ball.plist", ball, kZParticle);
            }
            if (n < kBallCount) {
                // Ready is set before the flight home, so the child may grab the dipper again
                // while it is still returning.
                _dipper->setUserTag(kTagDipperReady);
                _dipper->restoreSavedPosition(kReturnSeconds);
                _dipper->restoreSavedZOrder();
                PUtils::playSuspenEffect(_dipper, kReturnSeconds);
                pointFinger(_dipper, true, 0);
                return;
            }
            // After the last ball the tag stays at scooping, so the leaving dipper refuses
            // touches. Dipper, bowl and panel move at the same time, and the sticks begin when the
            // panel is in place at full scale.
            _dipper->setMoveAble(false);
            PUtils::setNodeShadowVisible(_layout, _bowl, false);
            _dipper->runAction(MoveTo::create(kLeaveSeconds, Vec2(kOffScreenX, _dipper->getPositionY())));
            _bowl->runAction(MoveTo::create(kLeaveSeconds, Vec2(-300, _bowl->getPositionY())));
            Common::playSound("P012:024");
            _ballsPanel->stopAllActions();
            _ballsPanel->runAction(
                Sequence::create(engine::Spawn::create(MoveTo::create(kLeaveSeconds, kBallsPanelPlace),
                                                       engine::ScaleTo::create(kLeaveSeconds, 1.0f)),
                                 CallFunc::create([this] { onBeginStick(); })));
        })));
    return false;
}

void P012::onDipperTouchEnded(Node*, QZTouchEvent*) {
    if (static_cast<int>(_dipper->getUserTag()) != kTagDipperReady) return;
    Common::playSound("P012:023");
    _dipper->restoreSavedPosition(kReturnSeconds);
    _dipper->restoreSavedZOrder();
    PUtils::playSuspenEffect(_dipper, kReturnSeconds);
    if (_ballCount < kBallCount) pointFinger(_dipper, true, 0);
}

// --- step 5: the sticks ---

void P012::onBeginStick() {
    // Without a list the step stops here with a log line, and the Next button is not reached
    // through changeStickTexture.
    _stickList = ScrollLayer::create(kStickList, kScrollDragLeft, kStickCells, true, s_firstShow);
    if (!_stickList) {
        engine::Log::print(kTag, "no stick list \"%s\"; the sticks cannot be chosen", kStickList);
        return;
    }
    _stickList->setClickScrollItemEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickStickScrollItem(n, e, l); });
    _stickList->setScrollItemDragOutCallBack(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollStickDragOutCallBack(n, e, l); });
    _stickList->setScrollItemMovingCollisionEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { return onScrollStickMovingCollision(n, e, l); });
    _stickList->setScrollItemCollisonEndedEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollStickCollisonEndedEvent(n, e, l); });
    _stickList->setScrollItemTouchEndedEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollStickTouchEnded(n, e, l); });
    _stickList->setPosition(getSidePanelPosition(_layout));
    _layout->addChild(_stickList, kZStickList);
    _stickList->initItemSelectFromIndex(0);
    s_firstShow = false;
    _stickList->show(0.5f, 65);
    beginPlayTipAction(kTipDelay);

    // Saves the panel's new place and scale, replacing those it had when it slid in beside the
    // bowl.
    _ballsPanel->saveCurrentProperties();
    _ballsPanel->noClickMoveEffect();
    _ballsPanel->setOnClick([](Node* node, QZTouchEvent*) {
        if (QZUtils::canClick("clickballspanel", 2500)) PUtils::playNodeScaleAni(node, 1, 1.5f);
    });
}

// Starts the hints on empty slots after the delay, replacing a start that is still pending. Each
// tip blinks three times in 3 s, hides, and rests 3 s before repeating.
void P012::beginPlayTipAction(float delay) {
    stopActionByTag(kTagTips);
    engine::Action* start = Sequence::create(
        DelayTime::create(delay), CallFunc::create([this] {
            for (int i = 1; i <= kBallCount; ++i) {
                Node* stick = _layout->getSubNode(QZUtils::stringAddInt("stick", i, 3).c_str());
                Node* tip = _layout->getSubNode(QZUtils::stringAddInt("tip", i, 3).c_str());
                // Tested when the delay is over, so a slot filled in the meantime gets no hint.
                if (!tip || (stick && stick->isVisible())) continue;
                tip->stopAllActions();
                tip->runAction(engine::RepeatForever::create(Sequence::create(
                    engine::Blink::create(3, 3), engine::Hide::create(), DelayTime::create(3))));
            }
        }));
    start->setTag(kTagTips);
    runAction(start);
}

// Two things need stopping: the delayed start, which runs on the scene, and the endless loops,
// which run on the tips themselves. Hiding is explicit because a blink can be cut off while its
// tip is visible.
void P012::stopWholeTipAction() {
    stopActionByTag(kTagTips);
    for (int i = 1; i <= kBallCount; ++i) {
        if (Node* tip = _layout->getSubNode(QZUtils::stringAddInt("tip", i, 3).c_str())) {
            tip->stopAllActions();
            tip->setVisible(false);
        }
    }
}

void P012::onClickStickScrollItem(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (!cell) return;
    // Taps fill the slots in turn and wrap around: with three balls the order is 1, 2, 3, 1.
    // Sticks placed by dragging do not advance it, so a tap may replace one of them.
    _lastStickSlot = _lastStickSlot % kBallCount + 1;
    changeStickTexture(_lastStickSlot, cell->getItemFilePath(), cell->getItemIndex());
}

void P012::onScrollStickDragOutCallBack(Node*, QZTouchEvent*, QZScrollLayer*) {
    stopWholeTipAction();
}

bool P012::onScrollStickMovingCollision(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    if (!icon) return false;
    const engine::Rect box = icon->getContentRectInWorld();
    for (int i = 1; i <= kBallCount; ++i) {
        // The first overlap in slot order wins, the ball before its stick. Visibility is not
        // tested, so the area of a stick still hidden also accepts the drop.
        for (const char* prefix : {"basic", "stick"}) {
            QZSprite* target = _layout->getSubSprite(QZUtils::stringAddInt(prefix, i, 3).c_str());
            if (target && box.intersectsRect(target->getContentRectInWorld())) {
                // The slot number itself is stored in the pointer-sized user data for
                // onScrollStickCollisonEndedEvent to read back; it is not an address and must not
                // be dereferenced.
                cell->setItemUserData(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
                return true;
            }
        }
    }
    return false;
}

void P012::onScrollStickCollisonEndedEvent(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (!cell) return;
    const int slot = static_cast<int>(reinterpret_cast<intptr_t>(cell->getItemUserData()));
    changeStickTexture(slot, cell->getItemFilePath(), cell->getItemIndex());
    if (QZSprite* icon = cell->getMovingSprite()) {
        // The dragged sprite's user object is a second node. Its following is ended before it is
        // removed, and the reference is cleared before the sprite itself goes.
        if (auto* dragged = dynamic_cast<Node*>(icon->getUserObject())) {
            if (QZBase* base = QZBase::convertToQZBase(dragged)) base->followNode(nullptr);
            dragged->removeFromParent();
        }
        icon->setUserObject(nullptr);
        icon->removeFromParent();
    }
}

void P012::onScrollStickTouchEnded(Node*, QZTouchEvent*, QZScrollLayer*) {
    stopWholeTipAction();
    beginPlayTipAction(kTipDelay);
}

// Both ways of choosing, tap and drop, end here. A slot outside 1 to kBallCount changes nothing.
void P012::changeStickTexture(int slot, const std::string& file, int index) {
    if (slot < 1 || slot > kBallCount) return;
    QZSprite* stick = _layout->getSubSprite(QZUtils::stringAddInt("stick", slot, 3).c_str());
    if (!stick) return;
    Common::playSound("P012:019");
    stick->loadSpriteTexture(file.c_str(), false, true);
    stick->setVisible(true);
    // Stored as index plus one, so the first cell gives 1 and 0 is left for a slot without a stick
    // sprite when onClickNextButton gathers them.
    stick->setUserTag(static_cast<float>(index + 1));
    particleAtCentre("particles/stick.plist", stick, kZParticle);
    stopWholeTipAction();
    setProgressStarNum(2, true, true);
    bool allStand = true;
    for (int i = 1; i <= kBallCount; ++i) {
        Node* s = _layout->getSubNode(QZUtils::stringAddInt("stick", i, 3).c_str());
        // A slot whose stick node is missing does not hold up the finish.
        if (s && !s->isVisible()) allStand = false;
    }
    if (!allStand) {
        // With a slot still empty the hints start again. Once all are filled, the button's tag
        // keeps a later change of stick from showing it and its burst a second time.
        beginPlayTipAction(kTipDelay);
    } else if (_nextButton && static_cast<int>(_nextButton->getUserTag()) != static_cast<int>(kNextShown)) {
        showNextButton(true, 0);
        const engine::Size window = getWindowSize();
        PUtils::playParticle("particles/yellowstar.plist", this, Vec2(window.width / 2, window.height / 2),
                             100, -1);
    }
}

void P012::onClickNextButton(Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    // Disabled at once, so that a second tap does not queue another command and another scene
    // change.
    if (_nextButton) _nextButton->setEnabled(false);
    std::vector<int> sticks;
    for (int i = 1; i <= kBallCount; ++i) {
        QZSprite* stick = _layout->getSubSprite(QZUtils::stringAddInt("stick", i, 3).c_str());
        // The order is that of the slots. Cells 2 and 0 chosen for the first two balls, for
        // example, give 3 and 1.
        sticks.push_back(stick ? static_cast<int>(stick->getUserTag()) : 0);
    }
    GameSugarShowCommand* command = GameSugarShowCommand::create();
    command->setSticks(sticks);
    // The command is queued before the scene change, so the choice is already waiting when the
    // show scene starts.
    GameManager::getInstance()->pushGameCommandIntoGame(command, true);
    Loading::gotoScene(GameP012Show, nullptr);
}
