/*
 * Takes a snowman from snow pile to decoration by chaining callbacks: each step ends by enabling
 * the next one. Pours arrive from outside through makeSnowman, the gesture object calls back for
 * each rub and for the finish, and the finish makes the rubbish draggable. Each piece that lands
 * in the box raises a counter, and the box's pulse for the fourth starts the walk that swaps the
 * picture for the skeleton. Most nodes belong to the layout and are held here as plain pointers,
 * so removal goes through removeFromLayout. Tools must be set before the cleaning, because without
 * its box a dropped piece only returns to its place.
 */
#include "game/widgets/Snowman.h"

#include <algorithm>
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
#include "game/widgets/DecoSnowman.h"
#include "game/widgets/MulGestureSprite.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/Tools.h"
#include "game/widgets/VisibleRect.h"

using namespace engine;

namespace {

const char* const kTag = "Snowman";
const char* const kPourSound = "P003:013";
const char* const kFirstDragSound = "P003:015";
const char* const kThrowSound = "P003:016";
const char* const kFinishedSound = "P003:028";
const char* const kWalkSound = "P003:030";
const char* const kArrivedSound = "P003:007";
const char* const kClickSound = "P003:026";
constexpr float kFade = 0.3f;
constexpr int kParticleZOrder = 100;
constexpr int kGloveZOrder = 100;
constexpr int kRubFadeTag = 3311;

// The dig puff's height above the snowman picture and whether the next rubbish drag plays its
// sound: shared by every instance, reset by init.
float s_digOffset = 100;
bool s_firstDragSound = true;

FiniteTimeAction* call(const std::function<void()>& f) {
    return CallFunc::create(f);
}

}  // namespace

