/*
 * Lets the player paint the regions of one picture, first with colours and then with patterns, and
 * hands the painted layers to the show scene. Strokes come from an item dragged out of the list,
 * from the tool standing beside the picture or from the eraser, and each is forwarded to all
 * layers in _drawLayers. Choosing a cell gives the canvases new pens, and the end of a pen stroke
 * measures the regions and updates the stars. _stage moves from colour through sliding to box and
 * decides which tool, pen size and Next action apply.
 */
#include "game/scenes/P011_Draw.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P011_Show.h"
#include "game/shell/Common.h"
#include "game/shell/GameDrawColorCommand.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSaveStarCommand.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/PreloadedPictures.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/DrawLayer.h"
#include "game/widgets/QZPenHue.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "skeleton/Animation.h"
#include "skeleton/AnimationState.h"

using engine::Node;
using engine::Vec2;

// Static, so the hint is passed as true to the first list of each kind in a run of the program and
// not on each visit. makeList clears the flag once the list has been added.
bool P011_Draw::s_colourHint = true;
bool P011_Draw::s_boxHint = true;

namespace {

const PLoader s_loader(GameP011Draw, P011_Draw::createSceneNode, nullptr);
// The curtain reads the chosen picture's layout ahead.
const bool s_layoutRegistered = PLoader::registerParameterLayout(GameP011Draw, P011_Draw::getLayoutFile);

const char* const kTag = "P011_Draw";
const char* const kSoundBox = "P011:013";
const char* const kSoundWelcome = "P011:017";
const char* const kSoundIdle = "P011:021";
const char* const kSoundTap = "P011:022";
const char* const kSoundTool = "Common:010";
const char* const kBrushParticle = "nailbrush.plist";
const char* const kWandParticle = "wand002.plist";
const char* const kBoxParticle = "box001.plist";
const char* const kCleanParticle = "004clean.plist";
const char* const kDoneParticle = "magic.plist";
// Draw order inside the layout: the painted layers lie at 100, the lists at 600 above them, the
// tools at 800 above the lists, and the eraser rises to 1000 while it is held.
constexpr int kListZ = 600;
constexpr int kToolZ = 800;
constexpr int kLayerZ = 100;
constexpr int kEraserTouchZ = 1000;
constexpr float kListShowDistance = 65;
constexpr float kRainbowStep = 10;
constexpr int kRainbowStamps = 4;
constexpr long kRainbowMs = 500;
// The first cell whose pen steps round the rainbow.
constexpr int kFirstRainbowCell = 6;
const Vec2 kBoxParticleAt(-160, -30);

ScrollItem* cellOf(Node* node) {
    return dynamic_cast<ScrollItem*>(node);
}

// The object dragged out of a cell (it follows the cell's moving icon), or null.
Node* draggedOf(ScrollItem* cell) {
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    return icon ? dynamic_cast<Node*>(icon->getUserObject()) : nullptr;
}

void showChild(Node* node, int tag, bool visible) {
    if (!node) return;
    if (Node* child = node->getChildByTag(tag)) child->setVisible(visible);
}

// The particle stays a child of its tool under the given tag, so showChild can switch it on and
// off later without creating it again.
void addHiddenParticle(const char* file, Node* parent, const Vec2& at, int z, int tag) {
    if (Node* particle = PUtils::playParticle(file, parent, at, z, tag)) particle->setVisible(false);
}

// "a/icon/b.png" -> "a/box_s/b.png": the pattern a box cell paints.
std::string patternOf(const std::string& iconFile) {
    std::string file = iconFile;
    // Only the first "icon" in the path is replaced, so "a/icon/b_icon.png" becomes
    // "a/box_s/b_icon.png". A path without it comes back unchanged.
    const size_t at = file.find("icon");
    if (at != std::string::npos) file.replace(at, 4, "box_s");
    return file;
}

// The box shakes on while it is held: each time "aniCycle" has played once it plays again, with
// its sound.
void replayCycleWhenDone(QZSkeletonAnimation* box) {
    box->setCompleteListener([box](int, int) {
        const skel::TrackEntry* current = box->getCurrent(0);
        // The loop and name tests leave the looping "aniIdle" alone. Playing "aniIdle" is
        // therefore enough to end the repetition, and the listener can stay on the box.
        if (!current || !current->animation || current->loop || current->animation->getName() != "aniCycle")
            return;
        Common::playSound(kSoundBox);
        box->playAnimation("aniCycle", false);
    });
}

// Both arguments are the same object seen through two types: the base holds the saved scale and
// the node takes it. The callers stop the actions first, because a pulse cut short leaves the node
// at an in-between scale.
void restoreScale(QZBase* base, Node* node) {
    node->setScaleX(base->getSavedScaleX());
    node->setScaleY(base->getSavedScaleY());
}

}  // namespace

// The parameter is the number itself and not an address, so it is not dereferenced. It is clamped
// to 1 ... kPictures: a null parameter reads as 0 and gives picture 1, and a number past the end
// gives the last picture.
int P011_Draw::pictureNumberOf(void* parameter) {
    const intptr_t number = reinterpret_cast<intptr_t>(parameter);
    if (number < 1) return 1;
    if (number > kPictures) return kPictures;
    return static_cast<int>(number);
}

