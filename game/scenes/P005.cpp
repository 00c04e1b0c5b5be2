/*
 * Runs a room that the player furnishes from a two-level panel and fills with guests. init loads
 * the layout, then builds the panel, the tap handlers and the characters, and last restores the
 * saved pictures. The panel's callbacks branch on the open category: room pictures go through
 * loadNodeTexture, which also saves the choice and updates the stars, while snowmen and guests
 * have their own paths. Taps and drops share these paths, apart from guests, which a tap places by
 * calculation and a drop leaves where released. The guests are retained by the scene from
 * initCharas until releaseGuests.
 */
#include "game/scenes/P005.h"

#include <cmath>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/GuestModel.h"
#include "game/widgets/PrincessModel.h"
#include "game/widgets/ScrollDiyItem.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/TakePhoto.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

const char* const kTag = "P005";
const PLoader g_loader(GameP005, &P005::createSceneNode, &P005::asyncLoadSceneResource);

const char* const kEnterSound = "Common:013";
const char* const kWelcomeSound = "P005:022";
const char* const kRoomTapSound = "P005:023";
const char* const kSnowmanSound = "P005:008";
const char* const kPlaceParticle = "character.plist";
constexpr float kWelcomeDelay = 2.0f;
constexpr float kPanelShowDelay = 1.0f;
constexpr float kPanelShowDistance = 165;
constexpr float kStarDialogDelay = 1.0f;
constexpr float kDreamCatcherWaveSeconds = 1.9f;
constexpr int kParticleZOrder = 100;

// Element 1 is the category column's scroll hint, element i + 2 the hint of category i; each plays
// once per run of the app (the panel clears its flag).
constexpr size_t kHintCount = 12;
// The panel receives this array itself, so the flags it clears outlive the scene;
// resetHintsForTests sets them again.
bool g_hints[kHintCount] = {true, true, true, true, true, true, true, true, true, true, true, true};

// One people cell: its model, row below "left", voices and drag area (a window origin and the
// window size less the cuts).
struct Guest {
    // Passed to GuestModel::create; the guest's cell is its index in the table, not this number.
    int model;
    bool animal;
    // Added to the y of the layout's "left" node when a tap places the guest: with "left" at 300,
    // an offset of -40 puts it at 260.
    float rowOffset;
    const char* standbySound;  // null: none
    const char* clickSound;
    // In window coordinates; initCharas converts it to the layout's space.
    Vec2 areaOrigin;
    float widthCut;
    float heightCut;
};
const Guest kGuests[P005::kGuestCount] = {
    {3, false, -40, "P005:015", "P005:018", {120, 55}, 210, 250},
    {2, false, -40, "P005:015", "P005:018", {120, 55}, 210, 250},
    {5, false, 0, "P005:014", "P005:017", {120, 110}, 210, 250},
    {6, false, 0, "P005:014", "P005:017", {120, 110}, 210, 250},
    {4, false, 0, "P005:014", "P005:017", {120, 110}, 210, 250},
    {7, true, -240, nullptr, "P005:021", {120, -10}, 220, 250},
    {8, true, -240, nullptr, "P005:020", {120, -10}, 220, 250},
};

// Gives null for a null node as well as for a node that is no cell, so callers need one check.
ScrollItem* cellOf(Node* node) {
    return dynamic_cast<ScrollItem*>(node);
}

}  // namespace

// ---------------------------------------------------------------- registration and rules

Node* P005::createSceneNode(void* parameter) {
    return createWithParameter<P005>(parameter);
}

// Starts loading the layout and the heroine's skeleton ahead of the scene, without a callback to
// wait on.
void P005::asyncLoadSceneResource() {
    QZLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr);
    QZSkeletonDataCache::getInstance()->addSkeletonDataAsync(kPrincessSkeletonFile, kPrincessAtlasFile,
                                                             nullptr, nullptr);
}

void P005::resetHintsForTests() {
    for (bool& hint : g_hints) hint = true;
}

int P005::modelOfCell(int cell) {
    return cell >= 0 && cell < kGuestCount ? kGuests[cell].model : -1;
}

// A bell curve over the distance, highest at 0 and symmetric in sign because the distance is
// squared. With weight 1 it gives about 0.1 at distance 0 and about 0.0135 at distance 80, so
// characters far away hardly count.
float P005::getKerelnFromDistance(float distance, float weight) {
    const float squared = distance * distance;
    return static_cast<float>(std::exp(-static_cast<double>(squared) / 3200.0) / 100.26513238030574 * weight *
                              10.0);
}

// Counts of 2 and 4 give 0, which setGameStarNum reads as "no new award", not as losing stars. The
// steps are therefore 1 change for one star, 3 for two and 5 or more for three.
int P005::starsOfChangedCount(int changed) {
    if (changed >= 5) return 3;
    if (changed == 3) return 2;
    if (changed == 1) return 1;
    return 0;
}