// The layer is handed to the autorelease pool only after a successful init; a failed one is
// deleted at once, so the caller gets either a usable layer or null.
Snowman* Snowman::create(QZLayerJson* layout, PBase* scene) {
    auto* layer = new (std::nothrow) Snowman();
    if (layer && layer->init(layout, scene)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

Snowman::~Snowman() = default;

bool Snowman::init(QZLayerJson* layout, PBase* scene) {
    if (!QZLayer::init()) return false;
    if (!layout || !layout->getSubSprite("snowman") || !layout->getSubLayer("snowmanLayer")) {
        Log::print(kTag, "the layout lacks \"snowman\" or \"snowmanLayer\"");
        return false;
    }
    // These two are shared by all instances, so a new layer must reset them or its first puff
    // would start at the height the previous scene ended with.
    s_digOffset = 100;
    s_firstDragSound = true;
    _layout = layout;
    _scene = scene;
    _drift = layout->getSubSprite("drift");
    _shadow = layout->getSubNode("shadow");
    if (_shadow) _shadow->setVisible(false);
    // Names run "snowman001", "snowman002" and so on, and the first gap ends the walk: with 001,
    // 002 and 004 in the layout only two stages are taken. Both lists must be filled before
    // initSnowman, which hides the stages and prepares the rubbish by walking them.
    for (int i = 1;; ++i) {
        QZSprite* stage = layout->getSubSprite(QZUtils::stringAddInt("snowman", i, 3).c_str());
        if (!stage) break;
        _stages.push_back(stage);
    }
    for (int i = 1;; ++i) {
        QZSprite* piece = layout->getSubSprite(QZUtils::stringAddInt("garbage", i, 3).c_str());
        if (!piece) break;
        _rubbish.push_back(piece);
    }
    initSnowman();
    // initSnowman returns nothing, so a null skeleton is the sign that it failed. A missing glove
    // or squirrel, in contrast, only drops that feature.
    if (!_snowman) return false;
    initGlove();
    initSquirrel();
    schedule([this](float dt) { changePos(dt); }, 0, "changePos");
    return true;
}

void Snowman::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

void Snowman::initSnowman() {
    _staticSnowman = _layout->getSubSprite("snowman");
    // The picture stays visible but fully transparent: rubbing raises its opacity step by step,
    // and its position already guides the stages and the shadow.
    _staticSnowman->setOpacity(0);
    dealWithLeaf(true);
    _snowman = QZSkeletonAnimation::createWithFile(CreateSnowman::kSkeletonFile, 1.0f);
    if (!_snowman) {
        Log::print(kTag, "the snowman skeleton %s cannot be loaded", CreateSnowman::kSkeletonFile);
        return;
    }
    Node* layer = snowmanLayer();
    // Waits hidden 800 to the left of the layer's middle, the place from which switchToDeco walks
    // it in. With a layer 1000 wide it stands at x -300 and later walks to 500.
    _snowman->setPosition(Vec2(layer->getContentSize().width / 2 - 800, 0));
    _snowman->setVisible(false);
    layer->addChild(_snowman, kSkeletonZOrder);
    dealWithSnow(kSnowHide);
    _decoration = DecoSnowman::create(_snowman);
    addChild(_decoration);
    _decoration->setPBase(_scene);
    _decoration->setJson(_layout);
    _decoration->initInfomation(_snowman);
}

void Snowman::initGlove() {
    QZSprite* left = _layout->getSubSprite("gloveL");
    QZSprite* right = _layout->getSubSprite("gloveR");
    _gesture = MulGestureSprite::create(left, right);
    if (!_gesture) {
        Log::print(kTag, "the layout lacks \"gloveL\" or \"gloveR\": no rub gesture");
        return;
    }
    _gesture->setPosition(left->getPosition());
    _layout->addChild(_gesture, kGloveZOrder);
    const float middle = getSnowmanBottomPos();
    const Rect visible = VisibleRect::getVisibleRect();
    // The two touch areas meet at the middle of the snowman picture. With the middle at 500 and a
    // visible width of 1000, the left one spans x 0 to 500 and the right one 500 to 750, both over
    // the full visible height.
    _gesture->setTouchRect(Rect(0, 0, middle, visible.size.height),
                           Rect(middle, 0, visible.size.width * 0.25f, visible.size.height));
    _gesture->setTouchListener([this](float dt) { playMakeFinished(dt); });
    _gesture->setTouchIntervalListenver([this] { dealWithSnow(kSnowRubStep); });
}

void Snowman::initSquirrel() {
    _squirrel = _layout->getSubSprite("bg002");
    if (!_squirrel) return;
    _squirrel->setOnClick([this](Node* node, QZTouchEvent* event) { onClickSquirrel(node, event); });
    _squirrel->setClickAble(true);
    _squirrel->noClickMoveEffect();
    playSquirrelBreath();
}

void Snowman::playSquirrelBreath() {
    // The scales are absolute, so the loop can be stopped at any point and started again without
    // the squirrel's size drifting.
    _squirrel->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(1, 1, 0.9f), ScaleTo::create(1, 1, 0.95f), ScaleTo::create(1, 1, 1))));
}

Node* Snowman::snowmanLayer() const {
    return _layout->getSubLayer("snowmanLayer");
}

ProgressStar Snowman::getProgressState() const {
    // The scene's count wins when there is a scene; the stored one only serves a layer without it.
    return _scene ? _scene->getProgressStarNum() : _progressState;
}

void Snowman::setProgressState(ProgressStar stars) {
    _progressState = stars;
    if (_scene) _scene->setProgressStarNum(stars, true, true);
}

MarkDeco* Snowman::getMark(int position, bool byStorage) const {
    return _decoration ? _decoration->getMark(position, byStorage) : nullptr;
}

void Snowman::hideScrollLayer() {
    if (_decoration) _decoration->hideScrollLayer();
}

float Snowman::getSnowmanBottomPos() const {
    return _staticSnowman->getBoundingBox().getMidX();
}

void Snowman::setGuestureVisible(bool visible) {
    if (_gesture) _gesture->setGuestureVisible(visible);
}

// ---------------------------------------------------------------- growing and rubbing