// Picture 3 gives "game/json/p011_003_b.json". init builds its file name with this same function,
// so the layout read ahead is the one the scene then loads.
std::string P011_Draw::getLayoutFile(void* parameter) {
    return QZUtils::stringAddInt("game/json/p011_", pictureNumberOf(parameter), 3).append("_b.json");
}

Node* P011_Draw::createSceneNode(void* parameter) {
    return createWithParameter<P011_Draw>(parameter);
}

// Null when the layer or its canvas is missing, or when the pen is of another type, so the callers
// test the result before each use.
QZPenHue* P011_Draw::penOf(DrawLayer* layer) {
    return layer && layer->getCanvas() ? dynamic_cast<QZPenHue*>(layer->getCanvas()->getPen()) : nullptr;
}

// Gathers the pictures that are needed after the set-up: the cells of both lists, the box
// patterns, the second eraser picture and the particle textures. The cells and patterns follow the
// tables, but a new particle or tool picture has to be added here by hand.
std::vector<std::string> P011_Draw::getLaterPictures() {
    std::vector<std::string> pictures = ScrollItem::getPreloadPictures(kColourList, kColourCells);
    auto add = [&pictures](const std::string& file) { PreloadedPictures::addUnlisted(pictures, file); };
    PreloadedPictures::addUnlisted(pictures, ScrollItem::getPreloadPictures(kBoxList, kBoxCells));
    for (int index = 1; index <= kBoxCells; ++index) {
        const ScrollItemTemplate* row =
            ConfigDataTemplate<ScrollItemTemplate>::Tem(QZUtils::stringAddInt(kBoxList, index, 3));
        if (row && !row->cancelItem) add(patternOf(row->itemIconFile));
    }
    add(kTakeFile);
    for (const char* particle : {kBrushParticle, kWandParticle, kBoxParticle, kCleanParticle, kDoneParticle})
        add(engine::ParticleSystem::getTextureFileOf(std::string("particles/") + particle));
    return pictures;
}

// ---------------------------------------------------------------- set-up

bool P011_Draw::init() {
    if (!PBase::init()) return false;
    initSceneJson(getLayoutFile(_sceneParameter).c_str());
    // The steps below read nodes from _layout and add children to it without testing it again, so
    // a failed layout has to end init here.
    if (!_layout) return false;
    initScrollLayer();
    initDrawLayer();
    return true;
}

// Builds either list. The touch, moving, release and failed-drop handlers are shared; box selects
// the click and drag-out handlers and adds the callback that ends the sliding stage. When no list
// can be created the result is null and the hint flag stays set for the next try.
ScrollLayer* P011_Draw::makeList(const char* prefix, int count, bool* hint, bool box) {
    ScrollLayer* list = ScrollLayer::create(prefix, kScrollDragLeft, count, true, *hint);
    if (!list) {
        engine::Log::print(kTag, "no list \"%s\"", prefix);
        return nullptr;
    }
    list->setScrollItemTouchAbleEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { return onScrollLayerTouchAble(n, e, l); });
    list->setScrollItemMovingCollisionEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { return onScrollLayerMovingCollision(n, e, l); });
    list->setScrollItemTouchEndedEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollLayerTouchEnded(n, e, l); });
    list->setFailedSelectItemEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onFailedSelectItemCallBack(n, e, l); });
    if (box) {
        list->setClickScrollItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickBoxScrollItem(n, e, l); });
        list->setScrollItemDragOutCallBack(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemBoxDragOutCallBack(n, e, l); });
        list->setScrollLayerShowEndCallBack([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            onScrollBoxLayerShowEndedCallBack(n, e, l);
        });
    } else {
        list->setClickScrollItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickScrollItemCallBack(n, e, l); });
        list->setScrollItemDragOutCallBack(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemDragOutCallBack(n, e, l); });
    }
    list->setPosition(getSidePanelPosition(_layout));
    _layout->addChild(list, kListZ);
    *hint = false;
    return list;
}

