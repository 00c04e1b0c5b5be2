/*
 * Runs a room that slides sideways, a heroine standing in it and a side panel whose cells change
 * what she wears. Set-up loads the layout, places the heroine on it and leaves the panel to a
 * later frame; after the entry tour, startRoom() attaches the clicks and shows the panel. Tapped
 * cells and dropped pictures meet in applyCell(), which compares the cell's index with the one
 * worn, taken from the key GameManager holds, to choose between putting on and taking off. The
 * menu selected in the panel supplies the item kind through currentKind(), so code that finishes
 * later has to note the kind beforehand.
 */
#include "game/scenes/P001.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/PrincessModel.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollDressUpItem.h"
#include "game/widgets/ScrollLayerStatus.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr const char* kTag = "P001";
constexpr int kClothCount = 6;
constexpr float kTourStartSeconds = 1.0f;
constexpr float kTourMoveSeconds = 0.8f;
constexpr float kFlickMoveSeconds = 0.5f;
constexpr float kDropSeconds = 0.35f;
constexpr float kRockSeconds = 0.15f;
constexpr float kRockDegrees = 10;

// Element 1: the menu column's scroll hint, elements 2 ... 7: the six item lists'. Each hint plays
// once per run of the app: the panel clears its flag.
constexpr size_t kHintCount = 8;
// The panel receives this array itself, not a copy made here, so a flag it clears stays cleared
// when the room is left and built again.
bool g_hints[kHintCount] = {true, true, true, true, true, true, true, true};

bool g_outfitReadAhead = true;

// Constructed during static initialisation, this hands the loader both the scene factory and the
// preload function for GameP001, so nothing in the room has to be called to register it.
const PLoader g_loader(GameP001, &P001::createSceneNode, &P001::asyncLoadSceneResource);

float visibleWidth() {
    return engine::Director::getInstance()->getVisibleSize().width;
}

// The cell index of the item worn of `kind`: the number of its saved key less one.
int wornIndexOfKind(int kind) {
    // currentKind() gives -1 when no menu is open, and that value ends here before it can be
    // turned into an item type name.
    if (kind < kMakeItemAccessory || kind > kMakeItemHair) return -1;
    GameManager* game = GameManager::getInstance();
    // Keys are numbered from 1 and cells from 0: a saved key with number 3 means the cell at index
    // 2.
    return game->getDressUpIndexFromKey(game->getMakeUpItemKeyFromName(makeItemTypeName(kind))) - 1;
}

// The clothes' rocking: left, back, right, back, after `delay` seconds.
void rock(Node* node, float delay) {
    // The turns are relative and add up to zero: 10, 0, -10 and 0 degrees from the starting angle,
    // over 0.6 seconds after the delay. A changed step needs its counterpart changed too, or the
    // sprite ends up tilted.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                             engine::RotateBy::create(kRockSeconds, kRockDegrees),
                                             engine::RotateBy::create(kRockSeconds, -kRockDegrees),
                                             engine::RotateBy::create(kRockSeconds, -kRockDegrees),
                                             engine::RotateBy::create(kRockSeconds, kRockDegrees)));
}

}  // namespace

// ---------------------------------------------------------------- registration and rules

Node* P001::createSceneNode(void* parameter) {
    return createWithParameter<P001>(parameter);
}

void P001::asyncLoadSceneResource() {
    // This is the same layout path that init() later hands to initSceneJson(), so the two have to
    // stay the same for the early read to be of use.
    QZLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr);
    QZSkeletonDataCache::getInstance()->addSkeletonDataAsync(kPrincessSkeletonFile, kPrincessAtlasFile,
                                                             nullptr, nullptr);
}

// Days 3 and 5 belong to no menu here. The -1 matters to replaceItemToDressUpItem(), which makes
// the last cell a gift when the day is above zero.
int P001::giftDayOfMenu(int menuIndex) {
    switch (menuIndex) {
        case kMakeItemAccessory:
            return 2;
        case kMakeItemCappa:
            return 6;
        case kMakeItemCrown:
            return 1;
        case kMakeItemDress:
            return 7;
        case kMakeItemGlove:
            return 4;
        default:
            return -1;
    }
}