const char* P005::roomNodeOfMenu(int menu) {
    switch (menu) {
        case kMenuWall:
            return "wall";
        case kMenuFloor:
            return "floor";
        case kMenuTable:
            return "table";
        case kMenuDreamCatcher:
            return "dreamcatcher";
        case kMenuColouring:
            return "tuse";
        case kMenuCakePop:
            return "cakepop";
        case kMenuBottle:
            return "bottle";
        case kMenuGarland:
            return "garland";
        // The people and snowman categories have no picture node to change, so they end here with
        // null; callers must check before using the name.
        default:
            return nullptr;
    }
}

P005::~P005() {
    releaseGuests();
}

// Called from both onExit and the destructor. Clearing each slot makes the second call harmless,
// and getGuest answers null afterwards.
void P005::releaseGuests() {
    for (ModelBase*& guest : _guests) {
        if (guest) guest->release();
        guest = nullptr;
    }
}

ModelBase* P005::getGuest(int cell) const {
    return cell >= 0 && cell < kGuestCount ? _guests[static_cast<size_t>(cell)] : nullptr;
}

int P005::cellOfModel(const ModelBase* model) const {
    // The null test matters because the slot of a guest that could not be created is null too, and
    // a null model would otherwise match it.
    for (int i = 0; i < kGuestCount; ++i)
        if (model && _guests[static_cast<size_t>(i)] == model) return i;
    return -1;
}

int P005::getMenuIndex() const {
    return _list ? _list->getPreSelectMenuIndex() : -1;
}

ScrollDiyItem* P005::cellOfGuest(const ModelBase* model) const {
    const int index = cellOfModel(model);
    // The list's items belong to the open category, so outside the people category the same index
    // would name an unrelated cell.
    if (!_list || index < 0 || getMenuIndex() != kMenuPeople) return nullptr;
    return dynamic_cast<ScrollDiyItem*>(_list->getItemFromIndex(index));
}

// ---------------------------------------------------------------- set-up

bool P005::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!_layout) {
        engine::Log::print(kTag, "init: no layout from %s, an empty room", kLayoutFile);
        return true;  // the shared buttons still lead home
    }
    // These steps rely on the layout checked above. The saved pictures come last, after initEvent
    // has stored the sprites' resting properties and the commands have run.
    initScrollLayer();
    initEvent();
    initCharas();
    executeCommand(0, true, nullptr);
    resetSaveItem();
    initPlayNpcAni();
    return true;
}

void P005::initScrollLayer() {
    // Can come out null; the code that uses the list later checks for it, so the room also works
    // without a panel.
    _list = ScrollDoubleLayer::create(kMenuPrefix, kScrollDragNone, kMenuCount, true, g_hints);
    if (!_list) return;  // logged by the panel
    _list->setScrollItemMovingCollisionEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { return onScrollLayerMovingCollision(n, e, l); });
    _list->setClickMenuScrollItemEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickMenuScrollItemCallBack(n, e, l); });
    _list->setClickScrollItemEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickScrollItemCallBack(n, e, l); });
    _list->setScrollItemCollisonEndedEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemCollisonEnded(n, e, l); });
    _list->setScrollDragOutInitNodeCallBack([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
        return onScrollDragOutInitNodeCallBack(n, e, l);
    });
    _list->setScrollItemDragOutCallBack(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemDragOutCallBack(n, e, l); });
    _list->setScrollItemTouchEndedEvent([](Node*, QZTouchEvent*, QZScrollLayer*) {});
    _list->setFailedSelectItemEvent([](Node*, QZTouchEvent*, QZScrollLayer*) {});
    // The handlers above capture this scene. They are set before the panel joins the layout, so it
    // has them all from its first moment there.
    _list->setPosition(getSidePanelPosition(_layout));
    _layout->addChild(_list, kPanelZOrder);
}

