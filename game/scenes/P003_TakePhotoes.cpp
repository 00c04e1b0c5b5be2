/*
 * Stages a photo set on which the player arranges guests, a heroine and the saved snowman. Guests
 * are built up front but stay off the set until their panel cell is tapped or dragged; both ways
 * end in putModelIntoScene. The heroine and the snowman stand there from the start. A shared
 * counter, _zCounter, gives whatever was handled last a higher order, while animals use a fixed
 * front order. Next opens the star dialog, and its save callback copies the snowman's parts into
 * the chosen slot.
 */
#include "game/scenes/P003_TakePhotoes.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/GuestModel.h"
#include "game/widgets/PrincessModel.h"
#include "game/widgets/ScrollDiyItem.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/TakePhoto.h"
#include "game/widgets/VisibleRect.h"

using namespace engine;

namespace {

const char* const kTag = "P003_TakePhotoes";
const PLoader g_loader(GameP003TakePhotoes, &P003_TakePhotoes::createSceneNode, nullptr);

const char* const kEntrySound = "P003:023";
const char* const kBackParticle = "p003back.plist";
const char* const kPlaceParticle = "character.plist";
constexpr int kModelZOrder = 100;
constexpr int kBackParticleZOrder = 10;

// One panel cell: its character, scale, voices, row (from "left" y) and move-able rectangle (a
// window origin, the visible size less the cuts).
struct Cast {
    int model;
    float scale;
    const char* standbySound;  // null: no standby animations or sound (the animals)
    const char* clickSound;
    float rowOffset;
    // This is in window space and is converted to the layout's space when the guest is set up.
    Vec2 clampOrigin;
    float widthCut;
    float heightCut;
};
// The row number is the panel cell, not the model number: cell 0 is model 3 and cell 6 is model 8.
// Reordering rows moves characters, with their scale and voices, to other cells.
const Cast kCast[P003_TakePhotoes::kGuestCount] = {
    {3, 0.72f, "P003:019", "P003:022", -40, {120, 55}, 210, 250},
    {2, 0.72f, "P003:019", "P003:022", -40, {120, 55}, 210, 250},
    {5, 0.7f, "P003:018", "P003:021", 0, {120, 110}, 210, 250},
    {6, 0.7f, "P003:018", "P003:021", 0, {120, 110}, 210, 250},
    {4, 0.7f, "P003:018", "P003:021", 0, {120, 110}, 210, 250},
    {7, 0.65f, nullptr, "P003:025", -240, {120, -10}, 220, 250},
    {8, 0.65f, nullptr, "P003:024", -240, {120, -10}, 220, 250},
};

}  // namespace

Node* P003_TakePhotoes::createSceneNode(void* parameter) {
    return createWithParameter<P003_TakePhotoes>(parameter);
}

void P003_TakePhotoes::asyncLoadSceneResource() {
    QZLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr);
}

// A cell outside the table gives -1, and scaleOfCell gives 0, so callers can pass an unchecked
// index.
int P003_TakePhotoes::modelOfCell(int cell) {
    return cell >= 0 && cell < kGuestCount ? kCast[cell].model : -1;
}

float P003_TakePhotoes::scaleOfCell(int cell) {
    return cell >= 0 && cell < kGuestCount ? kCast[cell].scale : 0;
}

float P003_TakePhotoes::getKerelnFromDistance(float distance, float weight) {
    return TakePhoto::getKerelnFromDistance(distance, weight);
}

// Balances the retain in initInfomation. Entries stay null for guests that could not be built,
// hence the check.
P003_TakePhotoes::~P003_TakePhotoes() {
    for (ModelBase* guest : _guests)
        if (guest) guest->release();
}

// Without a layout the scene still opens, but with no panel, guests, heroine or snowman. The
// set-up methods below use _layout unchecked, so they must stay behind this test.
bool P003_TakePhotoes::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!_layout) {
        Log::print(kTag, "init: no layout from %s, an empty set", kLayoutFile);
        return true;
    }
    initScrollLayer();
    initInfomation();
    initSquirrel();
    initSnowman();
    return true;
}