bool P001::getFlickTargetX(int64_t elapsedMs, float dx, float roomX, const Rect& moveRect, float* targetX) {
    // The lower bound also keeps the division below from dividing by zero. An offset of exactly 30
    // is no flick, and neither is a press of 300 ms.
    if (elapsedMs <= 0 || elapsedMs > kFlickMaxMs || std::fabs(dx) <= kFlickMinDistance) return false;
    // Integer division gives the speed in steps: 60 ms gives 3, so an offset of 50 from x -200
    // aims at -50. From 201 ms on the quotient is 0 and the target is the room's present x,
    // subject to the edge rule below.
    const int64_t factor = 200 / elapsedMs;
    float target = roomX + static_cast<float>(factor) * dx;
    // With a clamp from -520 to 0, a target of -600 becomes -440 and one of 50 becomes -80. A
    // target exactly on an edge is pulled inside as well.
    if (target <= moveRect.getMinX())
        target = moveRect.getMinX() + kRoomEdgeMargin;
    else if (target >= moveRect.getMaxX())
        target = moveRect.getMaxX() - kRoomEdgeMargin;
    if (targetX) *targetX = target;
    return true;
}

bool P001::getDropRectAndPoint(int kind, const Rect& content, Rect* rect, Vec2* point) {
    const float x = content.origin.x;
    const float y = content.origin.y;
    const float w = content.size.width;
    const float h = content.size.height;
    // World y grows upwards here, so the upper half starts at the middle. For a content rectangle
    // at y 0 with height 400 it spans 200 to 400.
    const Rect upperHalf(x, y + h / 2, w, h / 2);
    Rect drop;
    Vec2 at;
    switch (kind) {
        case kMakeItemAccessory:
        case kMakeItemCappa:
            drop = upperHalf;
            // A quarter of the way up the upper half: y 250 for a height of 400 starting at 0.
            at = Vec2(drop.getMidX(), drop.origin.y + drop.size.height / 4);
            break;
        case kMakeItemCrown:
        case kMakeItemHair:
            drop = upperHalf;
            // Three quarters of the way up, nearer the head: y 350 in the same example.
            at = Vec2(drop.getMidX(), drop.origin.y + drop.size.height * 3 / 4);
            break;
        case kMakeItemDress:
            // The lower seven tenths, 0 to 280 for a height of 400, with the drop point at 140.
            drop = Rect(x, y, w, 0.7f * h);
            at = Vec2(drop.getMidX(), drop.origin.y + drop.size.height / 2);
            break;
        case kMakeItemGlove:
            // A band from a quarter to 85 percent of the height: 100 to 340 for a height of 400,
            // with the drop point at 220.
            drop = Rect(x, y + 0.25f * h, w, 0.6f * h);
            at = Vec2(drop.getMidX(), drop.origin.y + drop.size.height / 2);
            break;
        default:
            return false;
    }
    // Either output may be null: the collision test during a drag asks for the rectangle alone,
    // the end of a drop for the point alone.
    if (rect) *rect = drop;
    if (point) *point = at;
    return true;
}

void P001::resetHintsForTests() {
    for (bool& hint : g_hints) hint = true;
}

void P001::setOutfitReadAhead(bool on) {
    g_outfitReadAhead = on;
}

std::vector<std::string> P001::getMenuPictures(int kind) {
    std::vector<std::string> pictures;
    // The upper bound leaves the hair out, unlike the range checks elsewhere in this file, which
    // accept it.
    if (kind < kMakeItemAccessory || kind >= kMakeItemHair) return pictures;
    const ScrollDoubleTemplate* menu =
        ConfigDataTemplate<ScrollDoubleTemplate>::Tem(QZUtils::stringAddInt(kMenuPrefix, kind + 1, 3));
    if (!menu || menu->itemPrefix.empty()) return pictures;
    // Item keys count from 1, so the loop does too; the matching cell index is one less, as in
    // wornIndexOfKind().
    for (int cell = 1; cell <= menu->itemCount; ++cell) {
        for (std::string& picture :
             PrincessModel::getItemPictures(kind, QZUtils::stringAddInt(menu->itemPrefix.c_str(), cell, 3))) {
            // Items can share a picture. The search keeps the first occurrence, so the order still
            // follows the cells, which a sorted set would lose.
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
                pictures.push_back(std::move(picture));
        }
    }
    // What a second tap, the cancel cell or a drop of the worn item shows when it takes it off.
    if (kind != kMakeItemDress) pictures.emplace_back(PrincessModel::kNonePicture);
    return pictures;
}

