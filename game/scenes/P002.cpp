/*
 * Runs a four-stage craft in which one side panel offers the pieces and a circle widget takes
 * them. The layout is loaded first, the circle and the panel are built from it, and both come into
 * play once the intro talk ends. The panel calls back for drags, taps and drops, and those hooks
 * use _stage to decide what a piece is tested against and where it goes. Next advances _stage and
 * refills the same panel, so the two have to change together.
 */
#include "game/scenes/P002.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "framework/base/QZBase.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/widgets/CircleLayer.h"
#include "game/widgets/DecoLayer.h"
#include "game/widgets/MarkDrop.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

namespace {

const char* const kTag = "P002";
const PLoader g_loader(GameP002, &P002::createSceneNode, nullptr);

constexpr float kPanelShowDelay = 0.5f;
constexpr float kPanelDistance = 65;
constexpr float kTipsDelay = 1.5f;
const engine::Vec2 kDropFollowOffset(-10, 100);

}  // namespace

float P002::s_idleSeconds = 0;

engine::Node* P002::createSceneNode(void* parameter) {
    return createWithParameter<P002>(parameter);
}

void P002::asyncLoadSceneResource() {
    QZLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr);
}

// Only the colour stage reads styleIndex. Style 3 gives "P002_color3_" with 3 cells; 0, negative
// values and anything above 9 fall back to the plain "P002_color_".
P002::StageList P002::stageList(int stage, int styleIndex) {
    switch (stage) {
        case kStageHoop:
            return {"P002_circle_", 8};
        case kStageColour: {
            // The upper bound keeps the number to one digit, so the longest result is 12
            // characters plus the terminator and fits the 16 byte buffer.
            if (styleIndex <= 0 || styleIndex > 9) return {"P002_color_", 3};
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "P002_color%d_", styleIndex);
            return {prefix, 3};
        }
        case kStageDrops:
            return {"P002_drop_", 26};
        case kStageOrnaments:
            return {"P002_deco_", 11};
        default:
            return {"", 0};
    }
}

// initSceneJson comes first because the circle and the panel are built from _layout, and the talk
// comes last so that its end callback finds both. A missing layout does not fail init: the two
// builders return early and later methods check for null.
bool P002::init() {
    if (!PBase::init()) return false;
    _npcTalkEndDelay = 0;
    initSceneJson(kLayoutFile);
    initEvent();
    initScrollLayer();
    initPlayNpcAni();
    return true;
}

void P002::initEvent() {
    if (_circle || !_layout) return;
    _circle = CircleLayer::create(_layout, this);
    if (!_circle) {
        engine::Log::print(kTag, "initEvent: no dream catcher in %s", kLayoutFile);
        return;
    }
    // The circle hangs on the scene and the panel on the layout, so their equal z orders of 100
    // are not compared with each other.
    addChild(_circle, kCircleZOrder);
}

void P002::initScrollLayer() {
    if (_panel || !_layout) return;
    const StageList list = stageList(kStageHoop, 0);
    _panel = ScrollLayer::create(list.prefix.c_str(), kScrollDragLeft, list.cells, true, true);
    if (!_panel) return;
    _panel->setDecoratingHooks(this);
    _panel->initItemSelectFromIndex(0);
    _panel->setPosition(getSidePanelPosition(_layout));
    _layout->addChild(_panel, kPanelZOrder);
}

void P002::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    // The snow in the background starts a frame later: the skip tap's frame already carries the
    // scene base's and the panel's changes, and making a large emitter came to a fifth of it.
    if (_layout) {
        QZLayerJson* layout = _layout;
        scheduleOnce(
            [layout](float) { PUtils::playParticelFromNodeCenter(kBackgroundParticle, layout, 10, 0); }, 0,
            "P002::backgroundParticle");
    }
    Common::sound.play("P002:011");
    if (_panel) _panel->show(kPanelShowDelay, kPanelDistance);
    if (_circle) _circle->getCurrentDeco()->playTheIntro();
}

// ---------------------------------------------------------------- the panel's hooks

void P002::onDragOut(engine::Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (!cell || cell->getType() != kDragoutSkeleton) return;
    QZSprite* icon = cell->getMovingSprite();
    auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(cell->getDragObject());
    if (!skeleton) return;
    skeleton->playAnimation("aniIdle", true, 0);
    // A drop also trails the cell's icon, 10 to the left and 100 up; other pieces only play their
    // idle loop.
    if (_stage == kStageDrops && icon) skeleton->followNode(icon, kDropFollowOffset, true, true);
}