ModelBase* P003_TakePhotoes::getGuest(int cell) const {
    return cell >= 0 && cell < kGuestCount ? _guests[static_cast<size_t>(cell)] : nullptr;
}

int P003_TakePhotoes::cellOfModel(const ModelBase* model) const {
    for (int i = 0; i < kGuestCount; ++i)
        if (model && _guests[static_cast<size_t>(i)] == model) return i;
    return -1;
}

// ---------------------------------------------------------------- set-up

void P003_TakePhotoes::initInfomation() {
    const Rect visible = VisibleRect::getVisibleRect();
    auto touchEnd = [this](Node* node, QZTouchEvent* event) { onModelTouchEndCallBack(node, event); };
    for (int i = 0; i < kGuestCount; ++i) {
        const Cast& cast = kCast[i];
        GuestModel* guest = GuestModel::create(cast.model, false);
        if (!guest) {
            Log::print(kTag, "guest model %d cannot be built: its cell stays empty", cast.model);
            continue;
        }
        // A guest has no parent until it is placed, and loses it again when moved between parents.
        // This reference keeps it alive throughout, until the destructor.
        guest->retain();
        _guests[static_cast<size_t>(i)] = guest;
        guest->setScale(cast.scale);
        guest->initMoveEvent();
        guest->setModelClickEvent();
        guest->setModelTouchEndCallBack(touchEnd);
        if (cast.standbySound) {
            guest->setStandbyAnimation("start", "aniSmile", "aniNod", "aniIdle01", "aniIdle02", "aniIdle03",
                                       "aniShake", "aniHappy", "aniShoke", "end");
            guest->setStandbySound("start", cast.standbySound, "end");
        } else {
            // The flag is read again on placing and on release, where it selects the fixed front
            // order, and in onClickItem, where it skips the search for an empty spot.
            guest->setIsAnimal(true);
        }
        guest->setClickModelSound("start", cast.clickSound, "end");
        // The cuts shrink the visible size: with 1024 by 768 visible, cell 0 may move in an area
        // of 814 by 518. Only the origin is converted to layout space.
        guest->setMoveAbleRect(
            Rect(_layout->convertToNodeSpace(cast.clampOrigin),
                 Size(visible.size.width - cast.widthCut, visible.size.height - cast.heightCut)));
    }

    // The heroine is set up after the guests, so the early return on failure costs only her. She
    // is on the set at once, so her standby schedule starts here, while a guest's starts when it
    // is placed.
    _princess = PrincessModel::create(true);
    if (!_princess) {
        Log::print(kTag, "the heroine cannot be built: the set stands without her");
        return;
    }
    _princess->setScale(0.7f);
    _princess->setPrincessModelClickEvent();
    _princess->initMoveEvent();
    _princess->setModelTouchEndCallBack(touchEnd);
    _princess->setStandbyAnimation("start", "aniHappy", "aniSmile", "aniCoversmile", "aniNod", "aniShoke",
                                   "aniLookup", "aniSalute", "aniLookdown2", "aniWow", "end");
    _princess->setStandbySound("start", "P003:017", "end");
    _princess->setClickModelSound("start", "P003:020", "end");
    _princess->startPlayStandByAnimationSchedule(kStandbySeconds);
    _princess->setplaySound(true);
    _princess->setSoundIsBindAni(true);
    const Size size = _princess->getContentSize();
    // The touch area is tied to the middle of her content box. For a box of 400 by 600 it starts
    // at x 65, y 300 and measures 280 by 580.
    _princess->setCustomizeTouchRect(Rect(size.width / 2 - 135, size.height / 2, 280, 580), true);
    _princess->setMoveAbleRect(Rect(_layout->convertToNodeSpace(Vec2(110, -25)),
                                    Size(visible.size.width - 180, visible.size.height - 230)));
    // The layout's "tavimo" node marks her place and gives way to her; a layout without it gets
    // her as an ordinary child instead.
    if (_layout->getSubNode("tavimo"))
        _layout->replaceSubNode("tavimo", _princess, true);
    else
        _layout->addChild(_princess, kModelZOrder);
}