// ---------------------------------------------------------------- set-up

bool P001::init() {
    if (!PBase::init()) return false;
    // The layout has to come first: initModel() returns at once while _layout is null, and the
    // room would have no heroine.
    initSceneJson(kLayoutFile);
    initModel();
    // The wardrobe's panel is the heaviest part of the set-up (its menu column and first list of
    // cells) and shows only once the room's tour has ended: behind the curtain it is built in a
    // frame of its own rather than in the build's.
    Loading::runBehindCurtain(this, [this] { initScrollLayer(); });
    return true;
}

void P001::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!_layout) return;
    // With the anchor at the bottom left and in use for positioning, the layout's x is the room's
    // left edge. The drag clamp, the tour and the flick all calculate with that x.
    _layout->setAnchorPoint(Vec2(0, 0));
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setPosition(Vec2(0, 0));
    _layout->noClickMoveEffect();
    _layout->setHorizontalMove(true);
    _layout->setVerticalMove(false);
    _layout->setOnTouchAble(
        [this](Node* node, QZTouchEvent* event) { return onScnenJsonTouchAble(node, event); });
    _layout->setOnWillMoveTo(
        [this](Node* node, QZTouchEvent* event) { return onSceneWillMoveTo(node, event); });
    _layout->setOnTouchEnded([this](Node* node, QZTouchEvent* event) { onSceneJsonTouchEnded(node, event); });
    _layout->setMoveAble(true);
    // The clamp depends on the layout's content width, so it can be set only after the base class
    // has loaded the layout.
    _layout->setMoveAbleRect(getRoomMoveRect());
}

Rect P001::getRoomMoveRect() const {
    const float room = _layout ? _layout->getContentSize().width : 0;
    const float v = visibleWidth();
    // For a visible width of 1000 and a room of 1600 the rectangle starts at -520 and is 520 wide,
    // so the room's x may run from -520 to 0.
    return Rect(v - room + kRoomEdgeMargin, 0, room - v - kRoomEdgeMargin, _windowSize.height);
}

void P001::initModel() {
    // A second call leaves the existing heroine alone instead of adding another.
    if (!_layout || _princessModel) return;
    _princessModel = PrincessModel::create(true);
    if (!_princessModel) return;  // logged by the model
    int zOrder = 0;
    if (Node* place = _layout->getSubNode("princess")) {
        Node* parent = place->getParent();
        // The placeholder may sit inside another node, while the heroine becomes a direct child of
        // the layout. Its position then goes through world space into the layout's space; a direct
        // child's position fits as it is.
        _princessModel->setPosition(
            parent && parent != _layout
                ? _layout->convertToNodeSpace(parent->convertToWorldSpace(place->getPosition()))
                : place->getPosition());
        _princessModel->setScale(place->getScaleX(), place->getScaleY());
        zOrder = place->getLocalZOrder();
    } else {
        // A layout without the placeholder is logged but not fatal: the heroine is still added,
        // with her own position and scale and z order 0.
        engine::Log::print(kTag, "%s: %s %s", "P001::initModel", "no \"princess\" node in", kLayoutFile);
    }
    _princessModel->setPrincessModelClickEvent();
    _layout->addChild(_princessModel, zOrder);
    _princessModel->setStandbyAnimation("start", "aniCoversmile", "aniLookdown", "aniLookup", "aniSalute",
                                        "aniSmile", "aniWave", "aniWow", "aniIdle2", "end");
    _princessModel->setStandbySound("start", kStandbySound, "end");
    _princessModel->setClickModelSound("start", kClickModelSound, "end");
    _princessModel->startPlayStandByAnimationSchedule(kStandbyInterval);
    _princessModel->setplaySound(true);
    _princessModel->setSoundIsBindAni(true);
    // The room is where the player changes her outfit: its first change flies sparks.
    _princessModel->readMakeupSparkPaths();
}

