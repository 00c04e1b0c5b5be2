/*
 * Runs a scene in which three sand bags are poured into a bottle in turn and the filled bottle is
 * then decorated. Touching a bag opens the cap, and dragging it onto the mouth starts a timed
 * pour. Each pour ends in onPourEnd, which advances _colorIndex, and the bag's return runs
 * resetColorState to offer the next bag or, past index 2, to switch to decorating. Decorations
 * become children of the bottle skeleton, bound to one of its bones and recorded in the side
 * panel's stack. Next hands the finished bottle to the show scene through a game command, and
 * onExit detaches it before clean-up reaches it.
 */
#include "game/scenes/P004_Game.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P004_Select.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/P004BottleCommand.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/ProgressBar.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "skeleton/Animation.h"
#include "skeleton/BoundingBoxAttachment.h"

namespace {

const char* const kTag = "P004_Game";
// A namespace-scope object, so its constructor runs during static initialisation with this scene's
// number and factory.
const PLoader g_loader(GameP004Game, &P004_Game::createSceneNode, nullptr);

const engine::Color3B kBagIdle(128, 128, 128);
const engine::Color3B kBagCurrent(255, 255, 255);

// A missing skeleton or animation gives 0 seconds, so a sequence timed by it still runs through,
// with no wait.
float animationSeconds(QZSkeletonAnimation* skeleton, const char* name) {
    const skel::Animation* animation = skeleton ? skeleton->getAnimation(name) : nullptr;
    return animation ? animation->getDuration() : 0;
}

// The "box01" polygon of the skeleton's present pose, in its node space; empty without one.
const std::vector<float>* boxPolygon(QZSkeletonAnimation* skeleton) {
    if (!skeleton) return nullptr;
    // The bounds are refreshed on every call because the outline moves with the animation. The
    // result points into the skeleton's own data, so callers use it at once and do not keep it.
    const skel::SkeletonBounds& bounds = skeleton->updateBounds();
    for (size_t i = 0; i < bounds.getCount(); ++i)
        if (bounds.getBox(i) && bounds.getBox(i)->getName() == P004_Game::kBoxSlot)
            return &bounds.getPolygon(i);
    return nullptr;
}

}  // namespace

engine::Node* P004_Game::createSceneNode(void* parameter) {
    return createWithParameter<P004_Game>(parameter);
}

// Null gives the first bottle and an out-of-range number the nearest end, so the layout file name
// is built from a number within the two limits.
int P004_Game::bottleFromParameter(const int* parameter) {
    if (!parameter) return kBottleFirst;
    // Only the choice scene sends a number; any other keeps a layout that exists.
    return std::min(kBottleLast, std::max(kBottleFirst, *parameter));
}

// Returns the star count to show, or 0 for no change. The kinds 5, 5, 7, 9 in that order give 2,
// 2, 0, 3: a repeat of the first kind still answers 2, the second distinct kind changes nothing
// and the third gives 3. After that the list is full and the answer stays 0.
int P004_Game::recordKind(std::vector<int>& kinds, int kind) {
    if (kinds.size() >= 3) return 0;
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    if (kinds.size() == 1) return 2;
    if (kinds.size() == 3) return 3;
    return 0;
}

// The point must be in the skeleton's node space. A skeleton without the box contains no point.
bool P004_Game::isContainsPoint(QZSkeletonAnimation* skeleton, const engine::Vec2& point) {
    const std::vector<float>* polygon = boxPolygon(skeleton);
    return polygon && skel::SkeletonBounds::polygonContainsPoint(*polygon, point.x, point.y);
}

QZSprite* P004_Game::getCap() const {
    return _bottleLayout ? _bottleLayout->getSubSprite("gaizi") : nullptr;
}

bool P004_Game::init() {
    if (!PBase::init()) return false;
    if (_sceneParameter) {
        // The parameter is a heap int that this scene owns once it arrives. It is cast back to its
        // real type before the delete, and the pointer is cleared so that nothing reads or frees
        // it again.
        int* number = static_cast<int*>(_sceneParameter);
        _bottleNumber = bottleFromParameter(number);
        delete number;
        _sceneParameter = nullptr;
    }
    initSceneJson(kLayoutFile);
    initBottle(_bottleNumber);
    scheduleUpdate();
    return true;
}