void P011_Draw::initScrollLayer() {
    // _list is the list in use, while _colourList goes on naming the colour list after
    // startPatternStage has pointed _list at the box list.
    _colourList = _list = makeList(kColourList, kColourCells, &s_colourHint, false);
    const engine::Size window = getWindowSize();

    _eraser = _layout->getSubSprite("eraser");
    if (_eraser) {
        _eraser->setMoveAble(true);
        _eraser->noClickMoveEffect();
        _eraser->setTouchSwallowsTouches(false);
        _eraser->setRelativeMove(true);
        _eraser->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onEarseTouchAble(n, e); });
        _eraser->setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return onEarseWillMoveTo(n, e); });
        _eraser->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onEarseTouchEnded(n, e); });
        // The position and z order saved here are what onEarseTouchEnded returns to, so they are
        // recorded before playSuspenEffect starts acting on the node.
        _eraser->saveCurrentProperties();
        const engine::Size size = _eraser->getContentSize();
        addHiddenParticle(kCleanParticle, _eraser, Vec2(size.width / 2, size.height - 10), -100, kTagErasing);
        PUtils::playSuspenEffect(_eraser, 0.5f);
    }

    _colourTool = QZSprite::create(kColourToolFile, true);
    if (_colourTool) {
        _colourTool->setPosition(_layout->convertToNodeSpace(Vec2(window.width - 250, 150)));
        _colourTool->setUserTag(0);
        _colourTool->noClickMoveEffect();
        // The tool exists from the start but is transparent and, further down, not movable.
        // setToolVisibleAndPutNewPen brings it into use when a cell is chosen.
        _colourTool->setOpacity(0);
        _colourTool->setRotation(-15);
        _colourTool->setRelativeMove(true);
        _colourTool->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onColorToolTouchAble(n, e); });
        _colourTool->setOnWillMoveTo(
            [this](Node* n, QZTouchEvent* e) { return onColorToolWillMoveTo(n, e); });
        _colourTool->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onColorToolTouchEnded(n, e); });
        _layout->addChild(_colourTool, kToolZ);
        _colourTool->saveCurrentProperties();
        _colourTool->setMoveAble(false);
        const engine::Size size = _colourTool->getContentSize();
        // Two effects under separate tags: kTagToolShown is on while the tool stands ready,
        // kTagToolTouching from the touch to the release.
        addHiddenParticle(kBrushParticle, _colourTool, Vec2(size.width / 2, size.height / 2), 10,
                          kTagToolShown);
        addHiddenParticle(kWandParticle, _colourTool, Vec2(size.width / 2, size.height), 100,
                          kTagToolTouching);
    }

    _box = QZSkeletonAnimation::createWithFile(kBoxSkeleton, 1.0f);
    if (_box) {
        // The box takes the colour tool's spot because each of them serves a different stage.
        // Without the tool the same point, 250 from the right edge and 150 up, is computed again.
        _box->setPosition(_colourTool ? _colourTool->getPosition()
                                      : _layout->convertToNodeSpace(Vec2(window.width - 250, 150)));
        _box->setUserTag(0);
        _box->noClickMoveEffect();
        _box->setOpacity(0);
        _box->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onBoxToolTouchAble(n, e); });
        _box->setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return onColorToolWillMoveTo(n, e); });
        // The sound and the cycle are ended before the shared release handler runs; otherwise the
        // complete listener would keep the box shaking after it has been let go.
        _box->setOnTouchEnded([this](Node* n, QZTouchEvent* e) {
            Common::sound.stop(kSoundBox);
            _box->playAnimation("aniIdle", true);
            onColorToolTouchEnded(n, e);
        });
        replayCycleWhenDone(_box);
        _layout->addChild(_box, kToolZ);
        _box->setMoveAble(false);
        _box->saveCurrentProperties();
        addHiddenParticle(kBrushParticle, _box, Vec2(), 10, kTagToolShown);
        addHiddenParticle(kBoxParticle, _box, kBoxParticleAt, 100, kTagToolTouching);
    } else {
        engine::Log::print(kTag, "no glitter box \"%s\"", kBoxSkeleton);
    }
}

// The steps depend on their order: the pen warm-up copies the pen of the first layer, and the
// composition warm-up draws into the canvas that the first pen step has made.
void P011_Draw::initDrawLayer() {
    // In order: the layers keep their region order in _drawLayers and among the layout's children.
    for (int k = 1; k <= kRegions; ++k) Loading::runBehindCurtain(this, [this, k] { addDrawLayer(k); });
    // Each a step of its own: a new program or blend costs the software rasteriser some 5 ms.
    static_assert(kWarmSteps == 2 + DrawLayer::kCompositionKinds, "a step per warm-up");
    // false comes first because that step makes _warmCanvas; the eraser step only switches the
    // mode of the pen already in it.
    for (bool eraser : {false, true})
        Loading::runBehindCurtain(this, [this, eraser] { warmPenStamps(eraser); });
    for (int kind = 0; kind < DrawLayer::kCompositionKinds; ++kind) {
        Loading::runBehindCurtain(this, [this, kind] {
            // Null when the first pen step found no model pen or could not make the canvas or its
            // pen; the compositions are then not warmed.
            if (!_warmCanvas) return;
            for (const auto& layer : _drawLayers) layer->warmComposition(kind, _warmCanvas->getRender());
            if (kind == DrawLayer::kCompositionKinds - 1) _warmCanvas = nullptr;
        });
    }
}

void P011_Draw::warmPenStamps(bool eraser) {
    // The first stamp of the hue pen, and the first of its eraser, make the software rasteriser
    // generate the code of that program and blend (some 4 ms of the frame thread each on
    // llvmpipe), which the first stroke of each would otherwise carry in the middle of the
    // drawing. Stamped once each here into a small canvas of its own, made by the first step and
    // let go after the compositions' steps; the layers' pictures are not touched.
    if (!eraser) {
        // The first layer's pen is the model, so the stamp has the picture, opacity and size that
        // this pen has at the start. With no layers there is nothing to copy and the step ends.
        QZPenHue* model = _drawLayers.empty() ? nullptr : penOf(_drawLayers.front().get());
        if (!model) return;
        QZCanvas* scratch = QZCanvas::create(kWarmCanvasSide, kWarmCanvasSide);
        QZPenHue* pen = QZPenHue::create(model->getPenImageFileName());
        if (!scratch || !pen) {
            engine::Log::print(kTag, "%s: %s", "P011_Draw", "no canvas to warm the pens in");
            return;
        }
        pen->setPenOpacity(model->getPenOpacity());
        pen->setPenSize(model->getPenSize());
        scratch->setPen(pen);
        _warmCanvas = scratch;
    }
    QZPen* pen = _warmCanvas ? _warmCanvas->getPen() : nullptr;
    if (!pen) return;
    pen->setPenEraserMode(eraser);
    const Vec2 middle(kWarmCanvasSide / 2.0f, kWarmCanvasSide / 2.0f);
    // A short line around the middle that stays inside the canvas: a side of 64, for example,
    // would give a line from (24, 32) to (40, 32).
    const Vec2 reach(kWarmCanvasSide / 8.0f, 0);
    _warmCanvas->beginDraw();
    _warmCanvas->drawLine(middle - reach, middle + reach);
    _warmCanvas->endDraw();
    // Drawing is only queued until the renderer runs, so rendering here puts the cost into this
    // step instead of a later frame.
    if (engine::Renderer* renderer = engine::Director::getInstance()->getRenderer()) renderer->render();
}