void P005::initEvent() {
    // Builds the shared tap handler. The key is captured as a pointer, which is fine for the
    // string literals passed here but would not be for a temporary string. Each object has a key
    // of its own, so a tap on the bottle does not hold up the cake pop.
    const auto pulseOnTap = [](const char* debounce) {
        return [debounce](Node* node, QZTouchEvent*) {
            if (!QZUtils::canClick(debounce, 1500)) return;
            Common::playSound(kRoomTapSound);
            PUtils::playNodeScaleAni(node, 1, 1.5f);
        };
    };
    if (QZBase* snowman = _layout->getSubBase("snowman")) {
        _layout->getSubNode("snowman")->setLocalZOrder(kFurnitureZOrder);
        snowman->noClickMoveEffect();
        // The resting state is stored here, before any effect has changed the node.
        snowman->saveCurrentProperties();
    }
    if (QZBase* tables = _layout->getSubBase("tables")) {
        _layout->getSubNode("tables")->setLocalZOrder(kFurnitureZOrder);
        tables->noClickMoveEffect();
        tables->saveCurrentProperties();
    }
    if (QZSprite* cakepop = _layout->getSubSprite("cakepop")) {
        cakepop->setLocalZOrder(kFurnitureZOrder);
        cakepop->noClickMoveEffect();
        cakepop->saveCurrentProperties();
        cakepop->setOnClick(pulseOnTap("clickcakepop"));
    }
    if (QZSprite* bottle = _layout->getSubSprite("bottle")) {
        bottle->setLocalZOrder(kFurnitureZOrder);
        bottle->noClickMoveEffect();
        // Must come before the bubble effect, so that the saved state is the resting one and not a
        // moment of the effect.
        bottle->saveCurrentProperties();
        PUtils::playBubbleEffect(bottle);
        bottle->setOnClick(pulseOnTap("clickbottle"));
    }
    if (QZSprite* tuse = _layout->getSubSprite("tuse")) {
        tuse->saveCurrentProperties();
        tuse->noClickMoveEffect();
        tuse->setOnClick(pulseOnTap("clicktuse"));
    }
    if (QZSprite* bear = _layout->getSubSprite("bear")) {
        bear->noClickMoveEffect();
        bear->setOnClick([this](Node* node, QZTouchEvent* event) { onClickDiyItem(node, event); });
    }
    if (QZSprite* garland = _layout->getSubSprite("garland")) {
        garland->noClickMoveEffect();
        garland->setOnClick(pulseOnTap("clickgarland"));
    }
    if (QZSprite* catcher = _layout->getSubSprite("dreamcatcher")) {
        // Hung by its top edge, so that the wave swings it from the nail.
        QZUtils::setNodeAnchorPoint(catcher, Vec2(0.5f, 1.0f));
        catcher->noClickMoveEffect();
        // Saved after the anchor change and before the effect: waveDreamCatcher returns to this
        // rotation at the start and end of a wave.
        catcher->saveCurrentProperties();
        PUtils::playBubbleEffect(catcher);
        catcher->setOnClick([this](Node* node, QZTouchEvent* event) { onClickDreamCatcher(node, event); });
    }
    if (QZLayer* gifts = _layout->getSubLayer("treegiftsLayer")) {
        gifts->setOnClick([this](Node* node, QZTouchEvent* event) { onClickgiftLayer(node, event); });
        gifts->noClickMoveEffect();
        // Each gift's resting state is stored for itself, since onClickgiftLayer moves the
        // children one at a time and not the layer.
        for (Node* child : gifts->getChildren())
            if (QZBase* base = QZBase::convertToQZBase(child)) base->saveCurrentProperties();
    }
    _layout->playAnimation("balls", true, true, nullptr, nullptr);
}

// Creates the guests in table order, so that a cell's index, its table row and its slot in _guests
// agree; the lookups elsewhere depend on that. The guests are not added to the layout here but
// wait for a tap or a drag.
void P005::initCharas() {
    const Size window = _windowSize;
    auto touchEnd = [this](Node* node, QZTouchEvent* event) { onModelTouchEndCallBack(node, event); };
    for (int i = 0; i < kGuestCount; ++i) {
        const Guest& cast = kGuests[i];
        GuestModel* guest = GuestModel::create(cast.model, false);
        if (!guest) continue;  // logged by the model; its cell invites nobody
        // A guest without a parent has no other lasting owner, so the scene keeps its own
        // reference until releaseGuests.
        guest->retain();
        _guests[static_cast<size_t>(i)] = guest;
        if (cast.animal) {
            guest->setIsAnimal(true);
            guest->setStandbyAnimation("start", "aniAdd", "aniHappy", "aniIdle01", "aniIdle02", "aniIdle03",
                                       "aniKiss", "end");
        } else {
            guest->setStandbyAnimation("start", "aniSmile", "aniNod", "aniIdle01", "aniIdle02", "aniIdle03",
                                       "aniShake", "aniHappy", "aniShoke", "end");
            // Set for people alone, as the animal rows hold a null standby sound.
            guest->setStandbySound("start", cast.standbySound, "end");
        }
        guest->setClickModelSound("start", cast.clickSound, "end");
        // The cuts come off the window size: in a window of 1136 by 640, cuts of 210 and 250 leave
        // an area 926 wide and 390 high, starting at the converted origin.
        guest->setMoveAbleRect(Rect(_layout->convertToNodeSpace(cast.areaOrigin),
                                    Size(window.width - cast.widthCut, window.height - cast.heightCut)));
        guest->initMoveEvent();
        guest->setModelClickEvent();
        guest->setModelTouchEndCallBack(touchEnd);
    }

    _princess = PrincessModel::create(true);
    if (!_princess) return;  // logged by the model
    _princess->setStandbyAnimation("start", "aniHappy", "aniSmile", "aniCoversmile", "aniNod", "aniShoke",
                                   "aniLookup", "aniSalute", "aniLookdown2", "aniWow", "end");
    _princess->setStandbySound("start", "P005:019", "end");
    _princess->setClickModelSound("start", "P005:016", "end");
    _princess->setMoveAbleRect(
        Rect(_layout->convertToNodeSpace(Vec2(110, -25)), Size(window.width - 180, window.height - 230)));
    _princess->setPrincessModelClickEvent();
    _princess->initMoveEvent();
    _princess->setplaySound(true);
    _princess->setSoundIsBindAni(true);
    _princess->setModelTouchEndCallBack(touchEnd);
    if (_layout->getSubNode("tavimo")) {
        _layout->replaceSubNode("tavimo", _princess, true);
    } else {
        engine::Log::print(kTag, "the layout lacks \"tavimo\": the heroine stands in the middle");
        _princess->setPosition(_layout->convertToNodeSpace(Vec2(window.width / 2, window.height / 2)));
        _layout->addChild(_princess, kFirstZ);
    }
    // Set after both branches, so the scale is the same whichever way she was placed.
    _princess->setScale(0.7f);
    const Size size = _princess->getContentSize();
    // The touch area starts 135 left of her middle and at half her height. With a content width of
    // 400 it spans x from 65 to 345.
    _princess->setCustomizeTouchRect(Rect(size.width / 2 - 135, size.height / 2, 280, 580), true);
}