// The early returns leave the bottle's members unset, which is why the other methods test them
// before use.
void P004_Game::initBottle(int bottle) {
    engine::Node* place = _layout ? _layout->getSubNode("layer_bottle") : nullptr;
    if (!place) {
        engine::Log::print(kTag, "no \"layer_bottle\" in %s", kLayoutFile);
        return;
    }
    char file[64];
    std::snprintf(file, sizeof(file), kBottleLayoutFormat, bottle);
    _bottleLayout = QZLayerJson::create(file);
    if (!_bottleLayout) return;
    // The bottle layout takes the placeholder's position, parent and z order, so it sits among its
    // siblings just where the scene layout reserved room.
    _bottleLayout->setPosition(place->getPosition());
    place->getParent()->addChild(_bottleLayout, place->getLocalZOrder());

    _bottle = _bottleLayout->getSubSprite("bottle");
    _picture = _bottleLayout->getSubSprite("picture");
    _finishedBottle = _bottleLayout->getSubNode("layer_sk");
    if (_finishedBottle) _finishedBottle->setVisible(false);
    _bottleSkeleton = _bottleLayout->getSubSkeleton("YQSpine_bottle");
    if (_bottleSkeleton) {
        _bottleSkeleton->setToSetupPose();
        _bottleSkeleton->updateWorldTransform();
        // The tag is the toggle read by onClickBottle; starting at 1 makes the first tap play
        // "aniClick1".
        _bottleSkeleton->setUserTag(1);
        _bottleSkeleton->noClickMoveEffect();
        _bottleSkeleton->setOnClick([this](engine::Node* n, QZTouchEvent* e) { onClickBottle(n, e); });
    }
    for (int i = 1; i <= kBagCount; ++i) {
        QZSkeletonAnimation* bag = _bottleLayout->getSubSkeleton(P004_Select::bottleName(i).c_str());
        _bags[i - 1] = bag;
        if (!bag) continue;
        // This is the resting place that backColor returns the bag to, so it is saved before the
        // bag can be dragged.
        bag->saveCurrentPosition();
        bag->noClickMoveEffect();
        // The bag follows the finger to the bottle's mouth.
        bag->setMoveAble(true);
        bag->setRelativeMove(true);
        bag->setOnTouchAble([this](engine::Node* n, QZTouchEvent* e) { return onColorTouchAble(n, e); });
        bag->setOnMoving([this](engine::Node* n, QZTouchEvent* e) { onColorTouchMove(n, e); });
        bag->setOnTouchEnded([this](engine::Node* n, QZTouchEvent* e) { onColorTouchEnd(n, e); });
        // Tags count from 1 while _bags counts from 0. The tag 3 later marks the last bag, whose
        // pour seals the cap.
        bag->setUserTag(static_cast<float>(i));
    }
    if (_picture && _picture->getParent()) {
        _picture->setVisible(false);
        // The fill is built from the same texture and rectangle as the hidden picture and copies
        // its anchor, scale and position, so the rising level uncovers that picture in place. The
        // picture node itself remains as the target of the finger hint.
        engine::Sprite* bar =
            engine::Sprite::createWithTexture(_picture->getTexture(), _picture->getTextureRect());
        _fill = engine::ProgressTimer::create(bar);
        if (_fill) {
            _fill->setType(engine::ProgressTimer::Type::BAR);
            // A midpoint at the bottom and a change rate of (0, 1) make the bar grow upward at
            // full width: at 40 percent the lower 40 percent of the picture shows.
            _fill->setMidpoint(engine::Vec2(0.5f, 0));
            _fill->setBarChangeRate(engine::Vec2(0, 1));
            _fill->setAnchorPoint(_picture->getAnchorPoint());
            _fill->setScaleX(_picture->getScaleX());
            _fill->setScaleY(_picture->getScaleY());
            _fill->setPosition(_picture->getPosition());
            _fill->setPercentage(0);
            _picture->getParent()->addChild(_fill, _picture->getLocalZOrder());
        }
    }
    if (QZSprite* cap = getCap()) {
        cap->setUserTag(kCapClosed);
        // Saved while the cap is still on the bottle, since moveCap(true) brings it back to these
        // values.
        cap->saveCurrentProperties();
    }
    if (engine::Node* pos = _bottleLayout->getSubNode("YQSpine_pos")) {
        // The node only marks where a bag stands while pouring; its position is kept and the node
        // is hidden.
        _pourPoint = pos->getPosition();
        pos->setVisible(false);
    }
    // Comes last because it switches the bags and aims the hint at the picture, both of which have
    // just been set up.
    resetColorState();
}