void P003_TakePhotoes::initScrollLayer() {
    _list = TakePhoto::createPeoplePanel(this);
    if (!_list) return;
    _list->setPosition(getSidePanelPosition(_layout));
    _layout->addChild(_list, kPanelZOrder);
}

void P003_TakePhotoes::replaceItemToDiyItem() {
    TakePhoto::replaceItemsToDiyItems(_list);
}

void P003_TakePhotoes::initSquirrel() {
    _squirrel = _layout->getSubSprite("bg002");
    if (!_squirrel) return;
    _squirrel->noClickMoveEffect();
    _squirrel->setOnClick([this](Node* node, QZTouchEvent* event) { onClickSquirrel(node, event); });
    breathe();
}

// One cycle takes 3 s and changes only the height: down to 0.9, up to 0.95, then back to 1. The
// squirrel must exist, which both callers ensure.
void P003_TakePhotoes::breathe() {
    _squirrel->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(1, 1, 0.9f), ScaleTo::create(1, 1, 0.95f), ScaleTo::create(1, 1, 1))));
}

void P003_TakePhotoes::onClickSquirrel(Node*, QZTouchEvent*) {
    if (!_squirrel) return;
    QZSprite* squirrel = _squirrel;
    // Breathing repeats forever, so it has to be stopped here and started again after the jump, or
    // a second loop would be added with each tap.
    squirrel->stopAllActions();
    // Taps are off during the jump; another one would stop it in mid-air and take that height as
    // the new ground.
    squirrel->setEnabled(false);
    // A zero offset makes it land where it started, after two hops of height 80 within 0.6 s.
    squirrel->runAction(
        Sequence::create(JumpBy::create(0.6f, Vec2(0, 0), 80, 2), CallFunc::create([this, squirrel] {
                             squirrel->setEnabled(true);
                             breathe();
                         })));
}

void P003_TakePhotoes::initSnowman() {
    _snowmanLayer = _layout->getSubLayer("snowmanLayer");
    if (!_snowmanLayer) {
        Log::print(kTag, "the layout lacks \"snowmanLayer\": no snowman on the set");
        return;
    }
    CreateSnowman* store = CreateSnowman::getInstance();
    _snowman = store->createSnowmanByXML(CreateSnowman::kCurrentSlot);
    if (!_snowman) {
        // The snowman scene writes the slot before it opens this one; a slot that went missing or
        // was damaged shows the default snowman rather than an empty set.
        Log::print(kTag, "the current snowman cannot be read: the default snowman stands on the set");
        _snowman = store->createSnowmanByXML(0);
    }
    // With no snowman the layer gets no touch handlers, and the shadow stays as the layout placed
    // it.
    if (!_snowman) return;
    const Size layerSize = _snowmanLayer->getContentSize();
    _snowman->setPosition(layerSize.width / 2 - 10, 50);
    _snowman->setScale(kSnowmanScale);
    _snowmanLayer->addChild(_snowman, ++_zCounter);

    const Rect visible = VisibleRect::getVisibleRect();
    _snowmanLayer->noClickMoveEffect();
    // The touch area leaves out 200 on the left, 250 on the right and 200 at the top. A layer of
    // 800 by 700 responds in 350 by 500.
    _snowmanLayer->setCustomizeTouchRect(Rect(200, 0, layerSize.width - 450, layerSize.height - 200), true);
    _snowmanLayer->setMoveAbleRect(Rect(-250, -50, visible.size.width - 150, visible.size.height - 150));
    _snowmanLayer->setOnWillMoveTo(
        [this](Node* node, QZTouchEvent* event) { return onMoveSnowman(node, event); });
    _snowmanLayer->setOnTouchEnded(
        [this](Node*, QZTouchEvent*) { _snowmanLayer->setLocalZOrder(++_zCounter); });
    _snowmanLayer->setOnClick(
        [](Node* node, QZTouchEvent* event) { CreateSnowman::getInstance()->onClickSnowman(node, event); });
    // Touching the layer lifts it to the front order for the drag; the touch-ended handler then
    // lowers it to the next counter value.
    _snowmanLayer->setOnTouchAble([this](Node*, QZTouchEvent*) {
        _snowmanLayer->setLocalZOrder(kFrontZOrder);
        return true;
    });

    // The resting point in world space is the zero level for onMoveSnowman. It can only be taken
    // after addChild, since it goes through the parent.
    _snowmanStart = _snowman->getParent()->convertToWorldSpace(_snowman->getPosition());
    if (Node* shadow = _layout->getSubNode("shadow")) {
        shadow->setScale(kSnowmanScale);
        shadow->setPosition(shadowPlace());
    }
}