// Region 4, for example, is built from the nodes "004_s" (mask) and "004" (overlay). A region
// lacking either is logged and left out, so a position in _drawLayers need not match k - 1; the
// region number is kept through setDrawIndex.
void P011_Draw::addDrawLayer(int k) {
    const std::string picture = QZUtils::stringAddInt("", k, 3);
    Node* mask = _layout->getSubNode((picture + "_s").c_str());
    Node* overlay = _layout->getSubNode(picture.c_str());
    DrawLayer* layer = mask && overlay ? DrawLayer::create(mask, overlay) : nullptr;
    if (!layer) {
        engine::Log::print(kTag, "region %d has no colouring layer", k);
        return;
    }
    layer->setDrawIndex(k);
    _layout->addChild(layer, kLayerZ);
    _drawLayers.emplace_back(layer);
}

void P011_Draw::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (_list) _list->show(0.5f, kListShowDistance);
    // playFingerHint reads the list's position when it runs, so it waits slightly longer than the
    // 0.5 passed to show.
    runActionDelay(0.65f, [this] { playFingerHint(); });
    runActionDelay(2.0f, [] { Common::playSound(kSoundWelcome); });
    runActionRepeatForever(15.0f, [] { Common::playSound(kSoundIdle); });
}

void P011_Draw::playFingerHint() {
    if (!_list || !_list->getParent()) return;
    // The list's position is relative to its parent, while the target is the middle of the window,
    // so the start is converted to world space first.
    const Vec2 from = _list->getParent()->convertToWorldSpace(_list->getPosition());
    const engine::Size window = getWindowSize();
    const Vec2 to(window.width / 2, window.height / 2);
    startMoveFingerTips(from, to, 2, 1.0f);
    delayStartMoveFingerTipsForever(from, to, 1.0f, 6.0f);
}

// ---------------------------------------------------------------- pens

void P011_Draw::onSelectScrollItemAfter(ScrollItem* cell, float size) {
    if (!cell) return;
    // Each canvas gets a pen of its own, made from the cell's icon. Opacity, draw step and
    // rotation are carried over from the old pen and the hue starts at 0; a canvas without an old
    // pen is skipped, as there is nothing to carry over.
    for (const auto& layer : _drawLayers) {
        QZCanvas* canvas = layer->getCanvas();
        QZPen* current = canvas ? canvas->getPen() : nullptr;
        QZPenHue* pen = QZPenHue::create(cell->getItemIconFile());
        if (!current || !pen) continue;
        pen->setPenSize(size);
        pen->setPenOpacity(current->getPenOpacity());
        pen->setDrawStep(current->getDrawStep());
        pen->setPenAutoRotate(current->isPenAutoRotate());
        pen->setPenIndex(cell->getItemIndex());
        pen->setPenHue(0);
        // Cell 5 still paints in one hue (0), cell 6 is the first whose hue may change (1).
        pen->setHueChangeAble(cell->getItemIndex() >= kFirstRainbowCell ? 1 : 0);
        const engine::BlendFunc eraser{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};
        // The old pen's eraser mode is recognised by its blend function and carried over, so
        // replacing a pen in the middle of erasing does not turn it into a painting one.
        if (current->getPenBlendMode() == eraser) pen->setPenEraserMode(true);
        pen->setOnDrawingCallBack([this](Node* n) { onDrawingColorCallBack(n); });
        canvas->setPen(pen);
    }
}

// Called by the pens as they draw. One pen with a count above kRainbowStamps, so 5 or more, is
// enough to make a step due, and then all pens step together so that a stroke across several
// regions keeps one hue.
void P011_Draw::onDrawingColorCallBack(Node* /*node*/) {
    bool due = false;
    for (const auto& layer : _drawLayers) {
        QZPenHue* pen = penOf(layer.get());
        if (pen && pen->getEachchangeNum() > kRainbowStamps) due = true;
    }
    // canClick serves as a timer under its own key, holding the steps at least kRainbowMs apart.
    // It is asked only when a step is due.
    if (!due || !QZUtils::canClick("changehue", kRainbowMs)) return;
    for (const auto& layer : _drawLayers)
        if (QZPenHue* pen = penOf(layer.get())) pen->addPenHue(kRainbowStep);
}