void P004_Game::startBagHint() {
    // _colorIndex counts from 0 and getBag from 1, so index 0 hints at bag 1.
    QZSkeletonAnimation* bag = getBag(_colorIndex + 1);
    if (!bag || !_picture) return;
    delayStartMoveFingerTipsForever(PUtils::getPositionWorld(bag), PUtils::getPositionWorld(_picture), 1, 6);
}

void P004_Game::resetColorState() {
    // The layouts are enabled first and the bags disabled after, so that the general enabling
    // cannot leave a bag of another turn active. With _colorIndex 1, only bag 2 is then lit and
    // enabled.
    if (_layout) _layout->setEnabled(true, true);
    if (_bottleLayout) _bottleLayout->setEnabled(true, true);
    for (QZSkeletonAnimation* bag : _bags) {
        if (!bag) continue;
        bag->setEnabled(false, true);
        bag->setColor(kBagIdle);
    }
    // Index 3 means that all three pours are done. Setting it to -1 afterwards makes any later
    // call stop at the next test, so the change to decorating happens once.
    if (_colorIndex > 2) {
        endColor();
        initDeco();
        _colorIndex = -1;
        return;
    }
    if (_colorIndex < 0) return;
    if (QZSkeletonAnimation* bag = getBag(_colorIndex + 1)) {
        bag->setEnabled(true, true);
        bag->setColor(kBagCurrent);
    }
    startBagHint();
}

bool P004_Game::onColorTouchAble(engine::Node* node, QZTouchEvent* /*event*/) {
    if (node) node->setGlobalZOrder(1);
    Common::sound.play("P004:022");
    // Input stays off while a bag is in hand, so no second bag can be picked up. resetColorState
    // turns it on again once the bag is back.
    if (_layout) _layout->setEnabled(false, true);
    if (_bottleLayout) _bottleLayout->setEnabled(false, true);
    stopMoveFingerTips();
    moveCap(false);
    return true;
}

// The cap goes from closed to open to sealed and never back. A call that does not fit the present
// state does nothing, so picking up a second bag, or the same one again, does not lift the cap
// twice.
void P004_Game::moveCap(bool close) {
    QZSprite* cap = getCap();
    if (!cap) return;
    if (!close) {
        if (cap->getUserTag() != kCapClosed) return;
        Common::sound.play("P004:020");
        cap->setUserTag(kCapOpen);
        cap->runAction(engine::Sequence::create(
            engine::Spawn::create(
                {engine::EaseExponentialIn::create(engine::MoveBy::create(0.5f, engine::Vec2(-80, 150))),
                 engine::EaseExponentialIn::create(engine::RotateBy::create(0.5f, -15))}),
            engine::CallFunc::create([cap] {
                QZUtils::playParticle(
                    "particles/hint.plist", cap, 100, true, false,
                    engine::Vec2(cap->getContentSize().width / 2, cap->getContentSize().height / 2), 1, 0);
                // The bob goes 15 up and 15 down in two seconds with no net shift, and repeats
                // until the cap is sealed.
                cap->runAction(engine::RepeatForever::create(
                    engine::Sequence::create(engine::MoveBy::create(1.0f, engine::Vec2(0, 15)),
                                             engine::MoveBy::create(1.0f, engine::Vec2(0, -15)))));
            })));
        return;
    }
    if (cap->getUserTag() != kCapOpen) return;
    Common::sound.play("P004:021");
    cap->setUserTag(kCapSealed);
    // The endless bob must end before the return starts, or it would go on shifting the cap on its
    // way back.
    cap->stopAllActions();
    cap->restoreSavedPosition(0.5f);
    cap->restoreSavedRotation(0.5f);
}