void Snowman::changePos(float) {
    if (!_shadow) return;
    if (!_switched) {
        // Until the skeleton takes over, the shadow follows the picture sideways only and keeps
        // the height the layout gave it.
        _shadow->setPositionX(_staticSnowman->getPositionX());
        return;
    }
    // The skeleton and the shadow may have different parents, so the point goes through world
    // space. The shadow sits 15 above the skeleton's position, and since that position includes
    // the hops, it hops along.
    const Vec2 world = _snowman->getParent()->convertToWorldSpace(_snowman->getPosition()) + Vec2(0, 15);
    _shadow->setPosition(_shadow->getParent()->convertToNodeSpace(world));
}

void Snowman::makeSnowman(Tools*) {
    Common::playSound(kPourSound);
    // Pours count from 1 while _stages counts from 0. On the third pour before is 2, so current is
    // _stages[1] and next is _stages[2]. The first pour has no current, and a pour beyond the last
    // stage has no next, so the pile then stays as it is.
    const int before = _enterTimes;
    QZSprite* current = before > 0 && before <= static_cast<int>(_stages.size())
                            ? _stages[static_cast<size_t>(before - 1)]
                            : nullptr;
    _enterTimes = before + 1;
    QZSprite* next = _enterTimes <= static_cast<int>(_stages.size())
                         ? _stages[static_cast<size_t>(_enterTimes - 1)]
                         : nullptr;
    if (next) {
        // The old stage starts to fade at 0.7 s, while the new one fades in from 0.5 to 0.8 s. The
        // overlap keeps the pile from vanishing between two stages.
        if (current) current->runAction(Sequence::create(DelayTime::create(0.7f), FadeOut::create(kFade)));
        if (_shadow && !_shadow->isVisible()) {
            _shadow->setVisible(true);
            _shadow->setOpacity(0);
            _shadow->runAction(Sequence::create(DelayTime::create(0.7f), FadeIn::create(kFade)));
        }
        next->setVisible(true);
        next->setOpacity(0);
        next->setPositionX(_staticSnowman->getPositionX());
        next->runAction(Sequence::create(
            DelayTime::create(0.35f), call([this, next] {
                // The puff starts 150 below the picture's position (100 - 250), then 50 below,
                // then 50 above. The offset grows when a puff plays, not when the pour is made.
                const Vec2 world =
                    _staticSnowman->getParent()->convertToWorldSpace(_staticSnowman->getPosition()) +
                    Vec2(0, s_digOffset - 250);
                s_digOffset += 100;
                ParticleSystem* puff =
                    PUtils::playParticle("dig.plist", next, next->convertToNodeSpace(world), 10, -1);
                if (puff) puff->setAutoRemoveOnFinish(true);
            }),
            DelayTime::create(0.15f), FadeIn::create(kFade)));
    }
    // Clearing _drift at once keeps a later pour from starting a second removal; the action
    // already holds its own pointer to the node.
    if (_enterTimes >= 5 && _drift) {
        _drift->runAction(Sequence::create(FadeOut::create(0.5f), removeFromLayout(_layout, _drift)));
        _drift = nullptr;
    }
}

void Snowman::rubFade(Node* node, int delta) {
    auto found = _fadeTargets.find(node);
    // A rub that arrives during a fade continues from that fade's target, not from the opacity
    // reached so far. From 255 the first rub aims at 210; if the second comes while the node is at
    // 230, it aims at 165 instead of 185, so quick rubbing loses nothing. With no rub fade
    // running, the real opacity counts, and a stored target is ignored.
    const int from =
        found != _fadeTargets.end() && node->getActionByTag(kRubFadeTag) ? found->second : node->getOpacity();
    const int to = std::max(0, std::min(255, from + delta));
    _fadeTargets[node] = to;
    node->stopActionByTag(kRubFadeTag);
    Action* fade = FadeTo::create(kFade, static_cast<uint8_t>(to));
    fade->setTag(kRubFadeTag);
    node->runAction(fade);
}