// ---------------------------------------------------------------- entry and exit

void P005::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    // The panel stays away until the talk is over, and the heroine's standby animations start at
    // the same point.
    if (_list) _list->show(kPanelShowDelay, kPanelShowDistance);
    runActionDelay(kWelcomeDelay, [] { Common::playSound(kWelcomeSound); });
    if (_princess) _princess->startPlayStandByAnimationSchedule(kStandbySeconds);
}

void P005::onExit() {
    PBase::onExit();
    // Drops the scene's own references only; a guest standing in the layout is still held there as
    // its child.
    releaseGuests();
}

void P005::onClickNextButton(Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    showStarDialog(kDiySaveNone, nullptr, kStarDialogDelay);
}

// ---------------------------------------------------------------- saved room pictures

void P005::resetSaveItem() {
    // The first five may show a picture the player made, so they pass the kind of craft. Wall,
    // table and floor have table pictures alone and pass kDiySaveNone.
    resetNodeTexture("cakepop", kDiySaveCakePop);
    resetNodeTexture("dreamcatcher", kDiySaveDreamCatcher);
    resetNodeTexture("tuse", kDiySaveColouring);
    resetNodeTexture("garland", kDiySaveGarland);
    resetNodeTexture("bottle", kDiySaveBottle);
    resetNodeTexture("wall", kDiySaveNone);
    resetNodeTexture("table", kDiySaveNone);
    resetNodeTexture("floor", kDiySaveNone);
}

void P005::resetNodeTexture(const char* name, int kind) {
    GameManager* game = GameManager::getInstance();
    const std::string key = game->getP005SaveItemKey(name);
    QZSprite* sprite = _layout ? _layout->getSubSprite(name) : nullptr;
    // An empty key means no choice is stored, and the layout's own picture stays.
    if (key.empty() || !sprite) return;
    const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(key);
    if (!row) {
        engine::Log::print(kTag, "the saved choice \"%s\" of \"%s\" is no item: the layout's picture stays",
                           key.c_str(), name);
        return;
    }
    if (row->itemFilePath != kNonePicture) resetItemShadowVisible(name, true);
    sprite->setVisible(true);
    const int number = game->getDressUpIndexFromKey(key);
    // Numbers up to 2 are the fixed pictures from the table; higher ones are the player's crafts,
    // counted from 1. Number 3 is craft 1 and number 5 is craft 3.
    if (kind == kDiySaveNone || number <= 2) {
        sprite->loadSpriteTexture(row->itemFilePath.c_str(), false, true);
        return;
    }
    const std::string file = game->getFileFromUserSavedWithTypeAndIndex(kind, number - 2);
    // If the craft's file cannot be found, the sprite is visible with the picture it already had.
    if (!file.empty()) sprite->loadSpriteTexture(file.c_str(), false, true);
}

// A shadow is found by its owner's name plus "_s", for example "bottle_s"; names without such a
// node are passed over.
void P005::resetItemShadowVisible(const char* name, bool visible) {
    if (Node* shadow = _layout ? _layout->getSubNode((std::string(name) + "_s").c_str()) : nullptr)
        shadow->setVisible(visible);
}

// ---------------------------------------------------------------- the panel

void P005::onClickMenuScrollItemCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    // The order matters: the next call fills in ScrollDiyItem cells and skips plain ones, so the
    // plain cells have to be exchanged first.
    replaceItemToDiyItem();
    clickDiyMenuItemCallBack(node);
}

