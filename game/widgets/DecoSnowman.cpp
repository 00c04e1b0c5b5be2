/*
 * Dresses the snowman with items from the side panel. The panel's hooks find the object behind a
 * tapped or dragged cell, choose the record for the current category and pass both to the placing
 * methods. Face parts stay as nodes bound to a bone; cloth, hat, scarf and hands lend their
 * texture to a slot of the skeleton and their node is removed. Wands are handed on to a separate
 * object. The records remember what was placed and feed the star rating, so initInfomation has to
 * build them before an item is placed, and it needs the layout for the panel and the wand.
 */
#include "game/widgets/DecoSnowman.h"

#include <new>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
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
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/Snowman.h"
#include "game/widgets/VisibleRect.h"
#include "game/widgets/Wand.h"

using namespace engine;

namespace {

const char* const kTag = "DecoSnowman";
const char* const kPlaceSound = "P003:011";
const char* const kCancelSound = "P003:031";
const char* const kFaceParticle = "face.plist";
const char* const kSlotParticle = "snowman003.plist";
const char* const kHandPicture = "game/03_minigame/p003/handzuo/cloth";
constexpr int kPanelZOrder = 99999;
constexpr int kPartZOrder = 100;
constexpr int kParticleZOrder = 100;
constexpr float kIdleGap = 6.0f;

// Positions in _parts, in the order in which CreateSnowman::partName numbers the parts. The
// panel's categories run in another order (eyes, nose, mouth, hands, cloth, hat, scarf), so a
// category must go through getMark and never index _parts directly.
enum Storage { kHat, kEyes, kNose, kMouth, kScarf, kCloth, kHandLeft, kHandRight };

// The first-show hints of the panel, once per run.
bool s_hints[DecoSnowman::kMenuCount + 2] = {true, true, true, true, true, true, true, true, true, true};

int indexOf(Node* cell) {
    auto* item = dynamic_cast<ScrollItem*>(cell);
    // -1 marks a cell that is no ScrollItem; the menu hook ignores negative indices.
    return item ? item->getItemIndex() : -1;
}

}  // namespace

void DecoSnowman::setHintsForTests(bool armed) {
    for (bool& hint : s_hints) hint = armed;
}

DecoSnowman* DecoSnowman::create(QZSkeletonAnimation* skeleton) {
    auto* layer = new (std::nothrow) DecoSnowman();
    if (layer && layer->init(skeleton)) {
        layer->autorelease();
        // Nothing holds the new layer beyond the current pool, so the caller has to add it to a
        // parent or retain it. A layer whose init failed was never handed to the pool and is
        // deleted directly below.
        return layer;
    }
    delete layer;
    return nullptr;
}

DecoSnowman::~DecoSnowman() = default;

bool DecoSnowman::init(QZSkeletonAnimation* skeleton) {
    // The skeleton is only checked here; initInfomation is what stores it.
    return skeleton && QZLayer::init();
}

void DecoSnowman::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

void DecoSnowman::initInfomation(QZSkeletonAnimation* skeleton) {
    initScrollLayer();
    _snowman = skeleton;
    // Brings the bones up to date without advancing time, before their positions are read.
    _snowman->update(0);
    for (int i = 0; i < kPartCount; ++i) {
        const char* name = CreateSnowman::partName(i);
        // Each position is taken once, shifted sideways by kRecordShiftX. It is the point a
        // dragged cloth, hat or scarf has to cover, and it does not follow the bone later.
        _parts[static_cast<size_t>(i)] =
            std::make_unique<MarkDeco>(name, _snowman->getBoneWorldPosition(name) + Vec2(kRecordShiftX, 0));
    }
    _wand = Wand::create(_layout);
    // Without a wand the other categories still work, because the hooks test _wand before using
    // it.
    if (!_wand) return;
    addChild(_wand);
    // The wand gets the snowman and the scene as they are at this moment, so both must be known by
    // now.
    _wand->setSnowman(_snowman);
    _wand->setPBase(_scene);
}