void Snowman::dealWithSnow(SnowState state) {
    for (QZSprite* stage : _stages) {
        if (!stage->getParent()) continue;
        switch (state) {
            case kSnowFadeOutAndRemove:
                // A rub fade still running would set the opacity against the fade-out, so it is
                // stopped first.
                stage->stopActionByTag(kRubFadeTag);
                stage->runAction(Sequence::create(FadeOut::create(kFade), removeFromLayout(_layout, stage)));
                break;
            case kSnowHide:
                stage->setVisible(false);
                break;
            case kSnowRubStep:
                rubFade(stage, -kRubOpacityStep);
                break;
        }
    }
    // The picture gains what each stage loses: five steps bring it from 0 to 225, and
    // playMakeFinished fades in the rest.
    if (state == kSnowRubStep) rubFade(_staticSnowman, kRubOpacityStep);
}

void Snowman::playMakeFinished(float) {
    // The gloves are hidden before the stages are faded out and removed.
    setGuestureVisible(false);
    if (_tools) _tools->setBoxVisible(true, 1.2f);
    dealWithSnow(kSnowFadeOutAndRemove);
    Common::playSound(kFinishedSound);
    _staticSnowman->stopActionByTag(kRubFadeTag);
    // The delay lets the stages finish their own 0.3 s fade-out before the picture becomes whole.
    // The rubbish and the star wait until the magic effect has run its duration; a missing
    // particle or a negative duration gives no wait.
    _staticSnowman->runAction(Sequence::create(
        DelayTime::create(0.3f), FadeIn::create(kFade), call([this] {
            ParticleSystem* magic =
                PUtils::playParticelFromNodeCenter("magic003.plist", _staticSnowman, kParticleZOrder, -1);
            const float wait = magic ? std::max(0.0f, magic->getDuration()) : 0.0f;
            _staticSnowman->runAction(Sequence::create(DelayTime::create(wait), call([this] {
                                                           dealWithLeaf(false);
                                                           setProgressState(1);
                                                       })));
        })));
}

// ---------------------------------------------------------------- rubbish and the box

void Snowman::dealWithLeaf(bool prepare) {
    for (QZSprite* piece : _rubbish) {
        piece->setLocalZOrder(kRubbishZOrder);
        if (prepare) {
            // The place saved here is the one onTouchEnd sends a missed piece back to, so
            // preparation has to come before any drag.
            piece->saveCurrentPosition();
            piece->noClickMoveEffect();
            piece->setEnabled(false);
            continue;
        }
        PUtils::playNodeScaleAni(piece, 1, 1.5f);
        piece->setEnabled(true);
        piece->setMoveAble(true);
        piece->setOnTouchAble([this](Node* node, QZTouchEvent* event) { return onTouchLeaf(node, event); });
        piece->setOnWillMoveTo([this](Node* node, QZTouchEvent* event) { return onMoveLeaf(node, event); });
        piece->setOnTouchEnded([this](Node* node, QZTouchEvent* event) { onTouchEnd(node, event); });
    }
}

bool Snowman::onTouchLeaf(Node* node, QZTouchEvent*) {
    s_firstDragSound = true;
    // The counter keeps growing, so the piece touched last lies above the others (201, then 202);
    // onTouchEnd puts it back to 200.
    node->setLocalZOrder(++_rubbishZ);
    return true;
}

bool Snowman::onMoveLeaf(Node* node, QZTouchEvent* event) {
    QZSprite* box = _tools ? _tools->getBox() : nullptr;
    // The mark decides in onTouchEnd between a throw and a return. Testing it first means that one
    // piece ends its touch here only once, however many moves still arrive over the box.
    if (box && node->getUserData() != kThrownMark && PUtils::isOneCollideWithOne(node, box, 0, 0, 0, 200)) {
        node->setUserData(kThrownMark);
        if (QZBase* base = QZBase::convertToQZBase(node); base && event) base->endThisTouch(event->touch);
    }
    // onTouchLeaf sets the flag again at each touch, so the sound comes once per drag, on its
    // first move, and not on every move.
    if (s_firstDragSound) {
        s_firstDragSound = false;
        Common::playSound(kFirstDragSound);
    }
    return true;
}