// Goes through world space because the snowman sits in its layer and the shadow is placed in the
// layout. The snowman must already have a parent.
Vec2 P003_TakePhotoes::shadowPlace() const {
    const Vec2 world = _snowman->getParent()->convertToWorldSpace(_snowman->getPosition());
    return _layout->convertToNodeSpace(world + Vec2(0, 15));
}

// Height is measured from the resting point. Above it the shadow keeps its ground level, follows
// sideways and shrinks: a lift of a tenth of kShadowShrink takes 0.1 off the scale. Below it the
// shadow follows in both directions. Each path returns true, so a move is not refused here.
bool P003_TakePhotoes::onMoveSnowman(Node*, QZTouchEvent*) {
    Node* shadow = _layout ? _layout->getSubNode("shadow") : nullptr;
    if (!_snowman || !shadow) return true;
    const Vec2 world = _snowman->getParent()->convertToWorldSpace(_snowman->getPosition());
    const float dy = world.y - _snowmanStart.y;
    if (dy >= 0) {
        shadow->setPositionX(_layout->convertToNodeSpace(world).x);
        shadow->setScale(kSnowmanScale - dy / kShadowShrink);
    } else {
        shadow->setPosition(shadowPlace());
    }
    return true;
}

// ---------------------------------------------------------------- entry and exit

void P003_TakePhotoes::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (_layout) PUtils::playParticelFromNodeCenter(kBackParticle, _layout, kBackParticleZOrder, -1);
    const std::string& wand = CreateSnowman::getInstance()->getWandEffect();
    // The last test keeps a second entry from adding another effect. The effect sits 200 above the
    // snowman's position and belongs to its layer, so it travels with it when dragged.
    if (!wand.empty() && _snowman && _snowmanLayer && !_wandEffect) {
        const Vec2 world = _snowman->getParent()->convertToWorldSpace(_snowman->getPosition()) + Vec2(0, 200);
        _wandEffect = PUtils::playParticle(wand, _snowmanLayer, _snowmanLayer->convertToNodeSpace(world),
                                           kWandEffectZOrder, -1);
    }
    if (_list) _list->show(0.5f, 65);
    showNextButton(true, 0);
    if (_nextButton) {
        _nextButton->setEnabled(false);
        scheduleOnce(
            [this](float) {
                // The button is looked up again after the 2 s wait rather than captured, so one
                // that has since become null is skipped.
                if (_nextButton) _nextButton->setEnabled(true);
            },
            2.0f, "enablebutton");
    }
    executeCommand(0, true, nullptr);
    Common::playSound(kEntrySound);
}

void P003_TakePhotoes::onClickNextButton(Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    // The effect is a child of the very layer handed to the dialog, so it is removed first to stay
    // out of what gets saved. Clearing the pointer keeps a later press from touching a removed
    // node.
    if (_wandEffect) {
        _wandEffect->removeFromParent();
        _wandEffect = nullptr;
    }
    showStarDialog(kDiySaveSnowman, _layout ? _layout->getSubNode("snowmanLayer") : nullptr, 1.0f);
}

void P003_TakePhotoes::onSaveDiyItemCallBack(DiySaveType, int slot) {
    // The records are those read from the current slot when the set was built, so photo n gets
    // snowman file n.
    CreateSnowman* store = CreateSnowman::getInstance();
    // The local keeps the part list alive while data() points into it during the write.
    const auto parts = store->getParts();
    store->writeSnowmanInfo(parts.data(), slot);
}

// ---------------------------------------------------------------- the crowd

float P003_TakePhotoes::findEmptyMostPointFromStayModel(const Vec2& point) const {
    return TakePhoto::findEmptyMostPoint(_layout, _princess, _guests, point);
}