void DecoSnowman::initScrollLayer() {
    if (!_layout) return;
    _list = ScrollDoubleLayer::create(kPanelPrefix, kScrollDragLeft, kMenuCount, true, s_hints);
    if (!_list) {
        Log::print(kTag, "the panel %s cannot be built", kPanelPrefix);
        return;
    }
    _list->setClickScrollItemEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickItem(n, e, l); });
    _list->setScrollItemDragOutCallBack(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onDragOut(n, e, l); });
    _list->setScrollItemMovingCollisionEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { return onMovingCollision(n, e, l); });
    _list->setScrollItemCollisonEndedEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onCollisionEnded(n, e, l); });
    _list->setClickMenuScrollItemEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickLeftScrollItem(n, e, l); });
    _list->setClickCancelItemEvent([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onCancel(n, e, l); });
    _list->initItemSelectFromIndex(0);
    const Rect visible = VisibleRect::getVisibleRect();
    // The panel starts 300 units beyond the visible width: a visible area of 1000 by 600 gives the
    // world point (1300, 0), which is then converted for its parent, the layout.
    _list->setPosition(
        _layout->convertToNodeSpace(Vec2(visible.size.width + 300, visible.size.height * 0.5f - 300)));
    _layout->addChild(_list, kPanelZOrder);
}

// ---------------------------------------------------------------- records and stars

MarkDeco* DecoSnowman::getMark(int position, bool byStorage) const {
    // The same number means different parts in the two modes: position 0 is the hat by storage,
    // but the eyes by panel category.
    if (byStorage)
        return position >= 0 && position < kPartCount ? _parts[static_cast<size_t>(position)].get() : nullptr;
    switch (position) {
        case 0:
            return _parts[kEyes].get();
        case 1:
            return _parts[kNose].get();
        case 2:
            return _parts[kMouth].get();
        case 3:
            return getHand();
        case 4:
            return _parts[kCloth].get();
        case 5:
            return _parts[kHat].get();
        case 6:
            return _parts[kScarf].get();
        default:
            return nullptr;
    }
}

MarkDeco* DecoSnowman::getHand() const {
    if (!_parts[kHandRight]) return nullptr;
    // The right record carrying the left one as user data is the sign for "dress both hands".
    // changeHand looks for it, and isObjCollided clears it when a single hand is meant.
    _parts[kHandRight]->setUserData(_parts[kHandLeft].get());
    return _parts[kHandRight].get();
}

void DecoSnowman::hideScrollLayer() {
    if (_list) _list->moveOutSideScene(0, false);
}

ProgressStar DecoSnowman::getProgressState() const {
    // The scene's stars take precedence; the own copy serves only while there is no scene.
    return _scene ? _scene->getProgressStarNum() : _progressState;
}

void DecoSnowman::setProgressState(ProgressStar stars) {
    _progressState = stars;
    if (_scene) _scene->setProgressStarNum(stars, true, true);
}

void DecoSnowman::comment() {
    bool any = false;
    for (const auto& part : _parts) any = any || (part && part->changed);
    // A single changed part is enough for two stars, so nothing happens until there is one.
    if (!any) return;
    auto* parent = dynamic_cast<Snowman*>(getParent());
    if (parent) parent->setProgressState(2);
    int categories = 0;
    // Relies on all records existing. That holds here, because a changed record was found above
    // and initInfomation creates them in one go.
    for (int i : {kHat, kEyes, kNose, kMouth, kScarf, kCloth})
        if (_parts[static_cast<size_t>(i)]->changed) ++categories;
    // Both hands together are one category, which makes seven the maximum and the condition for
    // three stars. Hat, scarf and two hands count as three, just enough for the Next button.
    if (_parts[kHandLeft]->changed || _parts[kHandRight]->changed) ++categories;
    if (categories >= 7 && parent) parent->setProgressState(3);
    if (categories >= 3 && _scene) _scene->showNextButton(true, 0);
}

void DecoSnowman::setRecord(MarkDeco* record, Node* node, int index) {
    record->placed = true;
    record->node = node;
    record->index = index;
    record->changed = true;
}