void P004_Game::onColorTouchMove(engine::Node* node, QZTouchEvent* event) {
    auto* bag = dynamic_cast<QZSkeletonAnimation*>(node);
    // The user string is a latch: once a pour has begun, further moves of the same bag are ignored
    // and the pour cannot start twice.
    if (!bag || !_bottleLayout || bag->getUserString() == kPourUserString) return;
    engine::Node* area = bag->getChildByName("Panel_rect");
    engine::Node* mouth = _bottleLayout->getSubNode("bottle_rect");
    // Both areas are compared in world space because they belong to different parents.
    if (!area || !mouth || !PUtils::getRectWorld(area).intersectsRect(PUtils::getRectWorld(mouth))) return;
    bag->setUserString(kPourUserString);
    const float d = animationSeconds(bag, "animation");
    bag->stopAllActions();
    // With an animation of 2 seconds, the bag reaches the pour point at 0.1 s, onPourStart runs at
    // 0.6 s and onPourEnd at 2.6 s.
    bag->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.1f, _pourPoint), engine::DelayTime::create(0.5f),
         engine::CallFunc::create([this, bag, d] { onPourStart(bag, d); }), engine::DelayTime::create(d),
         engine::CallFunc::create([this, bag] { onPourEnd(bag); })}));
    // The finger lets go here so that it cannot drag the pouring bag. The latch is already set, so
    // a touch-end call for this bag returns without sending it home.
    if (event && event->touch) bag->endThisTouch(event->touch);
}

void P004_Game::onPourStart(QZSkeletonAnimation* bag, float seconds) {
    bag->setPosition(_pourPoint);
    // The decoration panel follows the pouring: its cells decode on the workers meanwhile.
    if (!_panelPreloaded) {
        _panelPreloaded = true;
        ScrollItem::asyncPreload("P004_deco_", kDecoCells);
    }
    if (_fill) {
        engine::Node* sand = engine::Node::create();
        sand->setName(kSandNodeName);
        sand->setPosition(_fill->getContentSize().width / 2, 0);
        _fill->addChild(sand, 1);
        QZUtils::playParticle("particles/sand002.plist", sand, 0, true, false, engine::Vec2(), 1, 0);
        // The level rises for as long as the bag's animation lasts. _colorIndex still names the
        // current pour here; onPourEnd increases it afterwards.
        _fill->runAction(engine::ProgressTo::create(seconds, fillPercentAfterPour(_colorIndex)));
    }
    Common::sound.play("P004:024");
    bag->playAnimation("animation", false, 0);
    Common::sound.play("P004:012");
}

// Keeps the sand particles on the surface of the rising fill: at 40 percent of a picture 200 high
// they sit at y 80. The sand node exists only during a pour, so in between there is nothing to
// move.
void P004_Game::update(float /*dt*/) {
    if (!_fill) return;
    if (engine::Node* sand = _fill->getChildByName(kSandNodeName))
        sand->setPositionY(_fill->getPercentage() / 100.0f * _fill->getContentSize().height);
}

void P004_Game::onPourEnd(QZSkeletonAnimation* bag) {
    if (bag->getUserTag() == 3)
        QZUtils::playParticle("particles/bottle.plist", bag, 0, true, true, engine::Vec2(), 1, 0);
    if (engine::Node* neck = _bottleLayout ? _bottleLayout->getSubNode("pingkou") : nullptr)
        QZUtils::playParticle("particles/sandover.plist", neck, 0, true, true, engine::Vec2(), 1, 0);
    Common::sound.play("P004:015");
    if (_fill) _fill->removeChildByName(kSandNodeName, true);
    // Must come before backColor, whose last step reads the index to choose the next bag.
    ++_colorIndex;
    setProgressStarNum(1, true, true);
    backColor(bag);
}