void P001::initScrollLayer() {
    // Guards against a second panel; the first one keeps its callbacks and its place.
    if (_scrollLayer) return;
    _scrollLayer = ScrollDoubleLayer::create(kMenuPrefix, kScrollDragLeft, kMenuCount, true, g_hints);
    if (!_scrollLayer) return;  // logged by the panel
    _scrollLayer->setClickMenuScrollItemEvent([this](Node* node, QZTouchEvent* event, QZScrollLayer* list) {
        onClickMenuScrollItemCallBack(node, event, list);
    });
    _scrollLayer->setClickScrollItemEvent([this](Node* node, QZTouchEvent* event, QZScrollLayer* list) {
        onClickScrollItemCallBack(node, event, list);
    });
    _scrollLayer->setScrollItemMovingCollisionEvent(
        [this](Node* node, QZTouchEvent* event, QZScrollLayer* list) {
            return onScrollItemMovingCollision(node, event, list);
        });
    _scrollLayer->setScrollItemCollisonEndedEvent(
        [this](Node* node, QZTouchEvent* event, QZScrollLayer* list) {
            onScrollItemCollisonEnded(node, event, list);
        });
    _scrollLayer->setClickCancelItemEvent([this](Node* node, QZTouchEvent* event, QZScrollLayer* list) {
        onClickCancelItemCallBack(node, event, list);
    });
    engine::Director* director = engine::Director::getInstance();
    const float visibleMaxX = director->getVisibleOrigin().x + director->getVisibleSize().width;
    // If the visible area ends at x 1000, the panel waits at x 1300. It is brought in by show(),
    // called from startRoom() or, when it has been hidden, from onClickCloth().
    _scrollLayer->setPosition(Vec2(visibleMaxX + 300, _windowSize.height / 2 - 300));
    addChild(_scrollLayer, kPanelZOrder);
}

// Called from startRoom() rather than from init(), so the sofa and the clothes get their click
// handlers after the tour and do not react while the room is moving by itself.
void P001::initEvent() {
    if (!_layout) return;
    if (QZSprite* sofa = _layout->getSubSprite("sofa")) {
        sofa->noClickMoveEffect();
        sofa->setOnClick([](Node* node, QZTouchEvent*) {
            PUtils::playNodeScaleAni(node, 1, 1.5f);
            Common::playSound(kSofaSound);
        });
    }
    // The clothes are found by number in the layout, 1 to 6, in the same way as in onClickCloth().
    // A number with no sprite is skipped.
    for (int i = 1; i <= kClothCount; ++i) {
        QZSprite* cloth = _layout->getSubSprite(QZUtils::stringAddInt("", i, 3).c_str());
        if (!cloth) continue;
        cloth->noClickMoveEffect();
        cloth->setOnClick([this](Node* node, QZTouchEvent* event) { onClickCloth(node, event); });
    }
}

// ---------------------------------------------------------------- entry and exit

void P001::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (!_layout) {
        startRoom(false);
        return;
    }
    // initSceneJson() made the room draggable; a finger must not fight the tour. Dragging returns
    // only through startRoom(true), so a room too narrow for the tour stays fixed.
    _layout->setMoveAble(false);
    const float v = visibleWidth();
    const float room = _layout->getContentSize().width;
    // With a visible width of 1000, a room of 1099 skips the tour and one of 1100 takes it.
    if (v + kTourMinExtraWidth > room) {
        startRoom(false);
        return;
    }
    const Rect moveRect = getRoomMoveRect();
    // For widths 1000 and 1600 the room waits a second, moves to x -495 near its far end, then to
    // -330, which is 30 left of centred. The call at the end of the sequence makes startRoom()
    // wait for both moves.
    _layout->runAction(
        engine::Sequence::create(engine::DelayTime::create(kTourStartSeconds),
                                 engine::MoveTo::create(kTourMoveSeconds, Vec2(moveRect.getMinX() + 25, 0)),
                                 engine::MoveTo::create(kTourMoveSeconds, Vec2((v - room) / 2 - 30, 0)),
                                 engine::CallFunc::create([this] { startRoom(true); })));
}

void P001::startRoom(bool draggable) {
    initEvent();
    // The panel is built in a deferred step and its creation can fail, so the entry has to work
    // without one.
    if (_scrollLayer) _scrollLayer->show(kPanelShowDelay, kPanelShowDistance);
    if (!_layout) return;
    _layout->playAllAnimation(false, true, nullptr, nullptr);
    if (draggable) _layout->setMoveAble(true);
}