void P005::replaceItemToDiyItem() {
    if (!_list) return;
    const bool people = getMenuIndex() == kMenuPeople;
    for (int i = 0; i < _list->getItemChildCount(); ++i) {
        auto* old = dynamic_cast<ScrollItem*>(_list->getItemFromIndex(i));
        // Cells already exchanged are skipped, so opening the same category again does no further
        // work.
        if (!old || !old->getParent() || dynamic_cast<ScrollDiyItem*>(old)) continue;
        ScrollDiyItem* cell =
            ScrollDiyItem::create(old->getPScrollLayer(), old->getPrimievalKey().c_str(), old->getItemIndex(),
                                  old->getDragDir(), old->getItemClickAble());
        if (!cell) continue;  // logged by the cell; the plain one stays
        // The old cell is used again after the list has let go of it, and this reference keeps it
        // alive until the loop step ends.
        const engine::RefPtr<ScrollItem> keepOld(old);
        // The handlers are copied before the exchange, so the new cell answers touches just as the
        // old one did.
        old->cloneEventTo(cell);
        old->getParent()->addChild(cell);
        _list->replaceScrollItem(old, cell);
        old->removeFromParent();
        if (people) {
            ModelBase* guest = getGuest(i);
            // The new cell knows nothing of earlier placements, so it is told whether its guest is
            // already in the room.
            cell->setModelIntoMoveScene(guest && guest->getModelIsMoveScene());
        }
    }
}

void P005::clickDiyMenuItemCallBack(Node* menuCell) {
    ScrollItem* menu = cellOf(menuCell);
    const ScrollDoubleTemplate* row =
        menu ? ConfigDataTemplate<ScrollDoubleTemplate>::Tem(menu->getScrollItemKey()) : nullptr;
    // A save type of -1 marks a category without crafts of the player's own; its cells stay as the
    // table made them.
    if (!row || row->fileSaveType == -1 || !_list) return;
    GameManager* game = GameManager::getInstance();
    const int kind = row->fileSaveType;
    // Cells 0 and 1 keep their fixed pictures. Cell 2 takes craft 1, cell 3 craft 2 and so on, the
    // same split that resetNodeTexture uses when it restores a choice.
    for (int i = 2; i < _list->getItemChildCount(); ++i) {
        auto* cell = dynamic_cast<ScrollDiyItem*>(_list->getItemFromIndex(i));
        if (!cell) continue;
        cell->setFileSaveType(kind);
        const std::string file = game->getFileFromUserSavedWithTypeAndIndex(kind, i - 1);
        if (file.empty()) continue;  // the cell offers the game that makes the craft
        const bool announce = game->getDiyFileIsNeedPlayParticleWithIndex(kind, i - 1);
        cell->changeItemIcon(file.c_str());
        cell->setItemIconFile(file);
        cell->setItemIconScale(row->diyIconScale);
        // The craft's file replaces the table's path, so a later tap makes loadNodeTexture load
        // the player's picture through the same getter.
        cell->setItemFilePath(file);
        cell->setItemScaleTo(row->diyScaleTo);
        if (QZSprite* icon = cell->getItemIconSprite()) {
            icon->setScale(row->diyIconScale);
            // Saved after scaling, so that returning to the saved state keeps the craft's icon
            // scale.
            icon->saveCurrentProperties();
        }
        // The craft exists, so the cell now offers the picture itself and no longer the game that
        // makes it.
        cell->setNeedPlayGame(false);
        cell->setNeedPlayParticle(announce);
        cell->startPlayClothAniTimer();
    }
}

// Reached by a tap and, through onScrollItemCollisonEnded, by a drop in every category but people.
// A change here therefore affects both.
void P005::onClickScrollItemCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    switch (getMenuIndex()) {
        case kMenuWall:
        case kMenuFloor:
            Common::playSound("P005:013");
            loadNodeTexture(roomNodeOfMenu(getMenuIndex()), cell, "005big.plist", false, Vec2());
            break;
        case kMenuTable:
            // The sound and the pulse wait for a real picture; choosing the empty one changes the
            // table quietly. The pulse is on "tables", not on the "table" sprite whose picture
            // changes.
            if (loadNodeTexture("table", cell, "005middle.plist", false, Vec2())) {
                Common::playSound("P005:010");
                PUtils::playNodeScaleAniWithMaxScale(_layout->getSubNode("tables"), 1, 1.5f, 1.05f);
            }
            break;
        case kMenuDreamCatcher:
            if (loadNodeTexture("dreamcatcher", cell, "flower.plist", false, Vec2(0, -120))) {
                Common::playSound("P005:007");
                waveDreamCatcher(_layout->getSubSprite("dreamcatcher"));
            }
            break;
        case kMenuColouring:
            Common::playSound("P005:012");
            loadNodeTexture("tuse", cell, "005small.plist", true, Vec2());
            break;
        case kMenuPeople:
            onClickModelScrollItem(dynamic_cast<ScrollDiyItem*>(cell));
            break;
        case kMenuSnowman:
            changeSnowMan(cell);
            break;
        case kMenuCakePop:
            Common::playSound("P005:011");
            loadNodeTexture("cakepop", cell, "sugar.plist", true, Vec2());
            break;
        case kMenuBottle:
            Common::playSound("P005:009");
            loadNodeTexture("bottle", cell, "005small.plist", true, Vec2());
            if (_list) _list->hideLeve2LayerOnly(0);
            break;
        case kMenuGarland:
            Common::playSound("P005:012");
            loadNodeTexture("garland", cell, "flower.plist", true, Vec2());
            break;
        default:
            break;
    }
}

Node* P005::onScrollDragOutInitNodeCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return nullptr;
    if (getMenuIndex() == kMenuPeople) {
        ModelBase* guest = getGuest(cell->getItemIndex());
        // The drag moves the guest itself and not a copy, so a guest already in the room is picked
        // up from there. Its idle restarts for the ride.
        if (guest) guest->playAnimation(ModelBase::kIdleAnimation, true, 1);
        return guest;
    }
    if (getMenuIndex() == kMenuSnowman) {
        QZSkeletonAnimation* snowman =
            CreateSnowman::getInstance()->createSnowmanByXML(cell->getItemIndex() - 1);
        if (snowman) snowman->setAnchorPoint(Vec2(0.5f, 0.5f));
        return snowman;
    }
    return nullptr;  // the list builds its own picture
}

void P005::onScrollItemDragOutCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    // The node being dragged hangs on the moving icon as its user object; it is raised above the
    // room while the finger holds it.
    if (auto* dragged = icon ? dynamic_cast<Node*>(icon->getUserObject()) : nullptr)
        dragged->setLocalZOrder(kDraggedZOrder);
}

// Decides whether a release here counts as a drop. A snowman is accepted anywhere, a guest by its
// position in the room, and a picture only when its icon overlaps the node it would change.
bool P005::onScrollLayerMovingCollision(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return false;
    const int menu = getMenuIndex();
    if (menu == kMenuSnowman) return true;
    if (menu == kMenuPeople) return onPeopleScrollLayerMovingCollision(cell);
    const char* name = roomNodeOfMenu(menu);
    Node* target = name && _layout ? _layout->getSubNode(name) : nullptr;
    QZSprite* icon = cell->getMovingSprite();
    return target && icon && PUtils::isOneCollideWithOne(icon, target, false, Vec2(), Vec2());
}

void P005::onScrollItemCollisonEnded(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    if (getMenuIndex() != kMenuPeople) {
        onClickScrollItemCallBack(node, event, list);
        return;
    }
    // The guest stays where it was released; the spent icon it followed goes.
    ModelBase* guest = getGuest(cell->getItemIndex());
    // The guest is taken out of the cell before the drag is cleared up, but only if it is the very
    // object dragged; otherwise it could be discarded with the icon.
    if (guest && cell->getDragObject() == guest) cell->takeDragObject();
    putModelIntoScene(guest, dynamic_cast<ScrollDiyItem*>(cell));
}

// ---------------------------------------------------------------- room pictures and stars

bool P005::loadNodeTexture(const char* name, ScrollItem* cell, const char* particle, bool pulse,
                           const Vec2& offset) {
    QZSprite* sprite = name && _layout ? _layout->getSubSprite(name) : nullptr;
    if (!sprite || !cell) return false;
    const std::string file = cell->getItemFilePath();
    const bool real = file != kNonePicture;
    // The empty picture does not count as a change, so clearing things earns no stars.
    if (real) pushChangeToolIndexIntoVector(getMenuIndex());
    sprite->setVisible(true);
    sprite->loadSpriteTexture(file.c_str(), false, true);
    // The particle is a sibling of the sprite, one z-order above it, so it needs the sprite's
    // position in the parent's space. The offset shifts it, as with the dream catcher's 120
    // downwards.
    if (real) {
        if (Node* parent = sprite->getParent())
            PUtils::playParticle(particle, parent, sprite->getPosition() + offset,
                                 sprite->getLocalZOrder() + 1, -1);
        if (pulse) PUtils::playNodeScaleAni(sprite, 1, 1.5f);
    }
    resetItemShadowVisible(name, real);
    GameManager* game = GameManager::getInstance();
    // The empty picture is stored as well, so that resetSaveItem brings back the cleared place on
    // the next visit.
    game->saveP005ItemWhenChoosed(name, cell->getScrollItemKey());
    removeScrollItemMovingSprite(cell);
    // Comes after the sprite has its new picture and the dragged one is gone, so that their old
    // textures can count as unused.
    game->removeUnusedDataAndTexture();
    setGameStarNum();
    return real;
}

void P005::pushChangeToolIndexIntoVector(int index) {
    // Each category counts once: three wallpapers and a floor make two changes, not four.
    for (int changed : _changed)
        if (changed == index) return;
    _changed.push_back(index);
}

void P005::removeScrollItemMovingSprite(ScrollItem* cell) {
    // A tapped cell has no moving icon to clear, so this does its work after a drop alone. Taking
    // the object out of the cell first leaves it no pointer to a removed node.
    if (!cell || !cell->getMovingCollide()) return;
    if (Node* dragged = cell->takeDragObject()) dragged->removeFromParent();
}

void P005::setGameStarNum() {
    const int stars = starsOfChangedCount(static_cast<int>(_changed.size()));
    // A result of 0 is skipped, so going from one change to two keeps the star already shown.
    if (stars > 0) setProgressStarNum(stars, true, true);
    // Asks for the stars shown and not for the local result, which is 0 at two or four changes
    // although stars have been earned.
    if (getProgressStarNum() > 0) showNextButton(true, 0);
}