// ---------------------------------------------------------------- placing parts

void DecoSnowman::changeObj(Node* node, MarkDeco* record, int index, int category) {
    if (!node || !record) return;
    // Hands and wands do not come through here: the hooks send category 3 to changeHand and wands
    // to the wand object, so other numbers are ignored.
    switch (category) {
        case 0:
            changeObj(node, record, index, true, Vec2(10, 20), kFaceParticle, 100);
            break;
        case 1:
            // The nose gets no idle loop, and the item of index 5 sits 38 units along instead of
            // 33.
            changeObj(node, record, index, false, Vec2(index == 5 ? 38.0f : 33.0f, 0), kFaceParticle, 100);
            break;
        case 2:
            // The higher Z order draws the mouth over the eyes and the nose, which use 100.
            changeObj(node, record, index, true, Vec2(0, 0), kFaceParticle, 200);
            break;
        case 4:
        case 5:
        case 6:
            changeSlot(node, record, index, category, kPartZOrder);
            break;
        default:
            break;
    }
}

void DecoSnowman::changeObj(Node* node, MarkDeco* record, int index, bool idle, const Vec2& offset,
                            const char* particle, int z) {
    if (!node || !record || !_snowman) return;
    if (auto* part = dynamic_cast<QZSkeletonAnimation*>(node); part && idle) {
        // Clears the part's earlier actions so that they do not run beside the new loop, which
        // plays the idle once and starts it again every 6 s.
        part->stopAllActions();
        part->runAction(RepeatForever::create(
            Sequence::create(CallFunc::create([part] { part->playAnimation("aniIdle", false, 0); }),
                             DelayTime::create(kIdleGap))));
    }
    PUtils::playParticle(particle, node, node->getPosition(), kParticleZOrder, -1);
    PUtils::addQZChildToAnotherParent(node, _snowman, z);
    // The part already on the bone has to go before the new one is bound. The comparison keeps a
    // part from removing itself when it is placed again.
    if (record->node && record->node != node) removeBoundNode(record);
    // A missing bone is only logged: the part stays a child of the snowman and still counts for
    // the rating.
    if (!_snowman->bindNodeToBone(node, record->name, offset, false, 0, false, 1.0f))
        Log::print(kTag, "the snowman has no bone \"%s\"", record->name.c_str());
    setRecord(record, node, index);
    comment();
}

void DecoSnowman::removeBoundNode(MarkDeco* record) {
    if (!record->node) return;
    // The skeleton lets go of the node before it leaves the scene, and the pointer is cleared last
    // so that the record does not keep a removed node.
    _snowman->removeBindNode(record->node);
    record->node->removeFromParentAndCleanup(true);
    record->node = nullptr;
}

void DecoSnowman::lendPictureToSlot(Node* node, const char* slot) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    // Covers two failures with one message: the node is no sprite, or the skeleton refuses the
    // texture.
    if (!sprite || !_snowman->setSlotTexture(slot, sprite->getTexture(), false))
        Log::print(kTag, "no picture for the snowman's slot \"%s\"", slot);
    // Happens on failure too, so callers must not use the node after this call and clear the
    // record's pointer themselves.
    node->removeFromParentAndCleanup(true);
}

void DecoSnowman::changeSlot(Node* node, MarkDeco* record, int index, int, int z) {
    if (!node || !record || !_snowman) return;
    // The record's name serves twice: as the bone where the effect plays and as the slot that
    // takes the picture.
    PUtils::playParticle(kSlotParticle, _snowman, _snowman->getBonePosition(record->name.c_str()),
                         kParticleZOrder, -1);
    PUtils::addQZChildToAnotherParent(node, _snowman, z);
    setRecord(record, node, index);
    lendPictureToSlot(node, record->name.c_str());
    // The node has gone: the record keeps what was placed, not a pointer to it.
    record->node = nullptr;
    comment();
}