// Serves both a finished pour and a bag dropped too early. In the second case _colorIndex has not
// changed, so the same bag is offered again.
void P004_Game::backColor(QZSkeletonAnimation* bag) {
    if (!bag) return;
    // The tag alone is not enough: a third bag released before pouring must leave the cap open for
    // another try.
    if (bag->getUserTag() == 3 && bag->getUserString() == kPourUserString) moveCap(true);
    for (QZSkeletonAnimation* each : _bags)
        if (each) each->setEnabled(false, true);
    // After a pour this runs inside the bag's own sequence, as its last step, so no part of the
    // pour is cut short.
    bag->stopAllActions();
    bag->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, bag->getSavedPosition()),
                                            engine::CallFunc::create([this, bag] {
                                                bag->setGlobalZOrder(0);
                                                Common::sound.play("P004:023");
                                                resetColorState();
                                            })));
}

void P004_Game::onColorTouchEnd(engine::Node* node, QZTouchEvent* /*event*/) {
    auto* bag = dynamic_cast<QZSkeletonAnimation*>(node);
    // A bag that is already pouring is left to its sequence, which brings it back itself.
    if (!bag || bag->getUserString() == kPourUserString) return;
    bag->setGlobalZOrder(0);
    backColor(bag);
}

// Runs once, after the third bag is back, and swaps the poured picture for the animated bottle.
// The fill is final by then, so the per-frame update stops.
void P004_Game::endColor() {
    unscheduleUpdate();
    if (engine::Node* pic = _bottleLayout ? _bottleLayout->getSubNode("layer_pic") : nullptr)
        pic->setVisible(false);
    if (_finishedBottle) _finishedBottle->setVisible(true);
    if (_bottleSkeleton) {
        _bottleSkeleton->playAnimation("aniIdle", true, 0);
        QZUtils::playParticle("particles/snowchange.plist", _bottleSkeleton, 0, true, false,
                              engine::Vec2(0, 250), 1, 0);
        QZUtils::playParticle("particles/bottlechange.plist", _bottleSkeleton, 1, true, false,
                              engine::Vec2(0, 250), 1, 0);
    }
    if (_bottleLayout && _finishedBottle) {
        // The inverse scale cancels the finished bottle's own: at 0.5 the layout grows to 2, and
        // the product is 1. A scale of 0 is replaced by 1 to avoid dividing by zero.
        const float scale = _finishedBottle->getScale() != 0 ? 1.0f / _finishedBottle->getScale() : 1.0f;
        _bottleLayout->runAction(engine::Spawn::create(
            {engine::EaseExponentialIn::create(engine::ScaleTo::create(0.5f, scale)),
             engine::EaseExponentialIn::create(engine::MoveBy::create(0.5f, engine::Vec2(180, 0)))}));
    }
    if (QZLayer* container = _bottleLayout ? _bottleLayout->getSubLayer("container") : nullptr) {
        container->setEnabled(false, true);
        container->runAction(engine::Sequence::create(
            engine::EaseExponentialIn::create(engine::MoveBy::create(0.5f, engine::Vec2(300, 0))),
            engine::Hide::create()));
    }
    // Input is off for one second, longer than the half-second moves started above, so nothing can
    // be touched while it is still sliding.
    setEnabled(false, true);
    scheduleOnce([this](float) { setEnabled(true, true); }, 1.0f, "P004_Game::enable");
}

void P004_Game::initDeco() {
    initSrcoll();
}