void Snowman::onTouchEnd(Node* node, QZTouchEvent*) {
    node->setLocalZOrder(kRubbishZOrder);
    QZBase* base = QZBase::convertToQZBase(node);
    if (!base) return;
    QZSprite* box = _tools ? _tools->getBox() : nullptr;
    // A piece that never met the box, or that is let go when there is no box, glides back to its
    // saved place.
    if (node->getUserData() != kThrownMark || !box) {
        base->setEnabled(false);
        base->restoreSavedPosition(0.3f, false, true, false, 0, nullptr);
        return;
    }
    Common::playSound(kThrowSound);
    base->setEnabled(false);
    const Rect boxBox = box->getBoundingBox();
    // The piece flies to a point 80 above the middle of the box's top edge, then drops 200 into
    // it. The point passes through world space because the box and the piece may have different
    // parents.
    const Vec2 world = box->getParent()->convertToWorldSpace(Vec2(boxBox.getMidX(), boxBox.getMaxY() + 80));
    const Vec2 target = node->getParent()->convertToNodeSpace(world);
    node->stopAllActions();
    node->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.3f, target), RotateBy::create(0.3f, 540)),
        Spawn::create(MoveBy::create(0.3f, Vec2(0, -200)), RotateBy::create(0.3f, 540)), call([this, node] {
            // The piece leaves the list before the next action removes the node, so _rubbish keeps
            // no pointer to a removed piece. The count rises on landing, not on release, so pieces
            // still in flight are not counted.
            _rubbish.erase(std::remove(_rubbish.begin(), _rubbish.end(), node), _rubbish.end());
            ++_garbage;
            if (_tools && _tools->getBox()) playAni(_tools->getBox(), _garbage);
            if (_scene) _scene->stopMoveFingerTips();
        }),
        removeFromLayout(_layout, node)));
}

void Snowman::playAni(Node* node, int count) {
    if (!node) return;
    node->stopActionByTag(PUtils::kTagScalePulse);
    QZBase* base = QZBase::convertToQZBase(node);
    // The pulse just stopped may have left the box enlarged, so the saved scale is preferred;
    // starting from the current one could make the box grow with each piece.
    const float scale = base && base->getSavedScale() > 0 ? base->getSavedScale() : node->getScale();
    std::vector<FiniteTimeAction*> steps{DelayTime::create(0.3f), call([node] {
                                             ParticleSystem* magic = PUtils::playParticelFromNodeCenter(
                                                 "magic.plist", node, kParticleZOrder, -1);
                                             if (magic) magic->setGlobalZOrder(100);
                                         })};
    for (int i = 0; i < 3; ++i) {
        steps.push_back(ScaleTo::create(0.15f, scale * 1.1f));
        steps.push_back(ScaleTo::create(0.15f, scale));
    }
    // Added as the last step, so the walk begins only after the 0.3 s delay and three pulses of
    // 0.3 s, 1.2 s in all.
    if (count >= kRubbishToClean) steps.push_back(call([this] { switchToDeco(); }));
    Action* pulse = Sequence::create(steps);
    pulse->setTag(PUtils::kTagScalePulse);
    node->runAction(pulse);
}

FiniteTimeAction* Snowman::removeFromLayout(QZLayerJson* layout, Node* node) {
    return CallFunc::create([layout, node] {
        // The name is looked up when the action runs, not when it is created. It is copied because
        // the returned pointer may belong to the very entry that removeSubNode deletes. A node
        // without a name in the layout is simply detached from its parent.
        const char* key = layout ? layout->getSubKeyByNode(node) : nullptr;
        if (key) {
            const std::string name = key;
            layout->removeSubNode(name.c_str(), true);
        } else {
            node->removeFromParentAndCleanup(true);
        }
    });
}

// ---------------------------------------------------------------- the walk and the clicks