void P001::onExit() {
    PBase::onExit();
}

void P001::onSnapshotBefore() {
    PBase::onSnapshotBefore();
}

void P001::onSnapshotClosed() {
    PBase::onSnapshotClosed();
}

// ---------------------------------------------------------------- the worn item

int P001::currentKind() const {
    if (!_scrollLayer) return -1;
    // Read from the panel on each call, so the answer changes as soon as the player opens another
    // menu.
    const int menu = _scrollLayer->getPreSelectMenuIndex();
    return menu >= kMakeItemAccessory && menu <= kMakeItemHair ? menu : -1;
}

int P001::getDressUpSelectIndex() {
    return wornIndexOfKind(currentKind());
}

void P001::initScrollLayerSelectedIndex() {
    if (_scrollLayer) _scrollLayer->initItemSelectFromIndex(getDressUpSelectIndex());
}

bool P001::getModelRectAndMiddlePoint(Node*, Rect* rect, Vec2* point) {
    // The cell argument is unused: the target depends on the open menu and on where the skeleton
    // is at this moment, so the result should be asked for anew rather than stored.
    QZSkeletonAnimation* skeleton = _princessModel ? _princessModel->getSkeleton() : nullptr;
    if (!skeleton) return false;
    return getDropRectAndPoint(currentKind(), skeleton->getContentRectInWorld(), rect, point);
}

bool P001::cleanItem(MakeItemType kind, const std::string& key) {
    if (!_princessModel) return false;
    switch (kind) {
        case kMakeItemAccessory:
            _princessModel->cleanupAccessory(key);
            return true;
        case kMakeItemCappa:
            _princessModel->cleanupCappa(key);
            return true;
        case kMakeItemCrown:
            _princessModel->cleanupCrown(key);
            return true;
        case kMakeItemGlove:
            _princessModel->cleanupGlove(key);
            return true;
        // The dress and the hair land here, so tapping the worn one changes nothing.
        default:
            return false;
    }
}

void P001::changeNewItem(MakeItemType kind, const std::string& key) {
    if (!_princessModel) return;
    // There is no default branch: the six kinds are all listed, and applyCell() checks the range
    // before it casts a number to the type. A new kind needs a case here, in cleanItem() and in
    // getDropRectAndPoint().
    switch (kind) {
        case kMakeItemAccessory:
            return _princessModel->onAccessoryChanged(key, true);
        case kMakeItemCappa:
            return _princessModel->onCappaChanged(key, true);
        case kMakeItemCrown:
            return _princessModel->onCrownChanged(key, true);
        case kMakeItemDress:
            return _princessModel->onDressChanged(key, true);
        case kMakeItemGlove:
            return _princessModel->onGloveChanged(key, true);
        case kMakeItemHair:
            return _princessModel->onHairChanged(key, true);
    }
}

void P001::applyCell(ScrollItem* cell, int kind, QZScrollLayer* list) {
    if (!cell || kind < kMakeItemAccessory || kind > kMakeItemHair) return;
    const auto type = static_cast<MakeItemType>(kind);
    const std::string key = cell->getScrollItemKey();
    // The saved key decides, not the cell's look. With key number 3 worn, the cell at index 2
    // takes the item off and the cell at index 4 replaces it.
    if (cell->getItemIndex() == wornIndexOfKind(kind)) {
        cleanItem(type, key);
        // The dress and the hair keep their selected look because they were not taken off.
        if (list && type != kMakeItemDress && type != kMakeItemHair) cell->setItemSelect(false);
    } else {
        changeNewItem(type, key);
    }
}

void P001::deselectCell(int index) {
    if (auto* cell =
            _scrollLayer ? dynamic_cast<ScrollItem*>(_scrollLayer->getItemFromIndex(index)) : nullptr)
        cell->setItemSelect(false);
}

// ---------------------------------------------------------------- panel hooks

void P001::onClickMenuScrollItemCallBack(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    // The order matters: the cells are replaced first so that the selection is set on the new ones
    // and not on cells about to be removed.
    replaceItemToDressUpItem(node, event, list);
    initScrollLayerSelectedIndex();
    readAheadMenu(currentKind());
}