void P004_Game::initSrcoll() {
    // An existing panel is kept, so a repeated call cannot add a second one or lose the stack of
    // placed pieces.
    if (_panel || !_layout) return;
    _panel = ScrollLayer::create("P004_deco_", kScrollDragLeft, kDecoCells, true, true);
    if (!_panel) return;
    _panel->setPosition(getSidePanelPosition(_layout));
    _panel->setScrollItemTouchAbleEvent([](engine::Node*, QZTouchEvent*, QZScrollLayer*) { return true; });
    // No collision is reported during a drag; whether the piece lands is decided on release, in
    // onScrollItemTouchEnd.
    _panel->setScrollItemMovingCollisionEvent(
        [](engine::Node*, QZTouchEvent*, QZScrollLayer*) { return false; });
    _panel->setScrollItemTouchEndedEvent(
        [this](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemTouchEnd(n, e, l); });
    _panel->setClickCancelItemEvent(
        [this](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickCancelItem(n, e, l); });
    _panel->setClickScrollItemEvent(
        [this](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemClick(n, e, l); });
    _layout->addChild(_panel, 9999);
    _panel->show(0.5f, 65);
}

void P004_Game::onScrollItemClick(engine::Node* node, QZTouchEvent* /*event*/, QZScrollLayer* /*list*/) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (!cell) return;
    DecorSprite* sprite = DecorSprite::create(cell->getItemFilePath());
    if (!sprite) return;
    // The cell's index is the decoration's kind, which refreshStar later reads back from this tag.
    sprite->setUserTag(static_cast<float>(cell->getItemIndex()));
    addDeco(sprite, true);
}

void P004_Game::onScrollItemTouchEnd(engine::Node* node, QZTouchEvent* /*event*/, QZScrollLayer* /*list*/) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    // Taps are left to onScrollItemClick; without this test a single tap could place two pieces.
    if (!cell || !icon || icon->isClick()) return;
    auto* dragged = dynamic_cast<DecorSprite*>(cell->getDragObject());
    if (!dragged) return;
    // Set before addDeco, because the kind is counted from the tag of the copy placed on the
    // bottle.
    dragged->setUserTag(static_cast<float>(cell->getItemIndex()));
    if (!addDeco(dragged, false)) return;
    // The bottle holds a copy now. The spent icon finishes its own way back unseen (the cell
    // removes it then); the dragged original goes at once.
    icon->setVisible(false);
    dragged->followNode(nullptr);
    dragged->removeFromParentAndCleanup(true);
}

// Draws points in the bottle's bounding box until one falls inside the outline. If the outline
// covers half the box, ten draws all miss about once in 1024 times. The limit on draws ends the
// search when there is no room, and *point is then left unchanged.
bool P004_Game::getRandPosition(engine::Vec2* point) {
    const std::vector<float>* polygon = boxPolygon(_bottleSkeleton);
    if (!_bottleSkeleton || !_finishedBottle || !polygon) return false;
    const engine::Rect box = _bottleSkeleton->getBoundingBox();
    const int w = static_cast<int>(box.size.width), h = static_cast<int>(box.size.height);
    for (int i = 0; i < kRandomPlaceDraws; ++i) {
        const engine::Vec2 local(box.getMinX() + static_cast<float>(QZUtils::randomInt(w)),
                                 box.getMinY() + static_cast<float>(QZUtils::randomInt(h)));
        // The box is taken in the finished bottle's space and the outline in the skeleton's, so
        // each draw goes through world space before the test.
        const engine::Vec2 inSkeleton =
            _bottleSkeleton->convertToNodeSpace(_finishedBottle->convertToWorldSpace(local));
        if (skel::SkeletonBounds::polygonContainsPoint(*polygon, inSkeleton.x, inSkeleton.y)) {
            if (point) *point = inSkeleton;
            return true;
        }
    }
    return false;
}