int P003_TakePhotoes::getModelNumIntoScene() const {
    return TakePhoto::countOnSet(_guests);
}

// ---------------------------------------------------------------- on and off the set

void P003_TakePhotoes::putModelIntoScene(ModelBase* model, ScrollDiyItem* cell) {
    if (!model) return;
    model->stopAllActions();
    model->followNode(nullptr);
    model->playAnimation("aniIdle", true, 1);
    model->setModelIsMoveScene(true);
    model->startPlayStandByAnimationSchedule(kStandbySeconds);
    model->setLocalZOrder(++_zCounter);
    if (cell) cell->setModelIntoMoveScene(true);
    // Without a cell the guest is looked up by pointer, so it still gets the scale of its own row.
    // A model outside the list gives -1 and keeps its scale.
    const int at = cell ? cell->getItemIndex() : cellOfModel(model);
    if (at >= 0 && at < kGuestCount) model->setScale(kCast[at].scale);
    // Overrides the counter value set above, so animals share one fixed order however late others
    // are placed.
    if (model->getIsAnimal()) model->setLocalZOrder(kFrontZOrder);
    PUtils::playParticelFromNodeCenter(kPlaceParticle, model, kModelZOrder, -1);
}

void P003_TakePhotoes::removeModelFromScene(ModelBase* model, ScrollDiyItem* cell) {
    TakePhoto::removeModelFromScene(model, cell);
}

void P003_TakePhotoes::onModelTouchEndCallBack(Node* node, QZTouchEvent*) {
    auto* model = dynamic_cast<ModelBase*>(node);
    if (!model) return;
    model->setLocalZOrder(++_zCounter);
    if (model->getIsAnimal()) model->setLocalZOrder(kFrontZOrder);
}

// ---------------------------------------------------------------- panel hooks

void P003_TakePhotoes::onClickItem(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollDiyItem*>(node);
    const int index = cell ? cell->getItemIndex() : -1;
    ModelBase* model = TakePhoto::guestToPlace(cell, getGuest(index));
    if (!model) return;
    Node* left = _layout->getSubNode("left");
    Node* right = _layout->getSubNode("right");
    if (!left || !right) {
        Log::print(kTag, "the layout lacks \"left\" or \"right\": the character stays in the panel");
        return;
    }
    // The row follows the "left" marker. With its y at 300, cell 0 stands at 260, cell 2 at 300
    // and cell 5 at 60.
    const float y = left->getPositionY() + kCast[index].rowOffset;
    const float x = left->getPositionX() + static_cast<float>(QZUtils::randomInt(static_cast<int>(
                                               right->getPositionX() - left->getPositionX())));
    // Animals take the random x as it is. Other guests use it only as input to the search for an
    // empty spot, and keep their row's y.
    model->setPosition(model->getIsAnimal() ? Vec2(x, y)
                                            : Vec2(findEmptyMostPointFromStayModel(Vec2(x, y)), y));
    // A node can have only one parent, so it leaves the old one before addChild. Passing false
    // keeps its actions and schedules, and the retained reference keeps it from being freed.
    if (model->getParent()) model->removeFromParentAndCleanup(false);
    _layout->addChild(model, kModelZOrder);
    putModelIntoScene(model, cell);
}

// Returns the guest itself rather than a copy, so the node being dragged is the one later placed
// on the set. A cell without a guest gives null.
Node* P003_TakePhotoes::onScrollDragOutInitNodeCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    ModelBase* model = getGuest(cell ? cell->getItemIndex() : -1);
    if (model) model->playAnimation("aniIdle", true, 1);
    return model;
}

bool P003_TakePhotoes::onMovingCollision(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    return TakePhoto::isOverDropArea(_layout, getGuest(cell ? cell->getItemIndex() : -1));
}

void P003_TakePhotoes::onCollisionEnded(Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollDiyItem*>(node);
    // For a cell whose guest could not be built the model is null, and putModelIntoScene returns
    // before it marks the cell as used.
    putModelIntoScene(getGuest(cell ? cell->getItemIndex() : -1), cell);
}