void P001::readAheadMenu(int kind) {
    // Opening the same menu again keeps the pictures already held. While reading ahead is switched
    // off the kind is not recorded, so the menu can still be read once it is switched on.
    if (!g_outfitReadAhead || !PLoader::isScenePreloadsEnabled() || kind == _menuPicturesKind) return;
    _menuPicturesKind = kind;
    // The first cells come first: they show without scrolling and the player reaches them soonest.
    // The rooms' other menus' outfits are not read: the six together are the room's largest set of
    // pictures, and only the open one's can be tapped.
    _menuPictures = std::make_unique<PreloadedPictures>();
    // For the hair the list is empty, so opening that menu just releases the previous menu's
    // pictures.
    _menuPictures->preload(getMenuPictures(kind));
}

void P001::replaceItemToDressUpItem(Node*, QZTouchEvent*, QZScrollLayer*) {
    if (!_scrollLayer) return;
    const int day = giftDayOfMenu(_scrollLayer->getPreSelectMenuIndex());
    // Each replacement swaps one cell for one, so the count and the indices stay valid throughout
    // the loop.
    const int count = _scrollLayer->getItemChildCount();
    GameManager* game = GameManager::getInstance();
    for (int i = 0; i < count; ++i) {
        auto* old = dynamic_cast<ScrollItem*>(_scrollLayer->getItemFromIndex(i));
        if (!old || !old->getParent()) continue;
        ScrollDressUpItem* cell =
            ScrollDressUpItem::create(old->getPScrollLayer(), old->getPrimievalKey().c_str(),
                                      old->getItemIndex(), old->getDragDir(), old->getItemClickAble());
        if (!cell) continue;  // logged by the cell; the plain one stays
        // The list and the parent both let go of the old cell below, yet it is still used up to
        // the end of the pass. This reference keeps it alive until then.
        const engine::RefPtr<ScrollItem> keepOld(old);
        // The new cell takes over the old one's handlers; without them it would show but not
        // answer taps or drags.
        old->cloneEventTo(cell);
        old->getParent()->addChild(cell);
        _scrollLayer->replaceScrollItem(old, cell);

        // With 8 cells, index 7 is the gift. In the crown menu it belongs to day 1; in the hair
        // menu the day is -1 and no cell qualifies.
        if (day > 0 && i == count - 1) {
            cell->setWhichDays(day);
            const bool received = game->getDailBonusGiftHaved(day);
            // The real icon needs both: the gift received and its unlock already played. If the
            // table has no row for the key, the cell keeps the icon it was created with.
            if (received && game->getDailBonusHavedPlayedGetAni(day)) {
                if (const ScrollItemTemplate* row =
                        ConfigDataTemplate<ScrollItemTemplate>::Tem(cell->getScrollItemKey())) {
                    cell->changeItemIcon(row->itemIconFile.c_str());
                    cell->setItemIconFile(row->itemIconFile);
                }
                cell->setNeedPlayGetGiftAni(false);
            } else {
                // The gift box until the gift is received, and until its unlock has been shown.
                cell->changeItemIcon(kGiftIconFile);
                cell->setItemIconFile(kGiftIconFile);
                // A gift received but not yet unlocked on screen asks for the animation; one not
                // received shows the box without it.
                cell->setNeedPlayGetGiftAni(received);
            }
            cell->startPlayClothAniTimer();
        }
        old->removeFromParent();
    }
}

void P001::onClickScrollItemCallBack(Node* node, QZTouchEvent*, QZScrollLayer* list) {
    // A node that is not a ScrollItem becomes null in the cast, and applyCell() ignores it.
    applyCell(dynamic_cast<ScrollItem*>(node), currentKind(), list);
}

bool P001::onScrollItemMovingCollision(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    QZBase* dragged = cell ? QZBase::convertToQZBase(cell->getDragObject()) : nullptr;
    Rect drop;
    // Without a heroine or an open menu there is no drop area, so the drag counts as not touching.
    if (!dragged || !getModelRectAndMiddlePoint(cell, &drop, nullptr)) return false;
    return dragged->getContentRectInWorld().intersectsRect(drop);
}