// Keeps at most one snowman in the room: the present one goes first, and cell 0 stops there, which
// is how the player removes it. Unlike loadNodeTexture, this neither counts towards the stars nor
// saves the choice itself.
void P005::changeSnowMan(ScrollItem* cell) {
    if (!cell || !_layout) return;
    if (_snowman) {
        _snowman->removeFromParent();
        _snowman = nullptr;
    }
    if (cell->getItemIndex() == 0) return;
    Common::playSound(kSnowmanSound);
    // The dragged snowman was a preview; it is removed, and a fresh one is created for the room.
    removeScrollItemMovingSprite(cell);
    QZSkeletonAnimation* snowman = CreateSnowman::getInstance()->createSnowmanByXML(cell->getItemIndex() - 1);
    if (!snowman) return;  // logged by the store: the room stays without a snowman
    // The layout's own snowman node serves as the pattern for the new one. The copy comes before
    // the settings below so that it cannot undo them.
    if (auto* holder = dynamic_cast<QZSkeletonAnimation*>(_layout->getSubNode("snowman")))
        QZBase::copyProperties(holder, snowman, false);
    snowman->setMoveAble(true);
    snowman->noClickMoveEffect();
    snowman->setVisible(true);
    // Snowman and heroine share one drag area.
    if (_princess) snowman->setMoveAbleRect(_princess->getMoveAbleRect());
    snowman->setOnTouchAble([snowman](Node*, QZTouchEvent* event) {
        if (!event || !event->touch || !snowman->getParent()) return false;
        Rect box = snowman->getBoundingBox();
        // The box is in the parent's space, so the touch is converted there too. Its origin stays
        // put, which means the cut comes off the right side.
        box.size.width -= kSnowmanTouchCut;
        return box.containsPoint(snowman->getParent()->convertToNodeSpace(event->touch->getLocation()));
    });
    snowman->setOnClick(
        [](Node* node, QZTouchEvent* event) { CreateSnowman::getInstance()->onClickSnowman(node, event); });
    _layout->addChild(snowman, kFurnitureZOrder);
    _snowman = snowman;
}

// ---------------------------------------------------------------- guests

void P005::onClickModelScrollItem(ScrollDiyItem* cell) {
    const int index = cell ? cell->getItemIndex() : -1;
    if (!_layout) return;
    ModelBase* model = TakePhoto::guestToPlace(cell, getGuest(index));
    if (!model) return;
    Node* left = _layout->getSubNode("left");
    Node* right = _layout->getSubNode("right");
    if (!left || !right) {
        engine::Log::print(kTag, "the layout lacks \"left\" or \"right\": the guest stays in the panel");
        return;
    }
    const float y = left->getPositionY() + kGuests[index].rowOffset;
    float x = 0;
    if (model->getIsAnimal()) {
        const int range = static_cast<int>(right->getPositionX() - left->getPositionX());
        // With "left" at 100 and "right" at 500 the draw is made over 400 and added to 100. A
        // range of zero or less skips the draw and uses "left".
        x = left->getPositionX() + static_cast<float>(range > 0 ? QZUtils::randomInt(range) : 0);
    } else {
        x = findEmptyMostPointFromStayModel(Vec2(left->getPositionX(), y));
    }
    model->setPosition(Vec2(x, y));
    // A node can have one parent, so it must leave the old one before addChild. The scene's own
    // reference keeps it alive between the two, and no clean-up is done on the way.
    if (model->getParent()) model->removeFromParentAndCleanup(false);
    _layout->addChild(model);
    putModelIntoScene(model, cell);
}

// The common last step of a tap and a drop, run once the guest has its position. A null model,
// from a cell whose guest could not be created, is ignored.
void P005::putModelIntoScene(ModelBase* model, ScrollDiyItem* cell) {
    if (!model) return;
    Common::playSound(kEnterSound);
    model->stopAllActions();
    // Ends the following of the drag icon, so the guest no longer moves with it.
    model->followNode(nullptr, Vec2(), true, true);
    model->playAnimation(ModelBase::kIdleAnimation, true, 1);
    model->setScale(model->getIsAnimal() ? 0.65f : 0.7f);
    model->setModelIsMoveScene(true);
    model->startPlayStandByAnimationSchedule(kStandbySeconds);
    // The counter only grows, so the guest placed last stands in front of the people before it.
    // Animals are set to their fixed z-order just below instead.
    model->setLocalZOrder(++_zCounter);
    if (cell) cell->setModelIntoMoveScene(true);
    if (model->getIsAnimal()) model->setLocalZOrder(kAnimalZOrder);
    PUtils::playParticelFromNodeCenter(kPlaceParticle, model, kParticleZOrder, -1);
}

void P005::removeModelFromScene(ModelBase* model, ScrollDiyItem* cell) {
    TakePhoto::removeModelFromScene(model, cell);
}

