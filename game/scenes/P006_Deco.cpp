/*
 * Runs a two-stage decorating scene in which cells of a side panel are dragged or tapped onto a
 * wreath. The current stage decides which cells the panel shows and how each panel hook acts:
 * flowers first, then decorations, then a finished stage in which drags and taps place nothing. A
 * drag passes through the collision hooks and a tap through onClickItem, and both end in the
 * wreath's changeFlower or changeDeco. The wreath has to exist before the panel is built, because
 * the panel is handed to it there.
 */
#include "game/scenes/P006_Deco.h"

#include <memory>

#include "engine/base/Log.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/shell/PLoader.h"
#include "game/widgets/DecoFlower.h"
#include "game/widgets/MarkDeco.h"
#include "game/widgets/MarkFlower.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

namespace {

const char* const kTag = "P006_Deco";
const PLoader g_loader(GameP006Deco, &P006_Deco::createSceneNode, nullptr);

constexpr float kPanelDistance = 65;

// Takes a null or plain node as well: the cast then gives null and nothing is played.
void idleIfSkeleton(engine::Node* object) {
    if (auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(object))
        skeleton->playAnimation("aniIdle", true, 0);
}

}  // namespace

engine::Node* P006_Deco::createSceneNode(void* parameter) {
    return createWithParameter<P006_Deco>(parameter);
}

void P006_Deco::asyncLoadSceneResource() {
    QZLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr);
}

// Picks the panel's cell prefix and cell count: 8 cells for flowers, 12 for decorations, and 0
// with an empty prefix for any other value, the finished stage included.
P006_Deco::StageList P006_Deco::stageList(int stage) {
    switch (stage) {
        case kStageFlowers:
            return {"P006_flower_", 8};
        case kStageDecorations:
            return {"P006_deco_", 12};
        default:
            return {"", 0};
    }
}

bool P006_Deco::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    initEvent();
    initScrollLayer();
    return true;
}

void P006_Deco::initEvent() {
    // A second call changes nothing. Without a layout or wreath layer _wreath stays null, which is
    // why the hooks test it before use.
    if (_wreath || !_layout) return;
    QZLayer* flowers = _layout->getSubLayer(kWreathLayer);
    _wreath = flowers ? DecoFlower::create(flowers) : nullptr;
    if (!_wreath) {
        engine::Log::print(kTag, "initEvent: no wreath \"%s\" in %s", kWreathLayer, kLayoutFile);
        return;
    }
    addChild(_wreath);
    _wreath->setPBase(this);
}

void P006_Deco::initScrollLayer() {
    if (_panel || !_layout) return;
    const StageList list = stageList(kStageFlowers);
    _panel = ScrollLayer::create(list.prefix.c_str(), kScrollDragLeft, list.cells, true, true);
    if (!_panel) return;
    _panel->setDecoratingHooks(this);
    _panel->initItemSelectFromIndex(0);
    _panel->setStackMaxNum(kStackMax);
    _panel->setPosition(getSidePanelPosition(_layout));
    _layout->addChild(_panel, kPanelZOrder);
    // Works only because init() runs initEvent first; in the reverse order the wreath would never
    // receive the panel.
    if (_wreath) _wreath->setScrollLayer(_panel);
}

void P006_Deco::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (_panel) _panel->show(0, kPanelDistance);
    if (_wreath) _wreath->showFlower();
    executeCommand(0, true, nullptr);
}

// ---------------------------------------------------------------- the panel's hooks

void P006_Deco::onDragOut(engine::Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (cell && cell->getType() == kDragoutSkeleton) idleIfSkeleton(cell->getDragObject());
}

bool P006_Deco::onMovingCollision(engine::Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    engine::Node* object = cell ? cell->getDragObject() : nullptr;
    if (!object || !_wreath) return false;
    switch (_stage) {
        case kStageFlowers: {
            MarkFlower* place = _wreath->isFlowerCutWithRect(object);
            if (!place) return false;
            // The place found is kept in the cell, since onCollisionEnded gets only the cell and
            // reads the place back from there.
            cell->setItemUserData(place);
            return true;
        }
        case kStageDecorations:
            // The count is tested before any geometry, so a refused decoration never reports a
            // hit, wherever it is held. onClickItem applies the same test to taps.
            if (!acceptsDecoration(_wreath->getDecoNum())) return false;
            return _wreath->isDecoCollided(object) != nullptr || _wreath->isDecoCollidedWithFlower(object);
        default:
            return false;
    }
}

void P006_Deco::onCollisionEnded(engine::Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    // The object is taken from the cell only when there is a wreath to receive it; otherwise it
    // stays with the cell.
    engine::Node* object = cell && _wreath ? cell->takeDragObject() : nullptr;
    if (!object) return;
    const int index = cell->getItemIndex();
    if (_stage == kStageFlowers)
        _wreath->changeFlower(object, static_cast<MarkFlower*>(cell->getItemUserData()), index);
    else if (_stage == kStageDecorations)
        _wreath->changeDeco(object, nullptr, index);
}

void P006_Deco::onClickItem(engine::Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (!cell || !_wreath || !_wreath->getBase()) return;
    // While the base carries the busy tag a tap is dropped before any object is requested.
    if (_wreath->getBase()->getUserTag() == DecoFlower::kBaseBusy) return;
    if (_stage == kStageDecorations && !acceptsDecoration(_wreath->getDecoNum())) return;
    if (_stage != kStageFlowers && _stage != kStageDecorations) return;
    const int index = cell->getItemIndex();
    // Owns the chosen place until this method returns; changeDeco below gets only a raw pointer to
    // it. In the flower stage it stays empty.
    std::unique_ptr<MarkDeco> place;
    if (_stage == kStageDecorations) {
        // A wreath with no room for it refuses the decoration rather than dropping it anywhere.
        place = _wreath->getRandomDeco(index);
        if (!place) return;
    }
    engine::Node* object = cell->getItem(cell->getMovingSprite());
    if (!object) return;
    // Marks the object as tapped before the wreath gets it; onCollisionEnded sets no such mark on
    // dragged objects.
    object->setUserData(DecoFlower::kTappedMark);
    idleIfSkeleton(object);
    if (_stage == kStageFlowers)
        _wreath->changeFlower(object, _wreath->getRandomMark(index), index);
    else
        _wreath->changeDeco(object, place.get(), index);
}

// Ends the wreath's schedule and lowers its decoration state before the panel deletes the node on
// top of its stack.
void P006_Deco::onCancel(engine::Node*, QZTouchEvent*, QZScrollLayer*) {
    if (_wreath) {
        _wreath->endSchedule();
        _wreath->minusDeco();
    }
    if (_panel) _panel->deleteNodeFromStackTop(true);
}

// ---------------------------------------------------------------- the stages

void P006_Deco::onClickNextButton(engine::Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    // While the panel cannot be rebuilt, the press leaves the stage as it is, although the base
    // class has already handled it.
    if (!_panel || !_panel->getCanReInit()) return;
    if (_stage == kStageFlowers) {
        // Set before stageList is called, so the panel is rebuilt with the 12 decoration cells.
        _stage = kStageDecorations;
        const StageList list = stageList(_stage);
        _panel->reInit(list.prefix.c_str(), kScrollDragLeft, list.cells, true, true, 0, false, 0.5f,
                       kPanelDistance);
        hideNextButton();
    } else if (_stage == kStageDecorations) {
        // With the stage finished, a further press matches neither branch, so the dialog is not
        // opened again from here.
        _stage = kStageFinished;
        showStarDialog(kDiySaveGarland, _layout ? _layout->getSubLayer(kWreathLayer) : nullptr, 1);
    }
}