void P011_Draw::setGameStarNum() {
    int done = 0;
    for (const auto& layer : _drawLayers)
        if (layer->getIsDoneDrawed()) ++done;
    // With no region done, Next and the stars stay as they are. One region is enough for Next and
    // one star; the second star needs all kRegions of them.
    if (done == 0) return;
    showNextButton(true, 0);
    setProgressStarNum(done == kRegions ? 2 : 1, true, true);
}

// ---------------------------------------------------------------- tools shown from the lists

void P011_Draw::setToolVisibleAndPutNewPen(ScrollItem* cell, QZSprite* tool, bool pulse) {
    if (!cell || !tool) return;
    tool->loadSpriteTexture(cell->getItemFilePath().c_str(), false, true);
    tool->setUserTag(static_cast<float>(cell->getItemIndex()));
    // Stopped before the opacity is set, because a fade-out still running from setToolFadeOut
    // would take the tool back to transparent.
    tool->stopAllActions();
    tool->setOpacity(255);
    tool->setMoveAble(true);
    tool->setEnabled(true);
    showChild(tool, kTagToolShown, true);
    if (pulse) PUtils::playNodeScaleAni(tool, 1, 1.5f);
    PUtils::playSuspenEffect(tool, 1.0f);
    onSelectScrollItemAfter(cell, 1.0f);
}

// Cell indexes start at 0 and skin names at 1, so index 0 shows "skin001" and index 9 "skin010".
// The pose is reset again after the skin is set, so that the slots start from the new skin.
void P011_Draw::showBoxSkin(QZSkeletonAnimation* box, int index) {
    box->setSkin("");
    box->setToSetupPose();
    box->setSkin(QZUtils::stringAddInt("skin", index + 1, 3));
    box->setToSetupPose();
}

// All layers get the same pattern, so a stroke that crosses from one region into the next goes on
// with it.
void P011_Draw::setPatternOfAll(const std::string& iconFile) {
    for (const auto& layer : _drawLayers) layer->initCoverLayer(patternOf(iconFile));
}

// The counterpart of setToolVisibleAndPutNewPen for the box. It changes the skin instead of the
// texture, uses the larger pen size 2.5, and also sets the pattern, which belongs to the layers
// and not to the pen.
void P011_Draw::setBoxSkeletonVisible(ScrollItem* cell, QZSkeletonAnimation* box, bool pulse) {
    if (!cell || !box) return;
    showBoxSkin(box, cell->getItemIndex());
    box->setUserTag(static_cast<float>(cell->getItemIndex()));
    box->stopAllActions();
    box->setOpacity(255);
    box->setMoveAble(true);
    box->setEnabled(true);
    box->playAnimation("aniIdle", true);
    showChild(box, kTagToolShown, true);
    if (pulse) PUtils::playNodeScaleAni(box, 1, 1.5f);
    PUtils::playSuspenEffect(box, 1.0f);
    onSelectScrollItemAfter(cell, 2.5f);
    setPatternOfAll(cell->getItemIconFile());
}

void P011_Draw::setToolFadeOut(QZSprite* tool) {
    if (!tool) return;
    tool->stopAllActions();
    // The position jumps back at once instead of flying. onScrollColorDragOutCallBack relies on
    // this when it reads the tool's position right afterwards.
    tool->setPosition(tool->getSavedPosition());
    restoreScale(tool, tool);
    tool->runActionFadeOut(0.3f);
    tool->setMoveAble(false);
    tool->setEnabled(true);
    showChild(tool, kTagToolShown, false);
}

void P011_Draw::setSkeletonFadeOut(QZSkeletonAnimation* box) {
    if (!box) return;
    box->stopAllActions();
    box->setPosition(box->getSavedPosition());
    restoreScale(box, box);
    box->runActionFadeOut(0.3f);
    // Fading changes only the opacity, so dragging has to be switched off separately until a cell
    // brings the box back.
    box->setMoveAble(false);
    box->setEnabled(true);
    showChild(box, kTagToolShown, false);
    box->playAnimation("aniIdle", true);
}

// ---------------------------------------------------------------- the lists

bool P011_Draw::onScrollLayerTouchAble(Node*, QZTouchEvent*, QZScrollLayer*) {
    // A touch on either list ends the finger hint, which playFingerHint otherwise repeats without
    // end.
    stopMoveFingerTips();
    return true;
}

// A click puts the tool beside the picture and changes the pens, but starts no stroke; that begins
// when the tool itself is touched.
void P011_Draw::onClickScrollItemCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    Common::playSound(kSoundTap);
    setToolVisibleAndPutNewPen(cell, _colourTool, true);
}

void P011_Draw::onClickBoxScrollItem(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    Common::playSound(kSoundTap);
    setBoxSkeletonVisible(cell, _box, true);
}

void P011_Draw::onScrollItemDragOutCallBack(Node* node, QZTouchEvent* event, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    const bool colour = _stage == kStageColour;
    Node* dragged = draggedOf(cell);
    if (QZBase* base = QZBase::convertToQZBase(dragged))
        base->followNode(cell->getMovingSprite(), colour ? Vec2(28, -5) : Vec2(30, 0));
    // The pens have to be replaced before the next call, which starts the stroke on the layers; in
    // the other order it would begin with the former pen.
    onSelectScrollItemAfter(cell, colour ? 1.0f : 2.5f);
    onScrollColorDragOutCallBack(cell, event);
}