// Hoops and colours are tested against the whole current circle. Drops and ornaments need one
// particular anchor, which must be remembered until the piece is let go.
bool P002::onMovingCollision(engine::Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    engine::Node* object = cell ? cell->getDragObject() : nullptr;
    if (!object || !_circle) return false;
    switch (_stage) {
        case kStageHoop:
        case kStageColour:
            return PUtils::isOneCollideWithOne(_circle->getCurrentCircle(), object, false, engine::Vec2(),
                                               engine::Vec2());
        case kStageDrops:
        case kStageOrnaments: {
            MarkDrop* anchor = _stage == kStageDrops ? _circle->isDropCollidedWithCircle(object)
                                                     : _circle->isDecoCollidedWithCircle(object);
            if (!anchor) return false;
            // The cell carries the anchor from the drag to placeObject, which casts it back to
            // MarkDrop, so the type stored here and that cast must stay the same.
            cell->setItemUserData(anchor);
            return true;
        }
        default:
            return false;
    }
}

void P002::onCollisionEnded(engine::Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (!cell) return;
    engine::Node* object = cell->takeDragObject();
    if (!object) return;
    placeObject(cell, object, false);
}

void P002::onClickItem(engine::Node* node, QZTouchEvent*, QZScrollLayer*) {
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (!cell || !_circle) return;
    engine::Node* object = cell->getItem(cell->getMovingSprite());
    if (!object) return;
    // The mark is set before the hand-over, so it is already on the object when the circle
    // receives it.
    object->setUserData(DecoLayer::kTappedMark);
    placeObject(cell, object, true);
}

// Taps and drags both end here. The index is the cell's place in the current list, so cell 2 means
// a hoop, a colour, a drop or an ornament depending on _stage.
void P002::placeObject(ScrollItem* cell, engine::Node* object, bool tapped) {
    if (!_circle) return;
    const int index = cell->getItemIndex();
    auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(object);
    auto* anchor = static_cast<MarkDrop*>(cell->getItemUserData());
    switch (_stage) {
        case kStageHoop:
            _circle->changeCircle(index, skeleton);
            break;
        case kStageColour:
            _circle->changeColor(index, skeleton);
            break;
        case kStageDrops:
            // A tap has found no anchor of its own, so it asks for a random one and ignores
            // whatever the cell still holds from an earlier drag.
            _circle->changeDrop(skeleton, tapped ? _circle->getRandomDrop(index) : anchor, index);
            break;
        case kStageOrnaments:
            _circle->changeDeco(index, object, tapped ? _circle->getRandomPoint(index) : anchor);
            break;
        default:
            break;
    }
}

void P002::onCancel(engine::Node*, QZTouchEvent*, QZScrollLayer*) {
    if (_circle) _circle->getCurrentDeco()->removeMark();
}

// ---------------------------------------------------------------- the stages

void P002::onClickNextButton(engine::Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    // A press while the panel is sliding changes no stage.
    if (!_panel || !_circle || !panelAllowsNext(_panel->getLayerStatus())) return;
    switch (_stage) {
        case kStageHoop:
            rebuildPanel(kStageColour);
            if (_nextButton) {
                QZButton* next = _nextButton;
                // The button stays in view after this step, unlike the next two, so it is disabled
                // for 2 s to keep a double press from skipping the colours.
                next->setEnabled(false);
                scheduleOnce([next](float) { next->setEnabled(true); }, kNextPauseSeconds, "enablebutton");
            }
            break;
        case kStageColour:
            rebuildPanel(kStageDrops);
            _circle->startPlayCircleAni(kTipsDelay, true);
            hideNextButton();
            break;
        case kStageDrops:
            rebuildPanel(kStageOrnaments);
            _circle->stopPlayCircleAni(true);
            _circle->startPlayCircleAni(kTipsDelay, false);
            hideNextButton();
            Common::sound.play("P002:013");
            startIdleVoice();
            break;
        case kStageOrnaments:
            showStarDialog(kDiySaveDreamCatcher, _circle->getCurrentLayer(), 1);
            stopIdleVoice();
            break;
        default:
            break;
    }
}

// Callers must have checked _panel and _circle. The hoop style is read at this moment, so the
// colour list fits the hoop chosen last: style 2 leads to "P002_color2_".
void P002::rebuildPanel(int stage) {
    _stage = stage;
    const StageList list = stageList(stage, _circle->getCurrentIndex());
    _panel->reInit(list.prefix.c_str(), kScrollDragLeft, list.cells, true, true, 0, false, kPanelShowDelay,
                   kPanelDistance);
}

void P002::startIdleVoice() {
    // The counter is shared by every dream-catcher scene of the run: each ornament stage counts
    // from 0, whatever an earlier one left behind.
    s_idleSeconds = 0;
    // One timer adds 1 each second and the other looks at the count each frame. After seven ticks
    // it reads 7, the voice plays and the count returns to 0; touches do not restart it.
    schedule([](float) { s_idleSeconds += 1; }, 1.0f, "calcTime");
    schedule(
        [](float) {
            if (!isIdleVoiceDue(s_idleSeconds)) return;
            Common::sound.play(kIdleVoice);
            s_idleSeconds = 0;
        },
        0, "broad");
}

void P002::stopIdleVoice() {
    // The keys must match those in startIdleVoice, or the timers would go on running.
    unschedule("calcTime");
    unschedule("broad");
}