void DecoSnowman::changeHand(Node* node, MarkDeco* record, int index) {
    if (!node || !record || !_snowman) return;
    MarkDeco* left = _parts[kHandLeft].get();
    // True after a tap, when getHand linked the two records. A dragged item arrives with the link
    // cleared and dresses only the hand it was let go on.
    if (record->getUserData() == left) {
        // The left hand needs a picture of its own, named after the item: index 3 gives
        // "cloth003_handzuo.png". The node passed in goes to the other hand.
        const std::string file = QZUtils::stringAddInt(kHandPicture, index, 3) + "_handzuo.png";
        QZSprite* picture = QZSprite::create(file.c_str(), true);
        if (picture) {
            _snowman->addChild(picture, kPartZOrder);
            PUtils::playParticle(kSlotParticle, _snowman, _snowman->getBonePosition(left->name.c_str()),
                                 kParticleZOrder, -1);
            setRecord(left, picture, index);
            lendPictureToSlot(picture, left->name.c_str());
            left->node = nullptr;
        } else {
            // The left hand then keeps its old look, while the rest of the method still dresses
            // the right one.
            Log::print(kTag, "%s cannot be loaded", file.c_str());
        }
    }
    PUtils::addQZChildToAnotherParent(node, _snowman, kPartZOrder);
    PUtils::playParticle(kSlotParticle, _snowman, _snowman->getBonePosition(record->name.c_str()),
                         kParticleZOrder, -1);
    setRecord(record, node, index);
    lendPictureToSlot(node, record->name.c_str());
    record->node = nullptr;
    comment();
}

// ---------------------------------------------------------------- targets