void P011_Draw::onScrollItemBoxDragOutCallBack(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    if (auto* box = dynamic_cast<QZSkeletonAnimation*>(draggedOf(cell))) {
        // The skeleton dragged out of the cell needs its own skin, tag and replay listener, since
        // those set on _box do not reach it.
        showBoxSkin(box, cell->getItemIndex());
        box->setUserTag(static_cast<float>(cell->getItemIndex()));
        Common::playSound(kSoundBox);
        box->playAnimation("aniCycle", false);
        replayCycleWhenDone(box);
    }
    onScrollItemDragOutCallBack(node, event, list);
    // Must follow the call above: that call makes new pens, whose hue may change from cell 6 on.
    // Patterns keep their hue and rotate, so both settings are put right on the new pens.
    for (const auto& layer : _drawLayers)
        if (QZPenHue* pen = penOf(layer.get())) {
            pen->setHueChangeAble(0);
            pen->setPenAutoRotate(true);
        }
    setPatternOfAll(cell->getItemIconFile());
}

void P011_Draw::onScrollColorDragOutCallBack(ScrollItem* cell, QZTouchEvent* event) {
    const bool colour = _stage == kStageColour;
    // Done before the tool's position is read below. Both functions return their tool to its saved
    // place immediately, so the icon gets the resting place as its target and not a point on the
    // way.
    setToolFadeOut(_colourTool);
    setSkeletonFadeOut(_box);
    if (Node* dragged = draggedOf(cell)) {
        PUtils::playParticelFromNodeCenter(kBrushParticle, dragged, 10, -1);
        if (colour) {
            const engine::Size size = dragged->getContentSize();
            PUtils::playParticle(kWandParticle, dragged, Vec2(size.width / 2, size.height), 100, -1);
        } else {
            PUtils::playParticle(kBoxParticle, dragged, kBoxParticleAt, 10, -1);
        }
    }
    // A refused drop flies the icon back to the tool.
    Node* tool = colour ? static_cast<Node*>(_colourTool) : static_cast<Node*>(_box);
    QZSprite* icon = cell->getMovingSprite();
    // The icon and the tool can have different parents, so the point goes through world space from
    // one to the other.
    if (tool && icon && icon->getParent() && tool->getParent())
        icon->setSavedPosition(icon->getParent()->convertToNodeSpace(
            tool->getParent()->convertToWorldSpace(tool->getPosition())));
    const Vec2 offset = colour ? Vec2(-60, 85) : Vec2(-130, -70);
    // The drag-out stands in for the start of a touch. The moves of this stroke then arrive
    // through onScrollLayerMovingCollision and its end through onScrollLayerTouchEnded.
    for (const auto& layer : _drawLayers) layer->doDrawTouchAble(cell, event, offset, true);
}

bool P011_Draw::onScrollLayerMovingCollision(Node* node, QZTouchEvent* event, QZScrollLayer*) {
    for (const auto& layer : _drawLayers) layer->doDrawTouchMoved(node, event, true);
    // A dragged pen never lands anywhere: it flies back at release.
    return false;
}

// Ends strokes from the lists and, through onColorToolTouchEnded, those of both standing tools.
// That caller passes a null list, so the list parameter must stay unused here.
void P011_Draw::onScrollLayerTouchEnded(Node* node, QZTouchEvent* event, QZScrollLayer*) {
    for (const auto& layer : _drawLayers) {
        layer->doDrawTouchEnded(node, event, true);
        if (QZPen* pen = layer->getCanvas() ? layer->getCanvas()->getPen() : nullptr) {
            pen->setDrawStep(1);
            pen->setPenAutoRotate(false);
        }
        // Measured after doDrawTouchEnded, so that the finished stroke counts. Only the colour
        // stage completes regions here; pattern strokes skip the costly read-back.
        if (_stage == kStageColour && isHalfPainted(layer.get())) layer->setCompletedDrawLayer();
    }
    setGameStarNum();
}

// Reads the region's canvas back and compares its blank share with kDoneBlankShare. The cheap
// answers come first: the done flag, then the picture's version, and the pixels only when neither
// settles it.
bool P011_Draw::isHalfPainted(DrawLayer* layer) {
    // A region counts once: later strokes cannot change that.
    if (layer->getIsDoneDrawed()) return true;
    QZCanvas* canvas = layer->getCanvas();
    const engine::FrameBuffer* picture =
        canvas && canvas->getRender() ? canvas->getRender()->getFrameBuffer() : nullptr;
    if (!picture) return false;
    // Drawing still queued for the picture counts in its version.
    if (engine::Renderer* renderer = engine::Director::getInstance()->getRenderer()) renderer->render();
    // A stroke that passed beside the region left its canvas, and so its share, as last measured:
    // the read-back waits for the rasteriser.
    const auto measured = _measuredVersions.find(layer);
    // False is the right answer for an unchanged picture: had the earlier measurement been true,
    // the caller would have completed the region.
    if (measured != _measuredVersions.end() && measured->second == picture->getVersion()) return false;
    _measuredVersions[layer] = picture->getVersion();
    // A reference into the map, so assigning to kept fills the layer's entry. The image is reused
    // for later measurements instead of being allocated at each release.
    engine::RefPtr<engine::Image>& kept = _readBacks[layer];
    const engine::Size size = canvas->getCanvasSize();
    if (!kept) {
        auto* image = new (std::nothrow) engine::Image();
        if (!image) return false;
        if (image->initWithSize(static_cast<int>(size.width), static_cast<int>(size.height), false))
            kept = image;
        // kept holds a reference of its own, so the one from new is given up here. If initWithSize
        // failed, this release frees the image and kept is still null.
        image->release();
        if (!kept) return false;
    }
    // The pixels are examined only after a successful read, and a failed read counts as not
    // painted enough. With a limit of 0.5, for example, a blank share of 0.4 would pass and 0.6
    // would not.
    return canvas->readCanvasImage(kept.get()) &&
           PUtils::getReadBackBlankspace(kept.get()) <= kDoneBlankShare;
}