void P001::onScrollItemCollisonEnded(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    Node* dragged = cell ? cell->getDragObject() : nullptr;
    Vec2 point;
    if (!dragged || !getModelRectAndMiddlePoint(cell, nullptr, &point)) return;
    cell->setItemSelect(true);
    QZSprite* spent = cell->getMovingSprite();
    if (spent) spent->setUserObject(nullptr);
    // The dragged picture has to stop following its node before the flight starts, otherwise two
    // sources would set its position.
    if (QZBase* base = QZBase::convertToQZBase(dragged)) base->followNode(nullptr, Vec2(), true, true);
    // The drop point is in world space, but MoveTo works in the space of the picture's parent.
    const Vec2 target = dragged->getParent() ? dragged->getParent()->convertToNodeSpace(point) : point;
    // The cell may leave the list (another menu) during the flight; it is applied all the same.
    const engine::RefPtr<ScrollItem> keepCell(cell);
    // Noted now because the flight takes 0.35 seconds and the player may open another menu
    // meanwhile; a crown dropped then is still applied as a crown.
    const int kind = currentKind();
    dragged->runAction(engine::Sequence::create(engine::MoveTo::create(kDropSeconds, target),
                                                engine::CallFunc::create([this, dragged, keepCell, kind] {
                                                    onNewSpriteMoveEnded(dragged, keepCell.get(), kind);
                                                })));
    if (spent) spent->removeFromParent();
}

void P001::onNewSpriteMoveEnded(Node* node, ScrollItem* cell, int kind) {
    if (node) {
        node->setUserObject(nullptr);
        node->removeFromParent();
    }
    // The null list marks a drop, for which applyCell() leaves the cell's selected look alone.
    applyCell(cell, kind, nullptr);
}

void P001::onClickCancelItemCallBack(Node*, QZTouchEvent*, QZScrollLayer* list) {
    const int kind = currentKind();
    if (kind < 0) return;
    const std::string key = GameManager::getInstance()->getMakeUpItemKeyFromName(makeItemTypeName(kind));
    if (key.empty()) return;
    // Worked out before the item comes off, because the index derives from the saved key, which
    // taking it off may change.
    const int worn = wornIndexOfKind(kind);
    cleanItem(static_cast<MakeItemType>(kind), key);
    if (list && kind != kMakeItemDress && kind != kMakeItemHair) deselectCell(worn);
}

// ---------------------------------------------------------------- room hooks

bool P001::onScnenJsonTouchAble(Node* node, QZTouchEvent*) {
    // A new touch halts a running flick so that the finger takes the room over where it is.
    // Stopping by tag leaves the layout's other actions running.
    if (node) node->stopActionByTag(kFlickActionTag);
    return true;
}

bool P001::onSceneWillMoveTo(Node*, QZTouchEvent*) {
    // Adds no limit of its own; the bounds come from the rectangle given to setMoveAbleRect().
    return true;
}

void P001::onSceneJsonTouchEnded(Node* node, QZTouchEvent* event) {
    if (!node || !event) return;
    float targetX = 0;
    if (!getFlickTargetX(event->elapsedMs, event->offsetWorld.x, node->getPositionX(), getRoomMoveRect(),
                         &targetX))
        return;
    const Vec2 target(targetX, node->getPositionY());
    // The eased move takes half a second. The second move has the same target and so holds the
    // room there for another half second.
    engine::Action* flick = engine::Sequence::create(
        engine::EaseSineOut::create(engine::MoveTo::create(kFlickMoveSeconds, target)),
        engine::MoveTo::create(kFlickMoveSeconds, target));
    // The tag sits on the whole sequence, so a touch during the hold stops it as well.
    flick->setTag(kFlickActionTag);
    node->runAction(flick);
}

void P001::onClickCloth(Node* node, QZTouchEvent*) {
    // Tested for the hidden state so that a click does not start another slide-in while the panel
    // is already out.
    if (_scrollLayer && _scrollLayer->getLayerStatus() == kScrollLayerHidden)
        _scrollLayer->show(0, kPanelShowDistance);
    if (node) rock(node, 0);
    if (_layout) {
        for (int i = 1; i <= kClothCount; ++i) {
            QZSprite* cloth = _layout->getSubSprite(QZUtils::stringAddInt("", i, 3).c_str());
            // The clicked sprite is left out because it is already rocking; the others start at
            // random within about a second, so they do not swing in step.
            if (cloth && cloth != node) rock(cloth, static_cast<float>(QZUtils::randomInt(1000)) / 1000.0f);
        }
    }
    Common::playSound(kClothSound);
}