FiniteTimeAction* Snowman::walkAction(FiniteTimeAction* move) {
    // The four turns add up to zero (-10 + 10 + 10 - 10), so the node ends upright. The three hops
    // have no displacement of their own; only the given move carries the node along.
    auto* rock = Sequence::create(RotateBy::create(0.5f, -10), RotateBy::create(0.5f, 10),
                                  RotateBy::create(0.5f, 10), RotateBy::create(0.5f, -10));
    return Spawn::create(rock, JumpBy::create(1.5f, Vec2(0, 0), 40, 3), move);
}

void Snowman::switchToDeco() {
    if (_tools) _tools->setBoxVisible(false, 1.2f);
    Node* layer = snowmanLayer();
    const Vec2 stage(layer->getContentSize().width / 2, 0);
    // After 1 s the picture hops 800 to the left for 2 s, and only then does the skeleton appear
    // and take 2 s to reach the middle.
    _staticSnowman->runAction(Sequence::create(
        DelayTime::create(1), call([] { Common::playSound(kWalkSound); }),
        walkAction(MoveBy::create(2, Vec2(-800, 0))), call([this, stage] {
            _snowman->setVisible(true);
            // From here changePos ties the shadow to the skeleton instead of the picture.
            _switched = true;
            Common::playSound(kWalkSound);
            _snowman->runAction(Sequence::create(
                walkAction(MoveTo::create(2, stage)), call([this] {
                    Node* layer = snowmanLayer();
                    if (_decoration && _decoration->getList()) _decoration->getList()->show(1.5f, 165);
                    const Vec2 above = _snowman->getPosition() + Vec2(0, 250);
                    ParticleSystem* change = PUtils::playParticle("snowchange.plist", layer, above, 100, -1);
                    PUtils::playParticle("snowman002.plist", layer, above, 200, -1);
                    Common::playSound(kFinishedSound);
                    _snowman->playAnimation("aniClick", false, 0);
                    // Queued behind the single "aniClick" run, so the skeleton falls back into its
                    // idle loop by itself.
                    _snowman->addAnimation("aniIdle", true, 0, 0);
                    Common::playSound(kArrivedSound);
                    const float wait = change ? std::max(0.0f, change->getDuration()) : 0.0f;
                    layer->runAction(Sequence::create(
                        DelayTime::create(wait), call([this] {
                            // Clicks are enabled only once the change effect has run its duration,
                            // and on the layer that holds the skeleton rather than on the skeleton
                            // itself.
                            auto* clicks = QZBase::convertToQZBase(snowmanLayer());
                            if (!clicks) return;
                            clicks->noClickMoveEffect();
                            clicks->setClickAble(true);
                            clicks->setOnClick([this](Node* n, QZTouchEvent* e) { onClickSnowman(n, e); });
                        })));
                })));
        })));
}

void Snowman::onClickSnowman(Node* node, QZTouchEvent* event) {
    if (!QZUtils::canClick("clickSnowman", 1200)) return;
    Common::playSound(kClickSound);
    if (!node || !event) return;
    Rect box = node->getBoundingBox();
    // Trims the layer's box to the part where the snowman stands: 200 off the left, 150 off the
    // right and 200 off the top. A box from 0 to 1000 wide and 800 high leaves x 200 to 850 and y
    // 0 to 600. A tap outside it still plays the sound but starts no animation.
    box.origin.x += 200;
    box.size.width -= 350;
    box.size.height -= 200;
    if (!box.containsPoint(event->point)) return;
    _snowman->playAnimation("aniClick", false, 0);
    _snowman->addAnimation("aniIdle", true, 0, 0);
}

void Snowman::onClickSquirrel(Node*, QZTouchEvent*) {
    // The breathing loop must stop before the jump, and the squirrel takes no clicks for those 0.6
    // s, so jumps cannot pile up. The breathing starts anew afterwards.
    _squirrel->stopAllActions();
    _squirrel->setEnabled(false);
    _squirrel->runAction(Sequence::create(JumpBy::create(0.6f, Vec2(0, 0), 80, 2), call([this] {
                                              _squirrel->setEnabled(true);
                                              playSquirrelBreath();
                                          })));
}