void P011_Draw::onFailedSelectItemCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell || !_list) return;
    // The list stays off while the icon flies back, so no other cell can be taken before the tool
    // has appeared; the delayed action switches it on again.
    _list->setEnabled(false, true);
    Common::sound.stop(kSoundBox);
    // The action runs later, when the list may already have let the cell go; this reference keeps
    // the cell alive until then.
    const engine::RefPtr<ScrollItem> keep(cell);
    runActionDelay(cell->getItemMovingTimeFailed(), [this, keep] {
        // Next may have been pressed during the flight. _list is then the box list still sliding
        // in, which onScrollBoxLayerShowEndedCallBack enables, and the colour tool must not come
        // back.
        if (_stage == kStageBoxSliding) return;
        if (_stage == kStageColour)
            setToolVisibleAndPutNewPen(keep.get(), _colourTool, false);
        else
            setBoxSkeletonVisible(keep.get(), _box, false);
        if (_list) _list->setEnabled(true, true);
    });
}

void P011_Draw::onScrollBoxLayerShowEndedCallBack(Node*, QZTouchEvent*, QZScrollLayer*) {
    // Until this point Next does nothing, and a failed drop left over from the colour list is
    // ignored.
    _stage = kStageBox;
    if (_list) _list->setEnabled(true, true);
}

// ---------------------------------------------------------------- the tools

bool P011_Draw::onColorToolTouchAble(Node* node, QZTouchEvent* event) {
    QZBase* tool = QZBase::convertToQZBase(node);
    if (!tool || !event || !event->touch) return false;
    Common::playSound(kSoundTool);
    // The hovering or pulsing has to stop before the drag, or it would go on changing the node
    // under the finger. The scale is then restored, as the pulse may have been cut halfway.
    node->stopAllActions();
    restoreScale(tool, node);
    showChild(node, kTagToolTouching, true);
    // The touch location is in world space, the position in the parent's, hence the conversion.
    // The tool is placed 10 below the touch before the layers start the stroke.
    if (node->getParent())
        node->setPosition(node->getParent()->convertToNodeSpace(event->touch->getLocation()) + Vec2(0, -10));
    for (const auto& layer : _drawLayers) {
        if (QZPenHue* pen = penOf(layer.get())) pen->setPenHue(0);
        layer->doDrawTouchAble(node, event, Vec2(-18, 102), true);
    }
    return true;
}

// Serves the box too. The layers get the move, and the true result lets the tool itself follow the
// finger.
bool P011_Draw::onColorToolWillMoveTo(Node* node, QZTouchEvent* event) {
    for (const auto& layer : _drawLayers) layer->doDrawTouchMoved(node, event, true);
    return true;
}

// Ends a stroke of either tool, as the box's release handler passes on to this one. node tells
// which tool flies back to its place.
void P011_Draw::onColorToolTouchEnded(Node* node, QZTouchEvent* event) {
    if (QZBase* tool = QZBase::convertToQZBase(node)) tool->restoreSavedPosition(0.3f);
    showChild(node, kTagToolTouching, false);
    if (_colourTool) PUtils::playSuspenEffect(_colourTool, 1.0f);
    if (_box) PUtils::playSuspenEffect(_box, 1.0f);
    onScrollLayerTouchEnded(node, event, nullptr);
}

bool P011_Draw::onBoxToolTouchAble(Node* node, QZTouchEvent* event) {
    if (!_box || !event || !event->touch) return false;
    Common::playSound(kSoundTool);
    _box->stopAllActions();
    restoreScale(_box, _box);
    showChild(_box, kTagToolTouching, true);
    for (const auto& layer : _drawLayers) {
        // Set again at each touch, because the end of a stroke turns the rotation off and the end
        // of erasing sets the size to 1.
        if (QZPen* pen = layer->getCanvas() ? layer->getCanvas()->getPen() : nullptr) {
            pen->setPenSize(2.5f);
            pen->setPenAutoRotate(true);
        }
        layer->doDrawTouchAble(node, event, Vec2(-120, -10), true);
    }
    if (_box->getParent())
        _box->setPosition(_box->getParent()->convertToNodeSpace(event->touch->getLocation()));
    Common::playSound(kSoundBox);
    _box->playAnimation("aniCycle", false);
    return true;
}