// A tapped sprite is placed itself at a random point, while a dragged one is tested where it was
// dropped and then cloned. False means that nothing stays on the bottle, and the caller keeps a
// dragged original.
bool P004_Game::addDeco(DecorSprite* sprite, bool random) {
    if (!sprite || !_bottleSkeleton || !_panel) return false;
    QZSprite* placed = nullptr;
    if (random) {
        engine::Vec2 point;
        if (!getRandPosition(&point)) {
            // A bottle without room inside its outline takes nothing rather than a piece at its
            // corner.
            engine::Log::print(kTag, "no place inside \"%s\" after %d draws: the decoration is refused",
                               kBoxSlot, kRandomPlaceDraws);
            return false;
        }
        sprite->setPosition(point);
        _bottleSkeleton->addChild(sprite, ++_zCounter);
        placed = sprite;
    } else {
        const engine::Vec2 inSkeleton = _bottleSkeleton->convertToNodeSpace(PUtils::getPositionWorld(sprite));
        // Overlapping the bottle is not enough: the piece's position must also lie inside the
        // outline, so one that only touches the edge is refused.
        if (!sprite->getContentRectInWorld().intersectsRect(_bottleSkeleton->getContentRectInWorld()) ||
            !isContainsPoint(_bottleSkeleton, inSkeleton))
            return false;
        placed = dynamic_cast<QZSprite*>(sprite->cloneToNode(_bottleSkeleton, ++_zCounter, false, true));
        if (!placed) return false;
    }
    placed->setScale(1);
    // The stack is asked before the piece is bound to the bone, so a refused piece can simply be
    // removed with no binding left behind.
    if (!_panel->addNodeIntoStack(placed)) {
        placed->removeFromParentAndCleanup(true);
        return false;
    }
    bindDeco(placed);
    placed->noClickMoveEffect();
    placed->setMoveAble(true);
    placed->saveCurrentPosition();
    placed->setOnTouchAble([this](engine::Node* n, QZTouchEvent* e) { return onDecoTouchAble(n, e); });
    placed->setOnWillMoveTo([](engine::Node*, QZTouchEvent*) { return true; });
    placed->setOnTouchEnded([this](engine::Node* n, QZTouchEvent* e) { onDecoTouchEnd(n, e); });
    QZUtils::playParticle(
        "particles/010bitdecorate.plist", placed, 0, true, false,
        engine::Vec2(placed->getContentSize().width / 2, placed->getContentSize().height / 2), 1, 0);
    refreshStar(static_cast<int>(placed->getUserTag()));
    // This counts pieces, while the stars count kinds: three copies of one decoration bring up
    // Next but ask for only 2 stars.
    if (_panel->getPutIntoStackNodeNumber() == 3) showNextButton(true, 0);
    Common::sound.play("P004:013");
    return true;
}

void P004_Game::bindDeco(QZSprite* sprite) {
    // The offset holds the piece where it is now while the bone carries it: a piece at (120, 300)
    // with the bone at (100, 250) gets (20, 50). It must be worked out anew after each drag.
    const engine::Vec2 offset = sprite->getPosition() - _bottleSkeleton->getBonePosition(kBottleBone);
    _bottleSkeleton->bindNodeToBone(sprite, kBottleBone, offset, false, 0, true, 1);
    runLittleDecoAction(sprite);
}

bool P004_Game::onDecoTouchAble(engine::Node* node, QZTouchEvent* /*event*/) {
    // The binding ends first, or the bone would keep pulling the piece away from the finger.
    // onDecoTouchEnd binds it again.
    if (_bottleSkeleton) _bottleSkeleton->removeBindNode(node);
    // Brings the touched piece to the front: with the counter at 5, a piece at 3 goes to 6 and the
    // counter follows. The front piece already equals the counter and stays as it is.
    if (node && node->getLocalZOrder() < _zCounter) {
        node->getParent()->reorderChild(node, _zCounter + 1);
        ++_zCounter;
    }
    return true;
}

void P004_Game::onDecoTouchEnd(engine::Node* node, QZTouchEvent* /*event*/) {
    auto* sprite = dynamic_cast<QZSprite*>(node);
    if (!sprite || !_bottleSkeleton) return;
    // The piece is a child of the skeleton, so its position is already in the space of the outline
    // and needs no conversion.
    if (isContainsPoint(_bottleSkeleton, sprite->getPosition())) {
        sprite->saveCurrentPosition();
        bindDeco(sprite);
    } else {
        ereaseDeco(sprite, true);
    }
}

