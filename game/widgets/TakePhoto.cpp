/*
 * Runs a stage on which characters are moved between a scrolling panel and a shared layout. init
 * builds the panel first, then the guests, which stay without a parent until placed, and the
 * heroine, who enters the layout transparent. A tap goes through guestToPlace, which may take the
 * guest off again, and onClickItem, which picks a position; a drag goes through the three drag
 * hooks. Both ways end in putModelIntoScene, which sets the on-set flag that crowdAt and
 * countOnSet read. princessEnter later reveals the panel and the heroine.
 */
#include "game/widgets/TakePhoto.h"

#include <cmath>
#include <new>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/GuestModel.h"
#include "game/widgets/PrincessModel.h"
#include "game/widgets/ScrollDiyItem.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/VisibleRect.h"

using namespace engine;

namespace {

const char* const kTag = "TakePhoto";
const char* const kButtonSound = "Common:button";
const char* const kPlaceParticle = "character.plist";
// Depth runs from the characters, numbered upwards from kFirstZ, through kAnimalZOrder (99990) to
// the panel, which stays in front of them all.
constexpr int kPanelZOrder = 99999;
constexpr int kModelZOrder = 100;
constexpr float kStandbySeconds = 15;

// How one guest is set up. The cuts are taken off the visible size to give the area it can be
// moved in: with 1136 x 640 visible, cuts of 210 and 250 leave 926 x 390, starting at clampOrigin.
struct Cast {
    int model;
    Vec2 clampOrigin;  // a window point
    float widthCut;
    float heightCut;
    float scale;
};
// Indexed by panel cell, as _guests is, so reordering the rows changes which guest a cell brings.
// A row is needed for every cell up to kGuestCount.
const Cast kCast[TakePhoto::kGuestCount] = {
    {3, {120, 55}, 210, 250, 0.72f},  {2, {120, 55}, 210, 250, 0.72f}, {5, {120, 110}, 210, 250, 0.7f},
    {6, {120, 110}, 210, 250, 0.7f},  {4, {120, 110}, 210, 250, 0.7f}, {7, {120, -10}, 220, 250, 0.65f},
    {8, {120, -10}, 220, 250, 0.65f},
};

}  // namespace

int TakePhoto::modelOfCell(int cell) {
    return cell >= 0 && cell < kGuestCount ? kCast[cell].model : -1;
}