bool P011_Draw::onEarseTouchAble(Node* node, QZTouchEvent* event) {
    if (!_eraser || !event || !event->touch) return false;
    Common::playSound(kSoundTool);
    _eraser->stopAllActions();
    _eraser->setLocalZOrder(kEraserTouchZ);
    showChild(_eraser, kTagErasing, true);
    for (const auto& layer : _drawLayers) {
        // Erasing only switches the mode of the pens in place, so the chosen colour or pattern is
        // still there when onEarseTouchEnded switches it back.
        if (QZPen* pen = layer->getCanvas() ? layer->getCanvas()->getPen() : nullptr) {
            pen->setPenEraserMode(true);
            pen->setPenSize(_stage == kStageColour ? 2.0f : 1.0f);
        }
        // The eraser passes false where the pens pass true, here and in the move and end calls,
        // and the star calls beside them belong to erasing alone.
        layer->doDrawTouchAble(node, event, Vec2(0, 40), false);
        layer->doToolTouchAbleEarseStar();
    }
    return true;
}

bool P011_Draw::onEarseWillMoveTo(Node* node, QZTouchEvent* event) {
    for (const auto& layer : _drawLayers) {
        layer->doDrawTouchMoved(node, event, false);
        layer->doToolMovingEarseStar();
    }
    return true;
}

void P011_Draw::onEarseTouchEnded(Node* node, QZTouchEvent* event) {
    if (!_eraser) return;
    showChild(_eraser, kTagErasing, false);
    // The z order is restored after the 0.3 s flight and not at the release, so the eraser stays
    // above the tools on its way back.
    _eraser->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, _eraser->getSavedPosition()),
                                                engine::CallFunc::create([this] {
                                                    _eraser->restoreSavedZOrder();
                                                    PUtils::playSuspenEffect(_eraser);
                                                })));
    // Unlike the end of a pen stroke, this neither measures the regions nor updates the stars.
    for (const auto& layer : _drawLayers) {
        if (QZPen* pen = layer->getCanvas() ? layer->getCanvas()->getPen() : nullptr) {
            pen->setPenEraserMode(false);
            pen->setPenSize(1.0f);
        }
        layer->doDrawTouchEnded(node, event, false);
        layer->doToolMoveEndEarseStar();
    }
}

// ---------------------------------------------------------------- next

void P011_Draw::onClickNextButton(Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    // Comes after the base handler, which therefore sees each press, while the stage logic below
    // skips those that follow within kNextDebounceMs.
    if (!QZUtils::canClick("clickp011next", kNextDebounceMs)) return;
    switch (_stage) {
        case kStageColour:
            // The answer to this action decides whether there is a pattern stage: kSkipBoxAnswer
            // goes straight to the show scene, and any other answer starts the patterns.
            if (QZUtils::callaction_retstr(kActionBoxStage, "") == kSkipBoxAnswer) {
                gotoNextScene();
            } else {
                startPatternStage();
            }
            break;
        case kStageBoxSliding:
            break;
        case kStageBox:
            gotoNextScene();
            break;
    }
}

void P011_Draw::startPatternStage() {
    // Set before the lists are exchanged, so that Next and a pending failed drop already hold back
    // during the change.
    _stage = kStageBoxSliding;
    if (_colourList) {
        _colourList->setEnabled(false, true);
        _colourList->moveOutSideScene(0, false);
    }
    if (_colourTool) _colourTool->setVisible(false);
    if (_eraser) {
        // The eraser node and its handlers stay for the pattern stage. Its picture changes, and
        // the particle is moved to suit the new one.
        if (Node* clean = _eraser->getChildByTag(kTagErasing)) clean->setPosition(Vec2(110, 135));
        _eraser->loadSpriteTexture(kTakeFile, false, true);
    }
    for (const auto& layer : _drawLayers) layer->intoPaintState();
    _list = makeList(kBoxList, kBoxCells, &s_boxHint, true);
    if (_list) {
        _list->show(1.5f, kListShowDistance);
    } else {
        // Without its list the box stage could never be reached; Next leaves from here.
        _stage = kStageBox;
    }
}

void P011_Draw::gotoNextScene() {
    GameDrawColorCommand* colours = GameDrawColorCommand::create();
    for (const auto& layer : _drawLayers) {
        // The layers are marked completed and given to the command before the scene change is
        // asked for, because the command carries them into the next scene.
        layer->setIsCompleted(true);
        colours->addDrawLayer(layer.get());
    }
    // The cast guards the call: a scene that is not P011_Show gets no piece count.
    colours->setDrawNumCallBack([](PBase* scene, int pieces) {
        if (auto* show = dynamic_cast<P011_Show*>(scene)) show->setDrawNum(pieces);
    });
    GameManager::getInstance()->pushGameCommandIntoGame(colours, true);
    GameSaveStarCommand* stars = GameSaveStarCommand::create();
    stars->setStarNum(getProgressStarNum());
    GameManager::getInstance()->pushGameCommandIntoGame(stars, false);
    // Stops further strokes and presses while the scene change is under way, after the layers have
    // been handed over.
    setEnabled(false, true);
    // The picture number travels in the pointer value itself, as it did into this scene, so there
    // is nothing to free.
    Loading::gotoScene(GameP011Show, reinterpret_cast<void*>(static_cast<intptr_t>(getPictureNumber())));
}