// A null sprite means the top of the stack, as the cancel button asks; with an empty stack no
// piece is removed. The binding is released before the stack lets the piece go, so the skeleton
// does not keep moving a node on its way out.
void P004_Game::ereaseDeco(QZSprite* sprite, bool throwAway) {
    if (!_panel) return;
    if (sprite) {
        if (_bottleSkeleton) _bottleSkeleton->removeBindNode(sprite);
        ereaseDecoFromVector(sprite);
        _panel->deleteNodeFromInStack(sprite, throwAway);
    } else if (QZSprite* top = _panel->getStackTopSprite()) {
        if (_bottleSkeleton) _bottleSkeleton->removeBindNode(top);
        ereaseDecoFromVector(top);
        _panel->deleteNodeFromStackTop(throwAway);
    }
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

void P004_Game::onClickCancelItem(engine::Node* /*node*/, QZTouchEvent* /*event*/, QZScrollLayer* /*list*/) {
    ereaseDeco(nullptr, true);
}

void P004_Game::refreshStar(int kind) {
    const int stars = recordKind(_kinds, kind);
    // 0 from recordKind means no change, so it must not be passed on as a star count.
    if (stars > 0) setProgressStarNum(stars, true, true);
}

void P004_Game::onClickBottle(engine::Node* node, QZTouchEvent* /*event*/) {
    auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(node);
    if (!skeleton) return;
    Common::sound.play("P004:018");
    // Each tap flips the tag between 1 and 0, so the two click animations alternate. The idle loop
    // is queued behind them and resumes by itself.
    const bool wasOne = skeleton->getUserTag() == 1;
    skeleton->setUserTag(wasOne ? 0 : 1);
    skeleton->playAnimation(wasOne ? "aniClick1" : "aniClick2", false, 0);
    skeleton->addAnimation("aniIdle", true, 0);
}

void P004_Game::onClickNextButton(engine::Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    if (_bottleSkeleton) {
        // Pieces still flying off are children of the bottle and would travel with it into the
        // show. They are collected first, since removing them while walking the child list would
        // disturb the loop.
        std::vector<engine::Node*> flung;
        for (engine::Node* child : _bottleSkeleton->getChildren()) {
            QZBase* base = QZBase::convertToQZBase(child);
            if (base && base->getUserString() == ScrollBase::kThrowUserString) flung.push_back(child);
        }
        for (engine::Node* child : flung) {
            child->stopAllActions();
            child->removeFromParentAndCleanup(true);
        }
    }
    if (_finishedBottle) {
        P004BottleCommand* command = P004BottleCommand::create();
        command->setBottleNode(_finishedBottle);
        GameManager::getInstance()->pushGameCommandIntoGame(command, true);
        // Marks the bottle for onExit, which detaches it; until then it stays visible in this
        // scene.
        _handedOver = _finishedBottle;
    }
    // The star count travels as a heap int that this scene does not free. If the allocation fails,
    // a null parameter is passed instead.
    PLoader::gotoSceneWithParameter(GameP004Show, new (std::nothrow) int(getProgressStarNum()));
}

void P004_Game::onExit() {
    // The curtain removes this scene with clean-up, which would stop the bottle's actions and
    // schedules for good: the handed-over bottle leaves first, so it only pauses and carries on
    // when the show adds it.
    if (_handedOver && _handedOver->getParent()) {
        // A wiggle still running calls back into this scene's queue: it ends here, level.
        for (engine::Node* child :
             _bottleSkeleton ? _bottleSkeleton->getChildren() : std::vector<engine::Node*>()) {
            if (!child->getActionByTag(kActionTagDecoWiggle)) continue;
            child->stopActionByTag(kActionTagDecoWiggle);
            // A wiggle stopped halfway would leave the piece tilted for the whole show.
            child->setRotation(0);
        }
        _decoQueue.clear();
        _handedOver->removeFromParentAndCleanup(false);
    }
    // Released only after the removal above, which still needs the pointer.
    _handedOver.reset();
    PBase::onExit();
}

void P004_Game::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("P004:009");
}

void P004_Game::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // The finger hint is stopped so that it is not running while the snapshot is taken.
    stopMoveFingerTips();
}

void P004_Game::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    // Only the pouring stage has a bag to point at; after it the index is -1 and no hint returns.
    if (_colorIndex >= 0 && _colorIndex <= 2) startBagHint();
}