MarkDeco* DecoSnowman::isObjCollided(Node* node, int, int category) {
    if (!node || !_layout) return nullptr;
    switch (category) {
        case 0:
        case 1:
        case 2: {
            // A face part may be let go anywhere on the head; its category, not the exact spot,
            // decides which record it gets.
            Node* head = _layout->getSubNode("headLayer");
            return head && PUtils::isOneCollideWithOne(node, head, 0, 0, 0, 0) ? getMark(category, false)
                                                                               : nullptr;
        }
        case 3: {
            Node* left = _layout->getSubNode("handL");
            Node* right = _layout->getSubNode("handR");
            MarkDeco* found = nullptr;
            // The left hand is tested first and wins when the item overlaps both.
            if (left && PUtils::isOneCollideWithOne(node, left, 0, 0, 0, 0))
                found = _parts[kHandLeft].get();
            else if (right && PUtils::isOneCollideWithOne(node, right, 0, 0, 0, 0))
                found = _parts[kHandRight].get();
            // An earlier tap may have left the link to the left hand in the right record. Without
            // this reset, a drag onto the right hand would dress both.
            if (found) found->setUserData(nullptr);
            return found;
        }
        case 4:
        case 5:
        case 6: {
            MarkDeco* record = getMark(category, false);
            // Here the dragged item's world box must contain the record's point; merely touching
            // the snowman is not enough.
            return QZUtils::calculateAABBInWorld(node).containsPoint(Vec2(record->x, record->y)) ? record
                                                                                                 : nullptr;
        }
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------- panel hooks

void DecoSnowman::onClickLeftScrollItem(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    const int chosen = indexOf(cell);
    if (chosen < 0) return;
    const bool wasWands = _category == kWandCategory;
    _category = chosen;
    if (_category == kWandCategory) {
        // Choosing the wands again while they are already chosen does not repeat the call.
        if (!wasWands && _wand) _wand->canSee(true);
        return;
    }
    if (_scene) _scene->stopMoveFingerTips();
    if (_wand) _wand->canSee(false);
}

void DecoSnowman::onDragOut(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    auto* item = dynamic_cast<ScrollItem*>(cell);
    Node* object = item ? item->getDragObject() : nullptr;
    if (!object) return;
    // Makes a dragged skeleton idle in a loop while it follows the finger; plain pictures are left
    // alone.
    if (auto* part = dynamic_cast<QZSkeletonAnimation*>(object); part && item->getType() == kDragoutSkeleton)
        part->playAnimation("aniIdle", true, 0);
    if (_category == kWandCategory && _wand) _wand->onWandOut(object, item->getItemIndex());
}

bool DecoSnowman::onMovingCollision(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    auto* item = dynamic_cast<ScrollItem*>(cell);
    Node* object = item ? item->getDragObject() : nullptr;
    if (!object) return false;
    if (_category == kWandCategory) {
        if (_wand) _wand->onWandMoving(object, item->getItemIndex());
        // A wand counts as colliding wherever it is, since it has no record to hit.
        return true;
    }
    MarkDeco* record = isObjCollided(object, item->getItemIndex(), _category);
    if (!record) return false;
    // The target is kept in the item, so onCollisionEnded places the object on the record found
    // here without testing again.
    item->setItemUserData(record);
    return true;
}

void DecoSnowman::onCollisionEnded(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    auto* item = dynamic_cast<ScrollItem*>(cell);
    Node* object = item ? item->getDragObject() : nullptr;
    if (!object) return;
    // Holds the object through the steps below, which clear the icon's user object and take the
    // icon out of the scene.
    const RefPtr<Node> keep(object);
    if (QZBase* base = QZBase::convertToQZBase(object)) base->followNode(nullptr);
    if (QZSprite* icon = item->getMovingSprite()) {
        // The spent icon is the node whose touch is ending: it leaves the scene now and goes with
        // the frame's pool, after its touch pipeline has finished.
        icon->retain();
        icon->autorelease();
        icon->setUserObject(nullptr);
        icon->removeFromParentAndCleanup(true);
    }
    Common::playSound(kPlaceSound);
    const int index = item->getItemIndex();
    // Set by onMovingCollision for the categories that have records. The wand branch does not use
    // it.
    auto* record = static_cast<MarkDeco*>(item->getItemUserData());
    if (_category == kHandCategory)
        changeHand(object, record, index);
    else if (_category == kWandCategory && _wand)
        _wand->changeWand(object, index);
    else
        changeObj(object, record, index, _category);
}

void DecoSnowman::onClickItem(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    if (!QZUtils::canClick("click003", 500)) return;
    auto* item = dynamic_cast<ScrollItem*>(cell);
    if (!item) return;
    Node* object = item->getItem(item->getMovingSprite());
    if (!object) return;
    Common::playSound(kPlaceSound);
    const int index = item->getItemIndex();
    // A tap has no point of release, so the category alone gives the record. For hands, getMark
    // links both records and the tap dresses the pair.
    if (_category == kHandCategory)
        changeHand(object, getMark(kHandCategory, false), index);
    else if (_category == kWandCategory && _wand)
        _wand->clickWand(object, index);
    else
        changeObj(object, getMark(_category, false), index, _category);
}

void DecoSnowman::onCancel(Node*, QZTouchEvent*, QZScrollLayer*) {
    Common::playSound(kCancelSound);
    // Leaves the record's changed flag as it is, so a category once used still counts in comment()
    // after its item is taken off.
    auto clear = [](MarkDeco* record) {
        record->node = nullptr;
        record->index = -1;
        record->placed = false;
    };
    switch (_category) {
        case 0:
        case 1:
        case 2: {
            MarkDeco* record = getMark(_category, false);
            // Must come before clear, which drops the pointer needed to unbind and remove the
            // node.
            removeBoundNode(record);
            clear(record);
            break;
        }
        case 3:
            // Both hands are emptied together, even if only one of them was dressed.
            _snowman->clearSlotTexture("handzuo");
            _snowman->clearSlotTexture("handyou");
            clear(_parts[kHandLeft].get());
            clear(_parts[kHandRight].get());
            break;
        case 4:
        case 5:
        case 6: {
            MarkDeco* record = getMark(_category, false);
            // These parts left no node behind, so emptying the slot is all it takes to undress
            // them.
            _snowman->clearSlotTexture(record->name.c_str());
            clear(record);
            break;
        }
        case kWandCategory:
            if (_wand) _wand->resetWand();
            break;
        default:
            break;
    }
}