// Tries every whole x between the margins and keeps the one with the highest score. The score
// grows with nearness, so a new guest joins the group at the closest allowed spot rather than the
// emptiest. If no spot qualifies, or there is nobody to be near, the given x comes back.
float P005::findEmptyMostPointFromStayModel(const Vec2& point) const {
    float result = point.x;
    if (!_layout) return result;
    const int from = static_cast<int>(_layout->convertToNodeSpace(Vec2(130, 0)).x);
    const int to = static_cast<int>(_layout->convertToNodeSpace(Vec2(_windowSize.width - 170, 0)).x);
    float best = 0;
    for (int ix = from; ix <= to; ++ix) {
        const float x = static_cast<float>(ix);
        float score = 0;
        if (_princess) {
            const float d = std::fabs(_princess->getPositionX() - x);
            // Spots too close to the heroine are out entirely, whatever the guests would add to
            // their score.
            if (d < kPrincessRoom) continue;
            score = getKerelnFromDistance(d, kPrincessWeight);
        }
        const Vec2 q(x, point.y);
        // Scores add up, so a spot between two guests can beat one beside a single guest. Animals
        // and guests still in the panel do not count.
        for (ModelBase* guest : _guests)
            if (guest && !guest->getIsAnimal() && guest->getModelIsMoveScene())
                score += getKerelnFromDistance(guest->getPosition().distance(q), kGuestWeight);
        // The strict comparison keeps the first of equals, and the scan runs from the left: of two
        // equally good spots on either side of the heroine, the left one wins.
        if (score > best && findModelDistanceRight(q)) {
            best = score;
            result = x;
        }
    }
    return result;
}

// Tests the horizontal gap alone, however far apart the guests stand in height. A gap of exactly
// kGuestRoom is allowed.
bool P005::findModelDistanceRight(const Vec2& point) const {
    for (ModelBase* guest : _guests)
        if (guest && !guest->getIsAnimal() && guest->getModelIsMoveScene() &&
            std::fabs(guest->getPositionX() - point.x) < kGuestRoom)
            return false;
    return true;
}

bool P005::onPeopleScrollLayerMovingCollision(ScrollItem* cell) {
    ModelBase* guest = getGuest(cell ? cell->getItemIndex() : -1);
    QZLayer* area = _layout ? _layout->getSubLayer("manlayer") : nullptr;
    QZSkeletonAnimation* skeleton = guest ? guest->getSkeleton() : nullptr;
    if (!skeleton || !skeleton->getParent() || !area) return false;
    // Tests one point, the skeleton's position, and not its outline. Both sides are in world
    // space, as the dragged skeleton and "manlayer" need not share a parent.
    const Vec2 world = skeleton->getParent()->convertToWorldSpace(skeleton->getPosition());
    return area->getContentRectInWorld().containsPoint(world);
}

void P005::onModelTouchEndCallBack(Node* node, QZTouchEvent*) {
    auto* model = dynamic_cast<ModelBase*>(node);
    if (!model) return;
    // Brings the person touched last to the front with the same counter as putModelIntoScene; an
    // animal returns to its fixed z-order.
    model->setLocalZOrder(++_zCounter);
    if (model->getIsAnimal()) model->setLocalZOrder(kAnimalZOrder);
}

// ---------------------------------------------------------------- room taps

void P005::onClickDiyItem(Node* node, QZTouchEvent*) {
    Common::playSound(kRoomTapSound);
    PUtils::playNodeScaleAni(node, 2, 1.5f);
}

void P005::onClickDreamCatcher(Node* node, QZTouchEvent*) {
    // A wave still running ends the tap before the time check, so such a tap does not reach
    // canClick.
    if (!node || node->getActionByTag(kTagWave)) return;
    if (!QZUtils::canClick("clickdreamcat", 2500)) return;
    Common::playSound("P002:010");
    waveDreamCatcher(node);
}

void P005::waveDreamCatcher(Node* node) {
    QZBase* catcher = QZBase::convertToQZBase(node);
    if (!catcher) return;
    // A new picture can start a wave while an earlier one still swings, so the rotation is reset
    // first; otherwise the tilt would be taken over.
    catcher->restoreSavedRotation(0);
    PUtils::playNodeWaveEffect(node, 2);
    // The delayed step runs after this call has returned, so it holds a reference of its own to
    // keep the node alive until then.
    const engine::RefPtr<Node> keep(node);
    runActionDelay(kDreamCatcherWaveSeconds, [keep] {
        PUtils::playBubbleEffect(keep.get());
        if (QZBase* base = QZBase::convertToQZBase(keep.get())) base->restoreSavedRotation(0);
    });
}

void P005::onClickgiftLayer(Node* node, QZTouchEvent*) {
    if (!node) return;
    // One tap moves one gift: the first that is not jumping already. Quick taps thus set off the
    // gifts one after another, and while all are in the air a tap does nothing.
    for (Node* child : node->getChildren()) {
        if (child->getActionByTag(kTagJump)) continue;
        PUtils::playNodeJumpEffect(child, 2);
        return;
    }
}