TakePhoto* TakePhoto::create(QZLayerJson* layout) {
    auto* layer = new (std::nothrow) TakePhoto();
    if (layer && layer->init(layout)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

TakePhoto::~TakePhoto() {
    // Balances the retain in initInfomation. Slots are still null when init stopped early; the
    // heroine and the panel were not retained here.
    for (ModelBase* guest : _guests)
        if (guest) guest->release();
}

bool TakePhoto::init(QZLayerJson* layout) {
    if (!QZLayer::init() || !layout) return false;
    // Set before the two builders run, because both convert window points through the layout and
    // add children to it.
    _layout = layout;
    return initScrollLayer() && initInfomation();
}

void TakePhoto::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

ModelBase* TakePhoto::getGuest(int cell) const {
    return cell >= 0 && cell < kGuestCount ? _guests[static_cast<size_t>(cell)] : nullptr;
}

int TakePhoto::cellOfModel(const ModelBase* model) const {
    for (int i = 0; i < kGuestCount; ++i)
        if (_guests[static_cast<size_t>(i)] == model) return i;
    return -1;
}

bool TakePhoto::initInfomation() {
    const Rect visible = VisibleRect::getVisibleRect();
    for (int i = 0; i < kGuestCount; ++i) {
        const Cast& cast = kCast[i];
        GuestModel* guest = GuestModel::create(cast.model, false);
        if (!guest) {
            Log::print(kTag, "guest model %d cannot be built", cast.model);
            return false;
        }
        // A guest has no parent until it is placed and loses it again when taken off, so this
        // reference is what keeps it alive in between.
        guest->retain();
        _guests[static_cast<size_t>(i)] = guest;
        guest->setScale(cast.scale);
        guest->initMoveEvent();
        guest->setModelClickEvent();
        guest->setTimerPlaySound(false);
        if (guest->getIsAnimal())
            guest->setStandbyAnimation("start", "aniAdd", "aniHappy", "aniIdle01", "aniIdle02", "aniIdle03",
                                       "aniKiss", "end");
        else
            guest->setStandbyAnimation("start", "aniSmile", "aniNod", "aniIdle01", "aniIdle02", "aniIdle03",
                                       "aniShake", "aniHappy", "aniShoke", "end");
        guest->setMoveAbleRect(
            Rect(_layout->convertToNodeSpace(cast.clampOrigin),
                 Size(visible.size.width - cast.widthCut, visible.size.height - cast.heightCut)));
        guest->setModelTouchEndCallBack(
            [this](Node* node, QZTouchEvent* event) { onModelTouchEndCallBack(node, event); });
    }
    _princess = PrincessModel::create(true);
    if (!_princess) {
        Log::print(kTag, "the heroine cannot be built");
        return false;
    }
    _princess->setStandbyAnimation("start", "aniHappy", "aniSmile", "aniCoversmile", "aniNod", "aniShoke",
                                   "aniLookup", "aniSalute", "aniLookdown2", "aniWow", "end");
    _princess->setSoundIsBindAni(true);
    _princess->setPrincessModelClickEvent();
    _princess->initMoveEvent();
    _princess->setTimerPlaySound(false);
    _princess->startPlayStandByAnimationSchedule(kStandbySeconds);
    _princess->setModelTouchEndCallBack(
        [this](Node* node, QZTouchEvent* event) { onModelTouchEndCallBack(node, event); });
    _princess->setMoveAbleRect(Rect(_layout->convertToNodeSpace(Vec2(110, -25)),
                                    Size(visible.size.width - 180, visible.size.height - 230)));
    if (_layout->getSubNode("tavimo"))
        _layout->replaceSubNode("tavimo", _princess, true);
    else
        _layout->addChild(_princess, kModelZOrder);
    _princess->setScale(0.7f);
    const Size size = _princess->getContentSize();
    // The touch area starts 135 left of the middle and reaches 145 right of it, from half height
    // upwards: for a 400 x 600 content size it spans x 65 to 345 and y 300 to 880.
    _princess->setCustomizeTouchRect(Rect(size.width / 2 - 135, size.height / 2, 280, 580), true);
    // She stays invisible until princessEnter fades the skeleton in.
    if (QZSkeletonAnimation* skeleton = _princess->getSkeleton()) skeleton->setOpacity(0);
    return true;
}

ScrollLayer* TakePhoto::createPeopleList() {
    ScrollLayer* list = ScrollLayer::create(kPanelPrefix, kScrollDragLeft, kGuestCount, true, true);
    if (!list) Log::print(kTag, "the panel %s cannot be built", kPanelPrefix);
    return list;
}

bool TakePhoto::initScrollLayer() {
    _list = createPeoplePanel(this);
    if (!_list) return false;
    const Rect visible = VisibleRect::getVisibleRect();
    // Parks the panel beyond the right edge until princessEnter shows it: with 1136 x 640 visible,
    // the window point is (1436, 20).
    _list->setPosition(
        _layout->convertToNodeSpace(Vec2(visible.size.width + 300, visible.size.height * 0.5f - 300)));
    _layout->addChild(_list, kPanelZOrder);
    return true;
}

void TakePhoto::replaceItemToDiyItem() {
    replaceItemsToDiyItems(_list);
}

void TakePhoto::replaceItemsToDiyItems(ScrollLayer* list) {
    if (!list) return;
    for (int i = 0; i < list->getItemChildCount(); ++i) {
        auto* old = dynamic_cast<ScrollItem*>(list->getItemFromIndex(i));
        // Cells already converted are skipped, so a repeated call does no harm.
        if (!old || dynamic_cast<ScrollDiyItem*>(old)) continue;
        ScrollDiyItem* cell = ScrollDiyItem::create(list, old->getPrimievalKey().c_str(), old->getItemIndex(),
                                                    old->getDragDir(), old->getItemClickAble());
        if (!cell) continue;
        // The old cell's events are copied here, so hooks must be set on the list before this
        // runs, as createPeoplePanel does. The old cell leaves its parent last, because the steps
        // before still use it.
        old->cloneEventTo(cell);
        if (old->getParent()) old->getParent()->addChild(cell);
        list->replaceScrollItem(old, cell);
        old->removeFromParent();
    }
}

// ---------------------------------------------------------------- the crowd

float TakePhoto::getKerelnFromDistance(float distance, float weight) {
    // With weight 1 this gives about 0.997 at distance 0 and 0.605 at 40. The heroine's weight of
    // 500 makes her count as much from about 141 away as a guest does at distance 0.
    const float squared = distance * distance;
    return static_cast<float>(std::exp(-static_cast<double>(squared) / 3200.0) / 100.26513238030574 *
                              static_cast<double>(weight) * 100.0);
}

float TakePhoto::crowdAt(const PrincessModel* princess, const Guests& guests, const Vec2& point) {
    float crowd =
        princess ? getKerelnFromDistance(princess->getPosition().distance(point), kHeroineWeight) : 0;
    for (ModelBase* guest : guests)
        if (guest && guest->getModelIsMoveScene() && !guest->getIsAnimal())
            crowd += getKerelnFromDistance(guest->getPosition().distance(point), kGuestWeight);
    return crowd;
}

float TakePhoto::findEmptyMostPointFromStayModel(const Vec2& point) const {
    return findEmptyMostPoint(_layout, _princess, _guests, point);
}

float TakePhoto::findEmptyMostPoint(const QZLayerJson* layout, const PrincessModel* princess,
                                    const Guests& guests, const Vec2& point) {
    // The given point is the one to beat, so its x is returned when the scan finds nothing
    // strictly less crowded.
    float best = crowdAt(princess, guests, point);
    float answer = point.x;
    if (!layout) return answer;
    // Nobody on the set yet: only the heroine's neighbourhood may win.
    const bool anyone = countOnSet(guests) > 0;
    const float from = layout->convertToNodeSpace(Vec2(130, 0)).x;
    const float to = layout->convertToNodeSpace(Vec2(VisibleRect::getVisibleRect().size.width - 170, 0)).x;
    for (float x = from; x <= to; x += 1.0f) {
        const Vec2 q(x, point.y);
        const float crowd = crowdAt(princess, guests, q);
        // Ties keep the earlier answer. With the heroine at (500, 300), no guests, a start at
        // (520, 300) and a scan over whole x values, 250 is the first point within reach and wins;
        // 750 is equally crowded and does not replace it.
        if (crowd >= best) continue;
        // An animal on the set is enough to lift this limit, since countOnSet includes animals
        // although crowdAt leaves them out.
        if (!anyone && (!princess || princess->getPosition().distance(q) > kFirstGuestReach)) continue;
        best = crowd;
        answer = x;
    }
    return answer;
}

int TakePhoto::getModelNumIntoScene() const {
    return countOnSet(_guests);
}

int TakePhoto::countOnSet(const Guests& guests) {
    int count = 0;
    for (ModelBase* guest : guests)
        if (guest && guest->getModelIsMoveScene()) ++count;
    return count;
}

// ---------------------------------------------------------------- on and off the set

void TakePhoto::putModelIntoScene(ModelBase* model, ScrollDiyItem* cell) {
    if (!model) return;
    model->stopAllActions();
    model->followNode(nullptr);
    model->playAnimation("aniIdle", true, 1);
    model->setModelIsMoveScene(true);
    model->startPlayStandByAnimationSchedule(kStandbySeconds);
    // The latest arrival gets the highest number and stands in front of earlier ones; the first
    // gets 351. Animals are then moved to their fixed depth below.
    model->setLocalZOrder(++_zCounter);
    if (cell) cell->setModelIntoMoveScene(true);
    const int at = cellOfModel(model);
    if (at >= 0) model->setScale(kCast[at].scale);
    if (model->getIsAnimal()) model->setLocalZOrder(kAnimalZOrder);
    PUtils::playParticelFromNodeCenter(kPlaceParticle, model, 100, -1);
}

void TakePhoto::removeModelFromScene(ModelBase* model, ScrollDiyItem* cell) {
    if (!model) return;
    model->setModelIsMoveScene(false);
    if (cell) cell->setModelIntoMoveScene(false);
    model->stopStandbyAnimationSchedule();
    // Without clean-up the model can be added again later. The caller's side must hold a
    // reference, as _guests does, or leaving the parent could free it.
    model->removeFromParentAndCleanup(false);
}

void TakePhoto::onModelTouchEndCallBack(Node* node, QZTouchEvent*) {
    auto* model = dynamic_cast<ModelBase*>(node);
    if (!model) return;
    model->setLocalZOrder(++_zCounter);
    if (model->getIsAnimal()) model->setLocalZOrder(kAnimalZOrder);
}

// ---------------------------------------------------------------- panel hooks

ModelBase* TakePhoto::guestToPlace(ScrollDiyItem* cell, ModelBase* guest) {
    if (!guest) return nullptr;
    const int index = cell ? cell->getItemIndex() : -1;
    // The key contains the cell index, so quick taps on different cells do not block each other.
    // The check comes before the sound, which keeps a swallowed tap silent.
    if (!QZUtils::canClick(QZUtils::stringAddInt("item", index, 3).c_str(), 500)) return nullptr;
    Common::playSound(kButtonSound);
    if (!guest->getModelIsMoveScene()) return guest;
    removeModelFromScene(guest, cell);
    return nullptr;
}

void TakePhoto::onClickItem(Node* node, QZTouchEvent*, QZScrollLayer*) {
    // A plain ScrollItem fails this cast and the tap does nothing, so the panel's cells must have
    // been replaced by ScrollDiyItem ones.
    auto* cell = dynamic_cast<ScrollDiyItem*>(node);
    ModelBase* model = guestToPlace(cell, getGuest(cell ? cell->getItemIndex() : -1));
    if (!model) return;
    Node* left = _layout->getSubNode("left");
    Node* right = _layout->getSubNode("right");
    if (!left || !right) {
        Log::print(kTag, "the layout lacks \"left\" or \"right\"");
        return;
    }
    const int number = model->getModelNo();
    // The height depends on the model number: with "left" at y 300, models 2 and 3 stand at 260, 4
    // to 6 at 300, and 7 and 8 at 60.
    float y = left->getPositionY() - 240;
    if (number == 2 || number == 3) y = left->getPositionY() - 40;
    if (number >= 4 && number <= 6) y = left->getPositionY();
    const float x = left->getPositionX() + static_cast<float>(QZUtils::randomInt(static_cast<int>(
                                               right->getPositionX() - left->getPositionX())));
    const Vec2 at = model->getIsAnimal() ? Vec2(x, y) : Vec2(findEmptyMostPointFromStayModel(Vec2(x, y)), y);
    model->setPosition(at);
    // A node can have one parent at a time, so it must leave the old one before addChild.
    if (model->getParent()) model->removeFromParentAndCleanup(false);
    _layout->addChild(model, kModelZOrder);
    putModelIntoScene(model, cell);
}

Node* TakePhoto::onScrollDragOutInitNodeCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    ModelBase* model = getGuest(cell ? cell->getItemIndex() : -1);
    if (model) model->playAnimation("aniIdle", true, 1);
    return model;
}

bool TakePhoto::onMovingCollision(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    // The test follows the dragged guest, not the cell the drag began on.
    return isOverDropArea(_layout, getGuest(cell ? cell->getItemIndex() : -1));
}

bool TakePhoto::isOverDropArea(QZLayerJson* layout, ModelBase* model) {
    auto* area = layout ? dynamic_cast<QZLayer*>(layout->getSubNode("manlayer")) : nullptr;
    QZSkeletonAnimation* skeleton = model ? model->getSkeleton() : nullptr;
    if (!skeleton || !skeleton->getParent() || !area) return false;
    // The skeleton's position is relative to its own parent, so it is taken to world space to be
    // compared with the area's world rectangle.
    const Vec2 world = skeleton->getParent()->convertToWorldSpace(skeleton->getPosition());
    return area->getContentRectInWorld().containsPoint(world);
}

void TakePhoto::onCollisionEnded(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollDiyItem*>(node);
    // Neither position nor parent is set here; the guest stays where the drag left it. A missing
    // cell gives index -1, hence a null guest, which putModelIntoScene ignores.
    putModelIntoScene(getGuest(cell ? cell->getItemIndex() : -1), cell);
}

void TakePhoto::princessEnter(Node* picture, Node*) {
    auto finish = [this] {
        if (_list) _list->show(0.5f, 65);
        if (_scene) _scene->showNextButton(true, 0);
        if (_princess && _princess->getSkeleton()) _princess->getSkeleton()->runAction(FadeIn::create(0.3f));
    };
    auto* sprite = dynamic_cast<QZSprite*>(picture);
    if (!sprite) {
        finish();
        return;
    }
    // Earlier actions are stopped so they cannot compete with the slide. The picture waits one
    // second, is disabled, and moves down 650 in another, so finish runs after about two seconds;
    // the layer must still exist then, because finish uses its members.
    sprite->stopAllActions();
    sprite->runAction(Sequence::create(
        DelayTime::create(1), CallFunc::create([sprite] { sprite->setEnabled(false); }),
        EaseBackOut::create(MoveBy::create(1, Vec2(0, -650))), CallFunc::create([sprite, finish] {
            sprite->saveCurrentPosition();
            finish();
        })));
}
