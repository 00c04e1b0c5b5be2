/*
 * Runs the make-up game on one skeleton face as a chain of steps kept in _step: wiping freckles,
 * then painting, lipstick and stickers in the order the player picks, then a photo frame. Touches
 * draw strokes on a hidden canvas; a keyed timer composites them into render textures, which the
 * face shows on its slots, and the pixels read back tell when a painted step is done. _step,
 * _eraserActive and _colourNumber decide what a touch means. prepareFreckles must come before the
 * first wipe, and endFreckles starts the make-up. enterFrameStep swaps the layout and carries the
 * face over.
 */
#include "game/scenes/P007_MakeUp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/painting/QZPen.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/PreloadedPictures.h"
#include "game/shell/ProgressBar.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/PaintComposer.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/ScrollMenuItem.h"
#include "skeleton/Animation.h"
#include "skeleton/BoundingBoxAttachment.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kTag = "P007_MakeUp";
const char* const kFreckleSlot = "queban";
const char* const kFreckleBone = "queban";
const char* const kFaceBone = "face";
const char* const kMouthBone = "kouhong";
const char* const kBareLips = "skin000";
const char* const kFrecklePen = "pen/solid_brush.png";
const char* const kHintParticle = "particles/hint.plist";
const char* const kLoveParticle = "particles/love.plist";
const char* const kBoxParticle = "particles/box001.plist";
const char* const kUpdateKey = "P007::updateFreckles";
const char* const kPulseKey = "P007::photoPulse";
const char* const kCanShowNext = "canShowNext";
const char* const kFramePicture = "game/03_minigame/p007/frame/%03d.png";
const int kFreckleOpacity = 40;
const int kFreckleDrawStep = 10;
const int kZCanvas = 100;
const int kZList = 1000;
const int kZTopParticle = 10000;
const float kHintSeconds = 4;
const float kHintRepeatSeconds = 7;
const float kBounce = 0.15f;
const float kToolBackSeconds = 0.5f;
const float kMouthSide = 50;
const Vec2 kPaintCanvasSize(500, 600);
const char* const kPaintKey = "P007::updatePaint";
const char* const kPrepareKey = "P007::prepareMakeUp";
const char* const kMakeUpDir = "game/03_minigame/p007/";
const char* const kEraserPen = "pen/off.png";
const char* const kThinBrushPen = "pen/breush_2.png";
const char* const kWideBrushPen = "pen/breush_1.png";
const char* const kCleanParticle = "particles/004clean.plist";
const char* const kFaceBox = "box";
const float kBrushPenSize = 1.5f;
const float kToolShiftX = -30;
// One above kZList, as both are children of the layout: the brush lying beside the panel is drawn
// over it.
const int kZTool = 1001;
const engine::Size kStickerLayerSize(420, 460);
// Adds nothing of the source and keeps the target by one minus the source's alpha: under a stroke
// of alpha 0.25 the layer keeps 0.75 of itself, under an opaque one nothing. compositeInto gives
// it to the canvas sprite while it draws into a layer.
const engine::BlendFunc kCutUnderStroke{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};

// What one painted layer needs: the bone that places it, the slot that shows it, the picture it
// starts from and the printf pattern of its colour pictures, which takes one number.
struct MakeUpLayer {
    const char* bone;
    const char* slot;
    const char* base;
    const char* colour;
    int colourShift;  // added to the colour number for the picture's number
};

// Indexed by the kLayer constants, so the rows must keep their order; menuOfLayer in
// getLaterPictures follows the same order.
const MakeUpLayer kMakeUpLayers[P007_MakeUp::kLayerCount] = {
    {"meimaol", "meimaoL", "eyebrow/l/clothes000.png", "eyebrow/l/meimaol%03d.png", -1},
    {"meimaor", "meimaoR", "eyebrow/r/clothes000.png", "eyebrow/r/meimaor%03d.png", -1},
    {"yanying", "yanying", "eyeshadow/clothes000.png", "eyeshadow/yanying%03d.png", 0},
    {"saihong", "saihong", "cheek/clothes000.png", "cheek/saihong%03d.png", 0},
};

// The stickers' particle alternates for the whole run, as it does from one sticker to the next.
bool s_secondStickerParticle = false;

// The panel keeps the flags and clears each one once its list has shown its first hint.
bool s_menuHints[] = {true, true, true, true, true};

const PLoader s_loader(GameP007MakeUp, P007_MakeUp::createSceneNode, nullptr);

// The picture of photo frame `frame`, counted from 1.
std::string framePicture(int frame) {
    // The longest name for a three-digit frame is 35 characters, as in
    // game/03_minigame/p007/frame/007.png, so it fits with its end mark.
    char file[64];
    std::snprintf(file, sizeof file, kFramePicture, frame);
    return file;
}

// Scheduling, repeating and cancelling a hint all go through this key, so each hint has one timer
// of its own and a new wait replaces the old one.
std::string hintKey(int hint) {
    return "P007::hint" + std::to_string(hint);
}

// One kind of behaviour of the face: playAnimation draws one of the names at random, plays it once
// and then goes on to the type in `then`. A type that names itself there repeats until another
// type is asked for.
struct FaceAnimation {
    std::vector<const char*> names;
    int then;  // the type played when it ends; 0 for none
    bool love;
};

const FaceAnimation& faceAnimation(int type) {
    static const FaceAnimation kTypes[] = {
        {{"aniNormal", "aniIdle001", "aniIdle002"}, 1, false},
        {{"aniIdle003", "aniIdle004", "aniKiss", "aniBlink"}, 1, true},
        {{"aniMake001", "aniIdle003"}, 1, true},
        {{"aniBlink", "aniIdle003"}, 4, false},
        {{"aniMake002", "aniMake003"}, 5, false},
        {{"aniKiss", "aniBlink"}, 0, false},
    };
    // Types count from 1, so type 3 is row 2. Anything below 1 falls back to the first row, the
    // idle one, and anything above 6 to the last, which has no follower.
    const int index = type < 1 ? 0 : (type > 6 ? 5 : type - 1);
    return kTypes[index];
}

}  // namespace

Node* P007_MakeUp::createSceneNode(void* parameter) {
    return createWithParameter<P007_MakeUp>(parameter);
}

const char* P007_MakeUp::s_freckleFile = P007_MakeUp::kFreckleFile;

P007_MakeUp::P007_MakeUp() = default;

// Gives back the reference taken in initSceneJson, which keeps the face alive while enterFrameStep
// moves it from one layout to the other.
P007_MakeUp::~P007_MakeUp() {
    safeRelease(_face);
}

bool P007_MakeUp::isFreckleCleared(float blank, float initialBlank) {
    if (initialBlank >= 1) return true;
    return (blank - initialBlank) / (1 - initialBlank) >= kClearedShare;
}

// Gathers what the steps after the freckles will show, for loading ahead: the panel's pictures,
// the colour pictures of the four layers, the pens and the particles' textures.
std::vector<std::string> P007_MakeUp::getLaterPictures() {
    // A menu tap rebuilds the panel's cells 0.3 s later, and their pictures were decoded in that
    // frame (1.3-2.6 ms of it); the first colour of a layer, its first composite.
    std::vector<std::string> pictures;
    auto add = [&pictures](const std::string& file) { PreloadedPictures::addUnlisted(pictures, file); };
    const engine::FileUtils* files = engine::FileUtils::getInstance();
    PreloadedPictures::addUnlisted(pictures, ScrollItem::getPreloadPictures(kListPrefix, kMenuCount));
    for (const std::string& file : ScrollDoubleLayer::itemPictures(kListPrefix, kMenuCount)) {
        add(file);
        std::string used = file;
        const size_t at = used.find("_a");
        if (at == std::string::npos) continue;
        // A used cell shows the same file without its first "_a", as showUsedIcon does: x_a01.png
        // becomes x01.png. It is listed only if that file exists.
        used.erase(at, 2);
        if (files->isFileExist(used)) add(used);
    }
    // The menu (counted from 1) whose colours each layer takes.
    const int menuOfLayer[kLayerCount] = {1, 1, 2, 3};
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const ScrollDoubleTemplate* row = ConfigDataTemplate<ScrollDoubleTemplate>::Tem(
            QZUtils::stringAddInt(kListPrefix, menuOfLayer[layer], 3));
        // Colours count from 1 to the row's itemCount; a missing row ends the loop at once. Colour
        // 1 of an eyebrow has the number 0 after its shift, so colourPicture answers an empty name
        // and it is skipped.
        for (int colour = 1; row && colour <= row->itemCount; ++colour) {
            const std::string file = colourPicture(layer, colour);
            if (!file.empty() && files->isFileExist(kMakeUpDir + file)) add(kMakeUpDir + file);
        }
    }
    for (const char* pen : {kEraserPen, kThinBrushPen, kWideBrushPen}) add(pen);
    for (const char* effect :
         {kCleanParticle, kLoveParticle, kBoxParticle, "particles/mouth.plist", "particles/deco001.plist",
          "particles/naildeco001.plist", "particles/yellowstar.plist", "particles/yellowstar002.plist"})
        add(engine::ParticleSystem::getTextureFileOf(effect));
    return pictures;
}

bool P007_MakeUp::init() {
    if (!PBase::init()) return false;
    // Set before the layout is loaded, because initSceneJson looks at _step to choose between
    // setting up the face and placing it in the photo frame.
    _step = kStepFreckles;
    initSceneJson(kLayoutFile);
    if (!_layout) return false;
    _tool = _layout->getSubSprite("step1_base");
    _companion = _layout->getSubSprite("foundation_1");
    if (_tool) _tool->setVisible(false);
    if (_companion) _companion->setVisible(false);
    // The room cannot start without the face and the sponge, so init fails here. The companion may
    // be missing; each use of it checks for null.
    if (!_face || !_tool) {
        engine::Log::print(kTag, "%s: the face or the freckle tool is missing", kLayoutFile);
        return false;
    }
    // The freckle layer's target, its first picture and its read-back, with the sponge's canvas,
    // took the first frame after the talk over 1 ms: they are hidden until then, so they are made
    // behind the curtain (at once when no change builds the room).
    Loading::runBehindCurtain(this, [this] { prepareFreckles(); });
    initPlayNpcAni();
    return true;
}

void P007_MakeUp::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!_layout) return;
    // This runs twice in the room's life: with the first layout in the freckle step, where the
    // face is found and wired, and with the camera layout in the frame step, where the same face
    // is put into the new layout.
    if (_step == kStepFreckles) {
        _face = _layout->getSubSkeleton("YQSpine_big");
        if (!_face) return;
        _face->retain();
        _face->updateWorldTransform();
        _face->noClickMoveEffect();
        _face->setOnClick([this](Node*, QZTouchEvent*) { onFaceClick(); });
        _face->setVisible(false);
        _face->setSkin(kBareLips);
        // The user string holds the name of the skin now worn. tryLipstick and onCancel compare
        // against it, so it has to change together with the skin.
        _face->setUserString(kBareLips);
        setUpEraser();
        QZUtils::playParticle("particles/background.plist", _layout, _face->getLocalZOrder() - 1, false,
                              false, _face->getPosition(), 1, 0);
    } else if (_step == kStepFrame) {
        placeFaceInFrame();
    }
}

void P007_MakeUp::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    // Only the voice waits; the freckles and the face come at once.
    scheduleOnce([](float) { Common::playSound("P007:013"); }, 2.0f, "P007::welcome");
    startFreckles();
    if (_face) _face->setVisible(true);
    playAnimation(1);
}

// --- step 1: the freckles ---

void P007_MakeUp::prepareFreckles() {
    // Both the curtain's step in init and startFreckles call this; once the layer exists the
    // second call does nothing.
    if (!_face || !_tool || _step != kStepFreckles || _freckleLayer) return;
    _frecklePicture = QZSprite::create(s_freckleFile, true);
    engine::Size size(64, 64);
    if (_frecklePicture) {
        // Drawn into the layer upside down, because the layer's texture appears the other way up
        // on the slot. Until the first composite the slot shows the picture's own texture.
        _frecklePicture->setFlippedY(true);
        size = _frecklePicture->getContentSize();
        _face->setSlotTexture(kFreckleSlot, _frecklePicture->getTexture());
    } else {
        engine::Log::print(kTag, "%s cannot be read: no freckles to wipe", s_freckleFile);
    }
    _freckleLayer = PaintComposer::createTexture(size);
    // The whole picture goes into the layer before the first read, so that _initialBlank is the
    // share that was transparent before any wiping.
    if (_freckleLayer && _frecklePicture) {
        _frecklePicture->setPosition(Vec2(size.width / 2, size.height / 2));
        PaintComposer::drawInto(_freckleLayer.get(), true, {_frecklePicture.get()});
    }
    // A picture that failed to load leaves an empty layer: blank share 1, cleared at the first stroke.
    _initialBlank = _freckleLayer ? readFreckleBlank() : 1;

    _freckleCanvas = QZCanvas::create(size.width, size.height);
    QZPen* pen = QZPen::create(kFrecklePen);
    if (_freckleCanvas && pen) {
        // Centred on the bone, as the freckle picture on its slot is, so that the sponge erases
        // the freckles under it; at the layer's centre when it is drawn into the layer.
        _freckleCanvas->setAnchorPoint(Vec2(0.5f, 0.5f));
        _freckleCanvas->setIgnoreAnchorPointForPosition(false);
        _freckleCanvas->setTouchDrawFlipY(true);
        _freckleCanvas->setVisible(false);
        pen->setPenOpacity(kFreckleOpacity);
        pen->setDrawStep(kFreckleDrawStep);
        _freckleCanvas->setPen(pen);
        _layout->addChild(_freckleCanvas, kZCanvas);
        _face->bindNodeToBone(_freckleCanvas, kFreckleBone);
    }
}

void P007_MakeUp::startFreckles() {
    // The flag keeps a second end of the talk from placing and wiring the sponge again.
    if (!_face || !_tool || _step != kStepFreckles || _frecklesStarted) return;
    _frecklesStarted = true;
    // Made behind the curtain as a rule; a room built outside a change or whose step has not run
    // makes them now.
    prepareFreckles();
    _frecklesCleared = false;
    _tool->setVisible(true);
    QZUtils::playParticle(kHintParticle, _tool, -1, false, true, Vec2(), 1, 0);
    if (_companion) _companion->setVisible(true);
    const engine::Rect visible = getPlayRect();
    const Vec2 world = PUtils::getPositionWorld(_tool);
    // Puts the sponge near the right edge at its own height: with the edge at 1000 and a sponge
    // 150 wide, x is 1000 - 100 - 10 = 890. The place is saved only after the move, since
    // restoreSavedPosition brings the sponge back there after each touch.
    const float x = visible.getMaxX() - _tool->getContentSize().width / 1.5f - 10;
    if (Node* parent = _tool->getParent()) _tool->setPosition(parent->convertToNodeSpace(Vec2(x, world.y)));
    _tool->saveCurrentProperties();
    if (_companion) {
        _companion->setPositionX(_tool->getPositionX());
        _companion->saveCurrentProperties();
    }
    _tool->noClickMoveEffect();
    _tool->setMoveAble(true);
    _tool->setOnTouchAble([this](Node*, QZTouchEvent* event) {
        onToolTouchBegan(event);
        return true;
    });
    // The answer decides whether the sponge follows the finger: onToolMoved refuses the move once
    // the freckles are cleared.
    _tool->setOnWillMoveTo([this](Node*, QZTouchEvent* event) { return onToolMoved(event); });
    _tool->setOnTouchEnded([this](Node*, QZTouchEvent*) { onToolTouchEnded(); });

    QZSprite* tool = _tool;
    QZSprite* companion = _companion;
    scheduleOnce(
        [this, tool, companion](float) {
            // Within these two seconds the player may have finished the freckles; endFreckles has
            // then set _tool to null, and the fading sponge must not start to bounce or bring up
            // the hint.
            if (_tool != tool) return;
            const float bounce = PUtils::playItemBounceEffect(tool, 2, kBounce);
            PUtils::playSuspenEffect(tool, bounce);
            if (companion) PUtils::playSuspenEffect(companion, bounce);
            scheduleHint(1);
        },
        2.0f, "P007::toolIn");
}

// Reads the layer's pixels back and answers the share that is blank; the image is the caller's to
// release. A failed read answers 0, which counts as nothing wiped unless the layer began wholly
// blank.
float P007_MakeUp::readFreckleBlank() const {
    if (!_freckleLayer) return 0;
    engine::Image* image = _freckleLayer->newImage(true);
    const float blank = image ? PUtils::getImgBlankspace(image) : 0;
    safeRelease(image);
    return blank;
}

void P007_MakeUp::onToolTouchBegan(QZTouchEvent* event) {
    if (_step == kStepFreckles) {
        stopMoveFingerTips();
        _tool->stopAllActions();
        if (_companion) {
            _companion->stopAllActions();
            // Its floating was just stopped at some point on the way, so it is put back to its
            // saved place.
            _companion->restoreSavedPosition(0);
        }
        if (_freckleCanvas && event && event->touch) _freckleCanvas->doTouchBegan(event->touch);
        if (event && _tool->getParent()) _tool->runAction(engine::MoveTo::create(0.05f, event->point));
        // The moves only add strokes to the canvas. This timer composites and reads them back at a
        // fixed pace, so the costly part does not run for each move event.
        schedule([this](float elapsed) { updateFreckles(elapsed); }, kUpdateSeconds, kUpdateKey);
        cancelHint(1);
        // Type 4 follows itself, so the face keeps reacting until the end of the touch asks for
        // type 1.
        playAnimation(4);
    }
}

bool P007_MakeUp::onToolMoved(QZTouchEvent* event) {
    if (_step != kStepFreckles) return true;
    Common::playSound("P007:011");
    if (_frecklesCleared) {
        // The rest of this touch does nothing: the sponge goes home and step 2 follows.
        if (_freckleCanvas) _freckleCanvas->endContinuousLine(true);
        return false;
    }
    if (_freckleCanvas && event && event->touch) _freckleCanvas->doTouchMoved(event->touch);
    return true;
}

void P007_MakeUp::onToolTouchEnded() {
    if (_step != kStepFreckles || !_tool) return;
    scheduleHint(1);
    unschedule(kUpdateKey);
    // The stroke is closed before the last update, so that the composite below holds all of it.
    if (_freckleCanvas && _freckleCanvas->isTouchDrawing()) _freckleCanvas->doTouchEnded(nullptr);
    // The last strokes since the latest update count too.
    if (!_frecklesCleared) updateFreckles(0);
    QZSprite* tool = _tool;
    tool->restoreSavedPosition(kToolBackSeconds, false, true, true, 0, nullptr);
    PUtils::playSuspenEffect(tool, kToolBackSeconds);
    if (_companion) PUtils::playSuspenEffect(_companion, kToolBackSeconds);
    // Asked again here because the update just above may have been the one that cleared the
    // freckles. The hint scheduled at the start of this method is then cancelled, and endFreckles
    // waits as long as the sponge takes to fly home.
    if (_frecklesCleared) {
        stopMoveFingerTips();
        cancelHint(1);
        tool->runAction(engine::Sequence::create(engine::DelayTime::create(kToolBackSeconds),
                                                 engine::CallFunc::create([this] { endFreckles(); })));
    }
    playAnimation(1);
}

// Rebuilds the freckle layer from the untouched picture and all strokes so far, shows it on the
// face and checks whether enough is gone. The canvas is not cleared during this step, so wiping
// adds up over several touches.
void P007_MakeUp::updateFreckles(float /*elapsed*/) {
    if (!_freckleLayer || !_face) return;
    const engine::Size size =
        _freckleLayer->getSprite() ? _freckleLayer->getSprite()->getContentSize() : engine::Size(64, 64);
    const Vec2 centre(size.width / 2, size.height / 2);
    if (_freckleCanvas && _frecklePicture) {
        // The canvas lies on the bone: it is drawn at the layer's centre for the moment.
        const Vec2 at = _freckleCanvas->getPosition();
        _freckleCanvas->setPosition(centre);
        _frecklePicture->setPosition(centre);
        const engine::BlendFunc blend = _frecklePicture->getBlendFunc();
        // The canvas is drawn first, then the picture by one minus the alpha already there,
        // replacing what it covers. Where a stroke left alpha 0.25, 0.75 of the freckles stay;
        // where it is opaque none do, and the stroke's own colour is gone too. The order of the
        // two inputs matters.
        _frecklePicture->setBlendFunc(
            engine::BlendFunc{engine::blend::ONE_MINUS_DST_ALPHA, engine::blend::ZERO});
        _freckleInputs.compose(_freckleLayer.get(), {_freckleCanvas, _frecklePicture.get()});
        // Blend and position were changed for this drawing only; outside it the canvas belongs on
        // the bone, under the sponge.
        _frecklePicture->setBlendFunc(blend);
        _freckleCanvas->setPosition(at);
        _freckleCanvas->setVisible(false);
    }
    _face->setSlotTexture(kFreckleSlot,
                          _freckleLayer->getSprite() ? _freckleLayer->getSprite()->getTexture() : nullptr);
    // The same picture as at the last read would answer the same: not cleared yet.
    const engine::FrameBuffer* fb = _freckleLayer->getFrameBuffer();
    if (fb && fb->getVersion() == _freckleReadVersion) return;
    _freckleReadVersion = fb ? fb->getVersion() : 0;
    if (isFreckleCleared(readFreckleBlank(), _initialBlank)) {
        setProgressStarNum(1, false, true);
        _frecklesCleared = true;
        unschedule(kUpdateKey);
        // Started here, while _step is still the freckle step, since prepareMakeUp refuses any
        // other; it uses the time in which the sponge goes home.
        prepareMakeUp();
    }
}

void P007_MakeUp::endFreckles() {
    if (_step != kStepFreckles) return;
    // Between the steps neither the sponge's handlers nor prepareMakeUp do anything; startMakeUp
    // sets the next step.
    _step = kStepBetween;
    if (_tool) {
        _tool->setEnabled(false, true);
        _tool->runActionFadeOut(0.5f);
        _tool = nullptr;
    }
    if (_companion) _companion->runActionFadeOut(0.5f);
    // The slot shows the layer's texture, so it lets go of it before the layer is released below.
    if (_face) _face->clearSlotTexture(kFreckleSlot);
    if (_freckleCanvas) {
        // The face moves bound nodes with their bones, so the canvas is unbound before it is
        // removed.
        if (_face) _face->removeBindNode(_freckleCanvas);
        _freckleCanvas->removeFromParent();
        _freckleCanvas = nullptr;
    }
    _frecklePicture = nullptr;
    _freckleLayer = nullptr;
    startMakeUp();
}

// --- steps 2 to 6 ---

void P007_MakeUp::setUpEraser() {
    _eraser = _layout->getSubSprite("off");
    _eraserActive = false;
    if (!_eraser) return;
    _eraser->noClickMoveEffect();
    // The tag tells the eraser from the brush in onMakeUpToolBegan, where both tools arrive; the
    // brush carries the index of its cell there instead.
    _eraser->setUserTag(kEraserTag);
    wireMakeUpTool(_eraser);
    _eraser->setVisible(false);
    const engine::Rect visible = getPlayRect();
    const float scaleX = _layout->getScaleX();
    Node* parent = _eraser->getParent();
    // Places the eraser 240 layout units from the left edge of the play area, at its own height:
    // with the edge at 0 and a layout scale of 0.5 that is 120. This becomes the saved place it
    // returns to after use. The companion sits 90 units further left and 50 higher, one z below.
    const Vec2 world = PUtils::getPositionWorld(_eraser);
    if (parent)
        _eraser->setPosition(parent->convertToNodeSpace(Vec2(visible.getMinX() + 240 * scaleX, world.y)));
    _eraser->saveCurrentPosition();
    QZUtils::playParticle(kHintParticle, _eraser, 1, false, true, Vec2(), 1, 0);
    _eraserCompanion = QZSprite::create((std::string(kMakeUpDir) + "off001.png").c_str(), true);
    if (_eraserCompanion && parent) {
        _eraserCompanion->setVisible(false);
        _eraserCompanion->setPosition(parent->convertToNodeSpace(
            Vec2(visible.getMinX() + 150 * scaleX, PUtils::getPositionWorld(_eraser).y + 50)));
        parent->addChild(_eraserCompanion, _eraser->getLocalZOrder() - 1);
    } else {
        _eraserCompanion = nullptr;
    }
}

// The eraser and the brush share these three handlers, so a change in one of them reaches both
// tools.
void P007_MakeUp::wireMakeUpTool(QZSprite* tool) {
    tool->setMoveAble(true);
    tool->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onMakeUpToolBegan(n, e); });
    tool->setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return onMakeUpToolMoved(n, e); });
    tool->setOnTouchEnded([this](Node* n, QZTouchEvent*) { onMakeUpToolEnded(n); });
}

void P007_MakeUp::prepareMakeUp() {
    // Filled once per run: while steps are still waiting, a second call would queue all of them
    // again.
    if (_step != kStepFreckles || !_prepareSteps.empty()) return;
    // Made together at the start of step 2 they took some 6 ms of one frame (the panel's nodes,
    // the canvas's and the layers' render targets, each target a wait for the rasteriser): made
    // one a frame while the sponge goes home, they are ready when the step starts.
    _prepareSteps.emplace_back([this] {
        if (!_preparedCanvas) _preparedCanvas = QZCanvas::create(kPaintCanvasSize.x, kPaintCanvasSize.y);
    });
    _prepareSteps.emplace_back([this] {
        if (!_preparedList)
            _preparedList = ScrollDoubleLayer::create("P007_left_", kScrollDragNone, 5, true, s_menuHints);
    });
    // Each step keeps its own copy of i, as it runs frames after this loop has ended.
    for (int i = 0; i < kLayerCount; ++i) _prepareSteps.emplace_back([this, i] { makeLayerTarget(i); });
    schedule([this](float) { runPrepareStep(); }, 0, kPrepareKey);
}

void P007_MakeUp::runPrepareStep() {
    if (_prepareSteps.empty()) {
        unschedule(kPrepareKey);
        return;
    }
    // The step is taken off the queue before it runs. Each call therefore shortens the queue by
    // one, which lets the loop in startMakeUp come to an end.
    const std::function<void()> step = std::move(_prepareSteps.front());
    _prepareSteps.pop_front();
    step();
    if (_prepareSteps.empty()) unschedule(kPrepareKey);
}

void P007_MakeUp::makeLayerTarget(int layer) {
    // A target that exists is kept, so the queued steps and createMakeUpLayers can both ask for
    // it.
    if (layer < 0 || layer >= kLayerCount || _layers[layer]) return;
    const std::string file = std::string(kMakeUpDir) + kMakeUpLayers[layer].base;
    engine::RefPtr<QZSprite> base(QZSprite::create(file.c_str(), true));
    if (!base) engine::Log::print(kTag, "%s cannot be read: the layer starts bare", file.c_str());
    // The layer is as large as its base picture, or 64 by 64 without one. The size is kept because
    // createMakeUpLayers works out the layer's place and its sound area from it.
    _layerSizes[layer] = base ? base->getContentSize() : engine::Size(64, 64);
    _layers[layer] = PaintComposer::createTexture(_layerSizes[layer]);
}

// Goes from the freckles to the panel: finishes the preparation, puts the canvas over the face,
// shows the eraser and the list, and builds the layers and the sticker layer. Prepared objects are
// used where they exist and made here otherwise.
void P007_MakeUp::startMakeUp() {
    if (!_layout || !_face) return;
    // What the sponge's way home has not made yet is made now.
    while (!_prepareSteps.empty()) runPrepareStep();
    unschedule(kPrepareKey);
    // Held until the layout takes it: the prepared one is owned by nothing else.
    const engine::RefPtr<QZCanvas> canvas(
        _preparedCanvas ? _preparedCanvas.get() : QZCanvas::create(kPaintCanvasSize.x, kPaintCanvasSize.y));
    _preparedCanvas = nullptr;
    _paintCanvas = canvas.get();
    if (_paintCanvas) {
        // The anchor is the middle of the lower edge. paintCanvasWorldRect and compositeInto both
        // count on it, so they must change with it.
        _paintCanvas->setAnchorPoint(Vec2(0.5f, 0));
        _paintCanvas->setIgnoreAnchorPointForPosition(false);
        _paintCanvas->setTouchDrawFlipY(true);
        _paintCanvas->setPosition(_face->getPosition());
        // The saved position is the canvas's true place over the face; compositeInto moves the
        // canvas away for a moment and returns it there.
        _paintCanvas->saveCurrentProperties();
        _paintCanvas->setVisible(false);
        _layout->addChild(_paintCanvas, kZCanvas);
    }
    _brushTool = nullptr;
    _colourNumber = -1;
    _step = kStepEyebrows;
    if (_eraser) {
        _eraser->setVisible(true);
        PUtils::playSuspenEffect(_eraser, PUtils::playItemBounceEffect(_eraser, kBounce));
    }
    if (_eraserCompanion) _eraserCompanion->setVisible(true);
    const engine::RefPtr<ScrollDoubleLayer> list(
        _preparedList ? _preparedList.get()
                      : ScrollDoubleLayer::create("P007_left_", kScrollDragNone, 5, true, s_menuHints));
    _preparedList = nullptr;
    _list = list.get();
    if (_list) {
        _list->setPosition(getSidePanelPosition(_layout));
        // The menu cell is found by comparing pointers, and its place in the list is the menu's
        // number.
        auto menuChosen = [this](Node* cell, QZTouchEvent*, QZScrollLayer*) {
            const auto& menus = _list->getMenuItems();
            for (size_t m = 0; m < menus.size(); ++m)
                if (menus[m] == cell) onMenuChosen(static_cast<int>(m));
        };
        _list->setClickMenuScrollItemEvent(menuChosen);
        _list->setClickMenuScrollItemEventBeforeAction(menuChosen);
        _list->setClickScrollItemEvent([this](Node* cell, QZTouchEvent*, QZScrollLayer*) {
            onCellClicked(dynamic_cast<ScrollItem*>(cell));
        });
        _list->setScrollItemTouchAbleEvent(
            [this](Node* cell, QZTouchEvent* event, QZScrollLayer*) { return onListTouchAble(cell, event); });
        _list->setScrollItemMovingCollisionEvent(
            [this](Node* cell, QZTouchEvent* event, QZScrollLayer*) { return onListMoved(cell, event); });
        _list->setScrollItemTouchEndedEvent(
            [this](Node* cell, QZTouchEvent* event, QZScrollLayer*) { onListTouchEnded(cell, event); });
        _list->setClickCancelItemEvent([this](Node*, QZTouchEvent*, QZScrollLayer*) { onCancel(); });
        _list->setStackMaxNum(kStickerStackMax);
        _layout->addChild(_list, kZList);
        _list->show(1.0f, 165);
    }
    createMakeUpLayers();
    if (!_stickerLayer) {
        _stickerLayer = QZLayer::create();
        if (_stickerLayer) {
            _stickerLayer->setContentSize(kStickerLayerSize);
            _face->addChild(_stickerLayer);
            // For a layer of 420 by 460 the offset is (15 - 210, -230 - 30) = (-195, -260), which
            // puts the middle of the layer at (15, -30) from the face bone. Bound to the bone, the
            // stickers move with the head.
            _face->bindNodeToBone(_stickerLayer, kFaceBone,
                                  Vec2(15 - kStickerLayerSize.width / 2, -kStickerLayerSize.height / 2 - 30));
        }
    }
    for (bool& done : _stepDone) done = false;
}

void P007_MakeUp::createMakeUpLayers() {
    _layerAreas.clear();
    for (int i = 0; i < kLayerCount; ++i) {
        const MakeUpLayer& kind = kMakeUpLayers[i];
        makeLayerTarget(i);
        const engine::Size size = _layerSizes[i];
        const Vec2 bone = _face->getBoneWorldPosition(kind.bone);
        // Added before the check for a missing target, so that an area's index stays the layer's
        // number for brushSoundKey. A bone at (600, 400) with a layer of 100 by 40 gives an area
        // from (550, 380).
        _layerAreas.emplace_back(bone.x - size.width / 2, bone.y - size.height / 2, size.width, size.height);
        if (!_layers[i]) continue;
        _layers[i]->setPosition(_layout->convertToNodeSpace(bone));
        // The layer's node stays hidden, as its picture appears through the slot. Its position
        // still matters: compositeInto measures the canvas against it.
        _layers[i]->setVisible(false);
        _layout->addChild(_layers[i].get(), kZCanvas);
        resetLayer(i);
    }
}

// A number out of range or a layer that could not be made answers null, and the callers test for
// that instead of checking the number themselves.
engine::RenderTexture* P007_MakeUp::getMakeUpLayer(int layer) const {
    return layer >= 0 && layer < kLayerCount ? _layers[layer].get() : nullptr;
}

// The layer holds its base picture alone again, and its slot shows it.
void P007_MakeUp::resetLayer(int layer) {
    engine::RenderTexture* target = getMakeUpLayer(layer);
    if (!target || !_face) return;
    const std::string file = std::string(kMakeUpDir) + kMakeUpLayers[layer].base;
    QZSprite* base = QZSprite::create(file.c_str(), true);
    if (base) {
        base->setFlippedY(true);
        base->setPosition(Vec2(base->getContentSize().width / 2, base->getContentSize().height / 2));
    }
    PaintComposer::drawInto(target, true, {base});
    _face->setSlotTexture(kMakeUpLayers[layer].slot,
                          target->getSprite() ? target->getSprite()->getTexture() : nullptr);
}

// The painted share of a layer: 0.98 blank gives 0.02. A missing layer or a failed read answers 0
// and so counts as unpainted.
float P007_MakeUp::readLayerPaint(int layer) const {
    engine::RenderTexture* target = getMakeUpLayer(layer);
    if (!target) return 0;
    engine::Image* image = target->newImage(true);
    const float paint = image ? 1 - PUtils::getImgBlankspace(image) : 0;
    safeRelease(image);
    return paint;
}

// Turns a colour, counted from 1, into a file name below kMakeUpDir. Colour 2 of the left eyebrow
// gives eyebrow/l/meimaol001.png because of the shift of -1; colour 1 of the eyeshadow gives
// eyeshadow/yanying001.png. An empty answer means there is no such picture, and compositeInto
// takes it as erasing.
std::string P007_MakeUp::colourPicture(int layer, int colour) {
    if (layer < 0 || layer >= kLayerCount || colour < 1) return std::string();
    const int number = colour + kMakeUpLayers[layer].colourShift;
    if (number < 1) return std::string();
    char file[64];
    std::snprintf(file, sizeof file, kMakeUpLayers[layer].colour, number);
    return file;
}

const char* P007_MakeUp::brushSoundKey(int step, bool eraser, const std::vector<engine::Rect>& areas,
                                       const engine::Rect& pen) {
    // A layer without an area counts as not touched, so the list may be empty before the layers
    // are made.
    auto meets = [&areas, &pen](int layer) {
        return layer < static_cast<int>(areas.size()) &&
               areas[static_cast<size_t>(layer)].intersectsRect(pen);
    };
    // The eraser works on all layers in any step, so it sounds on each of them; a brush sounds
    // only on the layers of its own step. Null means silence.
    if (eraser) {
        for (int layer = 0; layer < kLayerCount; ++layer)
            if (meets(layer)) return "P007:018";
        return nullptr;
    }
    switch (step) {
        case kStepEyebrows:
            return meets(kLayerEyebrowLeft) || meets(kLayerEyebrowRight) ? "P007:009" : nullptr;
        case kStepEyeshadow:
            return meets(kLayerEyeshadow) ? "P007:010" : nullptr;
        case kStepCheeks:
            return meets(kLayerCheeks) ? "P007:014" : nullptr;
        default:
            return nullptr;
    }
}

// Moves the drawing point from the finger to the upper left corner of the brush picture, just
// inside it by half the pen. A box of 100 by 80 with a pen of 20 gives (-50 + 10 - 30, 40 - 10) =
// (-70, 30). The halves are whole-number divisions.
Vec2 P007_MakeUp::brushDrawOffset(const engine::Size& box, int penSize) {
    const int w = static_cast<int>(box.width), h = static_cast<int>(box.height);
    return Vec2(static_cast<float>(-w / 2 + penSize / 2) + kToolShiftX,
                static_cast<float>(h / 2 - penSize / 2));
}

void P007_MakeUp::changePen(QZSprite* sprite) {
    if (!_paintCanvas) return;
    // No sprite means the eraser. It draws at the tool's own shift, without an offset to a brush
    // tip.
    if (!sprite) {
        if (QZPen* pen = QZPen::create(kEraserPen)) _paintCanvas->setPen(pen);
        _paintCanvas->setTouchDrawOffset(Vec2(kToolShiftX, 0));
        return;
    }
    QZPen* pen =
        QZPen::create(_step == kStepEyebrows || _step == kStepLipstick ? kThinBrushPen : kWideBrushPen);
    if (!pen) return;
    pen->setPenSize(kBrushPenSize);
    _paintCanvas->setPen(pen);
    // Turned before its box is measured, because the offset must fit the brush as it is seen.
    sprite->setRotation(kBrushRotation);
    _paintCanvas->setTouchDrawOffset(
        brushDrawOffset(sprite->getBoundingBox().size, pen->getPenTextureSize()));
}

void P007_MakeUp::onMenuChosen(int menu) {
    if (_step < kStepEyebrows || _step > kStepStickers) return;
    // Menu 0 is the eyebrows, so the step constants from there on must follow the order of the
    // menus without gaps.
    _step = menu + kStepEyebrows;
    hideBrushTool();
    stopMoveFingerTips();
    scheduleHint(2);
    // Stands until a cell is touched: picture 001 for the eyebrows with their shift, 002 for the
    // layers without one.
    _colourNumber = 2;
    // The timer would otherwise go on painting the old strokes, now into the layers of the new
    // step.
    unschedule(kPaintKey);
}

void P007_MakeUp::markStepDone(int done) {
    // A step already done returns here, so each count below is reached once until startMakeUp
    // resets the flags.
    if (done < 0 || done >= kMakeUpSteps || _stepDone[done]) return;
    _stepDone[done] = true;
    int count = 0;
    for (bool d : _stepDone) count += d ? 1 : 0;
    // Next appears with one step still open, so the player may skip one; finishing that one too
    // gives the second star.
    if (count == kMakeUpSteps - 1) {
        showNextButton(true, 0);
        if (_photoButton) _photoButton->removeChildByName(kBoxParticle);
    } else if (count == kMakeUpSteps) {
        setProgressStarNum(2, false, true);
    }
}

engine::Rect P007_MakeUp::paintCanvasWorldRect() const {
    if (!_paintCanvas || !_paintCanvas->getParent()) return engine::Rect();
    // Goes by the saved position, the middle of the lower edge, so half the width is taken off: a
    // canvas saved at x 640 starts at 390 in the layout. The size is used without the layout's
    // scale.
    const Vec2 origin = _paintCanvas->getParent()->convertToWorldSpace(_paintCanvas->getSavedPosition() -
                                                                       Vec2(kPaintCanvasSize.x / 2, 0));
    return engine::Rect(origin.x, origin.y, kPaintCanvasSize.x, kPaintCanvasSize.y);
}

void P007_MakeUp::setLipstick(const std::string& skin) {
    QZUtils::playParticle("particles/mouth.plist", _face, 100, true, false,
                          _face->getBonePosition(kMouthBone), 1, 0);
    _face->setSkin(skin);
    Common::playSound("P007:016");
    _face->setUserString(skin);
}

// Colours the lips when the point lies in a square of 50 around the mouth bone: for a mouth at
// (600, 300), x from 575 to 625 and y from 275 to 325. The skin already worn is refused, so moving
// on over the mouth does not repeat the sound and the particle.
bool P007_MakeUp::tryLipstick(const Vec2& world, int skin) {
    if (!_face) return false;
    const Vec2 mouth = _face->getBoneWorldPosition(kMouthBone);
    const engine::Rect square(mouth.x - kMouthSide / 2, mouth.y - kMouthSide / 2, kMouthSide, kMouthSide);
    const std::string name = QZUtils::stringAddInt("skin", skin, 3);
    if (!square.containsPoint(world) || _face->getUserString() == name) return false;
    setLipstick(name);
    return true;
}

// --- the brush tool and the eraser ---

void P007_MakeUp::showBrushTool(ScrollItem* cell) {
    if (!cell || !_layout) return;
    const std::string& file = cell->getItemFilePath();
    // One brush sprite serves all cells: later cells only change its picture and fade it in again,
    // and its saved place beside the menu stays the one from its creation.
    if (_brushTool) {
        _brushTool->loadSpriteTexture(file.c_str(), false, true);
        _brushTool->runActionFadeTo(0.3f, 255);
    } else {
        _brushTool = QZSprite::create(file.c_str(), true);
        if (!_brushTool) return;
        _brushTool->setRotation(kBrushRotation);
        _brushTool->noClickMoveEffect();
        if (_list) {
            const engine::Size menu = _list->getMenuScrollSize();
            _brushTool->setPosition(_list->getPosition() - Vec2(menu.width, menu.height / 2));
        }
        _brushTool->saveCurrentProperties();
        _layout->addChild(_brushTool, kZTool);
        wireMakeUpTool(_brushTool);
    }
    // The brush carries its cell with it: the index is the skin number for tryLipstick, the file
    // lets onMakeUpToolBegan measure the brush again, and the cell lets hideBrushTool restore its
    // icon.
    _brushTool->setUserTag(static_cast<float>(cell->getItemIndex()));
    _brushTool->setUserString(file);
    _brushTool->setUserRef(cell);
}

void P007_MakeUp::hideBrushTool() {
    if (!_brushTool) return;
    if (auto* cell = dynamic_cast<ScrollItem*>(_brushTool->getUserRef())) cell->restoreItemIcon();
    // The brush is only faded out and kept for the next cell. For this reason showHint looks at
    // its opacity and not just at the pointer.
    _brushTool->runActionFadeOut(0.3f);
}

namespace {

// The cell's icon once its colour was taken: its file without the first "_a".
void showUsedIcon(ScrollItem* cell) {
    std::string file = cell->getItemIconFile();
    const size_t at = file.find("_a");
    if (at == std::string::npos) return;
    file.erase(at, 2);
    cell->changeItemIcon(file.c_str());
}

}  // namespace

void P007_MakeUp::onCellClicked(ScrollItem* cell) {
    if (!cell) return;
    // Gives the previous cell its icon back. When the same cell is tapped twice, this must come
    // before showUsedIcon at the end, or the used icon would be undone.
    hideBrushTool();
    stopMoveFingerTips();
    cancelHint(2);
    unschedule(kPaintKey);
    if (_step == kStepStickers) {
        Vec2 place;
        // Without a place inside the face the tap adds nothing.
        if (randomStickerPlace(&place)) addSticker(cell, place);
        return;
    }
    Common::playSound("P007:019");
    showBrushTool(cell);
    if (!_brushTool) return;
    QZSprite* tool = _brushTool;
    const float bounce = PUtils::playItemBounceEffect(tool, kBounce);
    tool->runActionDelay(bounce, [tool] { PUtils::playNodeScaleAniForever(tool, 1); });
    scheduleHint(2);
    showUsedIcon(cell);
}

void P007_MakeUp::startPaintUpdate() {
    schedule([this](float) { updatePaint(); }, kUpdateSeconds, kPaintKey);
}

bool P007_MakeUp::onListTouchAble(Node* cell, QZTouchEvent* event) {
    auto* item = dynamic_cast<ScrollItem*>(cell);
    if (!item) return true;
    // The tag follows one drag: -1 while nothing has happened, 1 after a first move outside the
    // canvas, 0 once the drag has reached it. onListMoved uses it to start each animation once.
    item->setUserTag(-1);
    if (item->getCalcelItem()) return true;
    // Cells count from 0 and colours from 1. The cancel cell has returned already, so it leaves
    // the colour as it was.
    _colourNumber = item->getItemIndex() + 1;
    stopMoveFingerTips();
    cancelHint(2);
    if (_step == kStepStickers) return true;
    engine::RefPtr<QZSprite> brush(QZSprite::create(item->getItemFilePath().c_str(), true));
    if (_step == kStepLipstick) {
        // The lipstick draws no strokes. It needs the pen only for the draw offset, which
        // onListMoved adds to the touch to find the brush's tip.
        changePen(brush.get());
    } else if (_step >= kStepEyebrows && _step <= kStepCheeks && _paintCanvas && brush) {
        // Each composite gives the present colour to all strokes on the canvas, so strokes of an
        // earlier colour must go first or they would be painted again in the new one.
        _paintCanvas->clear(0, 0, 0, 0);
        changePen(brush.get());
        startPaintUpdate();
        if (event && event->touch) _paintCanvas->doTouchBegan(event->touch);
    }
    return true;
}

bool P007_MakeUp::onListMoved(Node* cell, QZTouchEvent* event) {
    auto* item = dynamic_cast<ScrollItem*>(cell);
    if (!item || !event || !event->touch || _step == kStepStickers) return true;
    const Vec2 touch = event->touch->getLocation();
    Node* dragged = item->getDragObject();
    if (_step == kStepLipstick) {
        const Vec2 offset = _paintCanvas ? _paintCanvas->getTouchDrawOffset() : Vec2();
        tryLipstick(touch + offset, _eraserActive ? 0 : item->getItemIndex());
    } else if (_step >= kStepEyebrows && _step <= kStepCheeks) {
        // The step counts as done once its layer holds paint (the paint update reads it back).
        if (paintCanvasWorldRect().containsPoint(touch)) {
            if (dragged) PUtils::showParticelFromNodeCenter(true, kCleanParticle, dragged, 1);
            if (item->getUserTag() != 0) {
                item->setUserTag(0);
                playAnimation(5);
            }
        }
        if (_paintCanvas && _paintCanvas->isTouchDrawing()) _paintCanvas->doTouchMoved(event->touch);
    }
    // First move of this drag away from the cell: the brush of an earlier choice goes, and the
    // cell takes its used look.
    if (item->getUserTag() == -1) {
        item->setUserTag(1);
        playAnimation(3);
        hideBrushTool();
        showUsedIcon(item);
    }
    if (dragged) dragged->setRotation(kBrushRotation);
    playBrushSound(touch);
    return true;
}

void P007_MakeUp::onListTouchEnded(Node* cell, QZTouchEvent* event) {
    auto* item = dynamic_cast<ScrollItem*>(cell);
    if (!item || item->getCalcelItem()) return;
    scheduleHint(2);
    unschedule(kPaintKey);
    Node* dragged = item->getDragObject();
    // A touch that dragged nothing out only closes its stroke here; the rest of the method hands
    // over a dragged picture.
    if (!dragged) {
        if (_paintCanvas && _paintCanvas->isTouchDrawing()) _paintCanvas->doTouchEnded(nullptr);
        return;
    }
    if (_paintCanvas && _paintCanvas->isTouchDrawing()) {
        _paintCanvas->doTouchEnded(nullptr);
        // The strokes since the latest update count too.
        updatePaint();
    }
    PUtils::showParticelFromNodeCenter(false, kCleanParticle, dragged, 1);
    if (_step >= kStepEyebrows && _step <= kStepLipstick) {
        showUsedIcon(item);
        if (item->getUserTag() != -1) {
            item->setUserTag(-1);
            playAnimation(1);
        }
        showBrushTool(item);
        QZSprite* moving = item->getMovingSprite();
        if (_brushTool && moving && _brushTool->getParent()) {
            // The dragged picture stops following the finger before it is removed, and the brush
            // takes over from the very spot where it was, then flies to its place by the menu.
            if (auto* follower = dynamic_cast<QZBase*>(dragged)) follower->followNode(nullptr);
            // showBrushTool has just started a fade-in. Stopping all actions would leave the brush
            // half faded, so its opacity is set by hand.
            _brushTool->stopAllActions();
            _brushTool->setOpacity(255);
            _brushTool->setVisible(true);
            _brushTool->setPosition(
                _brushTool->getParent()->convertToNodeSpace(PUtils::getPositionWorld(dragged)));
            dragged->removeFromParent();
            _brushTool->restoreSavedPosition(0.3f, false, true, true, 0, nullptr);
        }
    } else if (_step == kStepStickers && _face && _stickerLayer && event && event->touch) {
        const Vec2 touch = event->touch->getLocation();
        // The test and the placing use the same shift of 30 to the left: a touch at (200, 100) in
        // the sticker layer puts the sticker at (170, 100). If the point is outside the face or
        // the stack refuses the sticker, the method leaves the dragged picture alone.
        if (!isInsideFace(_face->convertToNodeSpace(touch) - Vec2(30, 0))) return;
        if (!addSticker(item, _stickerLayer->convertToNodeSpace(touch) + Vec2(kToolShiftX, 0))) return;
        if (QZSprite* moving = item->getMovingSprite()) moving->setVisible(false);
        if (auto* follower = dynamic_cast<QZBase*>(dragged)) follower->followNode(nullptr);
        dragged->removeFromParent();
    }
}

bool P007_MakeUp::onMakeUpToolBegan(Node* node, QZTouchEvent* event) {
    auto* tool = dynamic_cast<QZSprite*>(node);
    if (!tool || _step < kStepEyebrows || _step > kStepStickers) return false;
    stopMoveFingerTips();
    cancelHint(2);
    unschedule(kPaintKey);
    if (static_cast<int>(tool->getUserTag()) == kEraserTag) {
        Common::playSound("P007:007");
        // Stays set until onMakeUpToolEnded, so every update in between erases instead of
        // painting.
        _eraserActive = true;
        changePen(nullptr);
    } else {
        // Loaded again only for its measures, from the file name showBrushTool left on the tool.
        engine::RefPtr<QZSprite> brush(QZSprite::create(tool->getUserString().c_str(), true));
        if (brush) changePen(brush.get());
    }
    tool->stopAllActions();
    if (event && event->touch && tool->getParent())
        tool->runAction(engine::MoveTo::create(
            0.1f, tool->getParent()->convertToNodeSpace(event->touch->getLocation()) + Vec2(kToolShiftX, 0)));
    playAnimation(3);
    // The lipstick changes the skin and needs no strokes. The eraser goes on even in this step,
    // since it also wipes the painted layers.
    if (_step == kStepLipstick && !_eraserActive) return true;
    if (_paintCanvas) {
        _paintCanvas->clear(0, 0, 0, 0);
        if (event && event->touch) _paintCanvas->doTouchBegan(event->touch);
        startPaintUpdate();
    }
    return true;
}

bool P007_MakeUp::onMakeUpToolMoved(Node* node, QZTouchEvent* event) {
    auto* tool = dynamic_cast<QZSprite*>(node);
    if (!tool || !event || !event->touch) return true;
    const Vec2 touch = event->touch->getLocation();
    const bool inside = paintCanvasWorldRect().containsPoint(touch);
    // Brushed layers count from their pixels; the eraser and the lipstick count where they touch.
    if (inside && (_eraserActive || _step == kStepLipstick)) markStepDone(_step - kStepEyebrows);
    PUtils::showParticelFromNodeCenter(inside, kCleanParticle, tool, 1);
    if (_step == kStepLipstick) {
        const Vec2 offset = _paintCanvas ? _paintCanvas->getTouchDrawOffset() : Vec2();
        // The eraser asks for skin 0; the brush asks for the skin whose number is its cell's
        // index.
        tryLipstick(touch + offset, _eraserActive ? 0 : static_cast<int>(tool->getUserTag()));
    }
    if (_paintCanvas && _paintCanvas->isTouchDrawing()) _paintCanvas->doTouchMoved(event->touch);
    playBrushSound(touch);
    return true;
}

void P007_MakeUp::onMakeUpToolEnded(Node* node) {
    auto* tool = dynamic_cast<QZSprite*>(node);
    if (!tool) return;
    scheduleHint(2);
    unschedule(kPaintKey);
    if (_paintCanvas && _paintCanvas->isTouchDrawing()) {
        _paintCanvas->doTouchEnded(nullptr);
        updatePaint();
    }
    // Cleared only after the last update, or the final eraser strokes would be composited as
    // colour.
    _eraserActive = false;
    tool->setEnabled(false, true);
    tool->restoreSavedPosition(kToolBackSeconds, false, true, true, 0,
                               [tool] { PUtils::playNodeScaleAniForever(tool, 1); });
    PUtils::showParticelFromNodeCenter(false, kCleanParticle, tool, 1);
}

// --- the make-up layers ---

void P007_MakeUp::updatePaint() {
    if (!_paintCanvas) return;
    // The empty name makes compositeInto erase, and the strokes are taken to all layers whichever
    // menu is open.
    if (_eraserActive) {
        for (int layer = 0; layer < kLayerCount; ++layer) compositeInto(layer, std::string());
        return;
    }
    switch (_step) {
        // One canvas spans both eyebrows, so the same strokes go to each side with that side's own
        // picture.
        case kStepEyebrows:
            compositeInto(kLayerEyebrowLeft, colourPicture(kLayerEyebrowLeft, _colourNumber));
            compositeInto(kLayerEyebrowRight, colourPicture(kLayerEyebrowRight, _colourNumber));
            break;
        case kStepEyeshadow:
            compositeInto(kLayerEyeshadow, colourPicture(kLayerEyeshadow, _colourNumber));
            break;
        case kStepCheeks:
            compositeInto(kLayerCheeks, colourPicture(kLayerCheeks, _colourNumber));
            break;
        // Lipstick and stickers have no layer here, so they leave before the pixel check.
        default:
            return;
    }
    noteBrushedLayer();
}

// A brushed step is done once paint shows on its layer (either eyebrow for the eyebrows).
void P007_MakeUp::noteBrushedLayer() {
    const int done = _step - kStepEyebrows;
    // Asked before any read-back: once the step is done, the later updates are spared the reading
    // of pixels.
    if (isStepDone(done)) return;
    bool painted = false;
    if (_step == kStepEyebrows)
        painted = readLayerPaint(kLayerEyebrowLeft) > 0 || readLayerPaint(kLayerEyebrowRight) > 0;
    else if (_step == kStepEyeshadow)
        painted = readLayerPaint(kLayerEyeshadow) > 0;
    else if (_step == kStepCheeks)
        painted = readLayerPaint(kLayerCheeks) > 0;
    if (painted) markStepDone(done);
}

// A scratch target shared by the layers and rebuilt when the wanted size differs from the last
// one. Its content counts only within one composite, which clears it first.
engine::RenderTexture* P007_MakeUp::colourOnlyTarget(const engine::Size& size) {
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (!_colourOnly || _colourOnly->getPixelsWide() != w || _colourOnly->getPixelsHigh() != h)
        _colourOnly = PaintComposer::createTexture(size);
    return _colourOnly.get();
}

void P007_MakeUp::compositeInto(int index, const std::string& colour) {
    engine::RenderTexture* layer = getMakeUpLayer(index);
    if (!layer || !_paintCanvas || !_face || !layer->getSprite()) return;
    engine::RefPtr<QZSprite> picture;
    if (!colour.empty()) {
        picture = QZSprite::create((std::string(kMakeUpDir) + colour).c_str(), true);
        // A colour picture that cannot be read leaves the layer as it is. This returns before the
        // canvas is moved.
        if (!picture) return;
    }
    const engine::Size size = layer->getSprite()->getContentSize();
    // The canvas goes into the layer's frame: its pixels meet the layer's where both lie on screen.
    // The canvas's strokes stand upside down in it (touch drawing flips them), and so does the
    // layer's picture on its slot: the canvas is mirrored about the layer's top edge.
    const Vec2 saved = _paintCanvas->getSavedPosition();
    const Vec2 at = layer->getPosition();
    // With the canvas saved at (640, 100) and a layer of 200 by 100 at (600, 400), x is 640 - 500
    // = 140 from the layer's left edge. The layer's top edge at 450 lies 350 above the canvas's
    // lower edge, which mirrored is the canvas's upper edge, so its lower one goes to 350 - 600 =
    // -250.
    _paintCanvas->setPosition(Vec2(saved.x - (at.x - size.width / 2),
                                   std::fabs(saved.y - (at.y + size.height / 2)) - kPaintCanvasSize.y));
    engine::Sprite* stroke = _paintCanvas->getCanvasSprite();
    const engine::BlendFunc strokeBlend = stroke ? stroke->getBlendFunc() : engine::BlendFunc{};
    if (picture) {
        // Two passes: the strokes and then the colour picture go through the mask into the cleared
        // scratch target, giving colour in the shape of the strokes. Then the layer is cut under
        // the strokes and that colour drawn into the gap.
        engine::RenderTexture* colourOnly = colourOnlyTarget(size);
        if (!colourOnly) return;
        picture->setFlippedY(true);
        picture->setPosition(Vec2(size.width / 2, size.height / 2));
        picture->setBlendFunc(PaintComposer::kMaskMultiply);
        PaintComposer::drawInto(colourOnly, true, {_paintCanvas, picture.get()});
        if (stroke) stroke->setBlendFunc(kCutUnderStroke);
        // The layer is not cleared, so earlier colours stay beside the new one. The canvas has to
        // come first: it makes room for the colour that follows.
        PaintComposer::drawInto(layer, false, {_paintCanvas, colourOnly});
    } else {
        if (stroke) stroke->setBlendFunc(kCutUnderStroke);
        PaintComposer::drawInto(layer, false, {_paintCanvas});
    }
    // The next composite starts by drawing the strokes with their own blend, so it is put back.
    if (stroke) stroke->setBlendFunc(strokeBlend);
    _face->setSlotTexture(kMakeUpLayers[index].slot, layer->getSprite()->getTexture());
    layer->setVisible(false);
    _paintCanvas->setVisible(false);
    _paintCanvas->setPosition(_paintCanvas->getSavedPosition());
}

void P007_MakeUp::playBrushSound(const Vec2& touch) {
    if (!_paintCanvas) return;
    const float side =
        _paintCanvas->getPen() ? static_cast<float>(_paintCanvas->getPen()->getPenTextureSize()) : 0;
    // The pen's square lies around the shifted point: a touch at (500, 300) with an offset of
    // (-70, 30) and a pen of 20 covers x from 420 to 440 and y from 320 to 340. Without a pen its
    // side is 0.
    const Vec2 centre = touch + _paintCanvas->getTouchDrawOffset();
    const engine::Rect pen(centre.x - side / 2, centre.y - side / 2, side, side);
    if (const char* key = brushSoundKey(_step, _eraserActive, _layerAreas, pen)) Common::playSound(key);
}

void P007_MakeUp::onCancel() {
    stopMoveFingerTips();
    scheduleHint(2);
    if (_step == kStepLipstick) {
        // Bare lips are left alone, so a cancel without lipstick brings no sound or particle.
        if (_face && _face->getUserString() != kBareLips) setLipstick(kBareLips);
    } else if (_step == kStepStickers) {
        removeNewestSticker();
    } else if (_step == kStepEyebrows) {
        resetLayer(kLayerEyebrowLeft);
        resetLayer(kLayerEyebrowRight);
    }
}

// --- the stickers ---

const std::vector<float>* P007_MakeUp::facePolygon() {
    if (!_face) return nullptr;
    // The bounds are brought up to the present pose first. The polygon handed out belongs to the
    // skeleton, so callers use it at once and do not keep it.
    const skel::SkeletonBounds& bounds = _face->updateBounds();
    for (size_t i = 0; i < bounds.getCount(); ++i)
        if (bounds.getBox(i) && bounds.getBox(i)->getName() == kFaceBox) return &bounds.getPolygon(i);
    return nullptr;
}

bool P007_MakeUp::isInsideFace(const Vec2& inFace) {
    const std::vector<float>* polygon = facePolygon();
    // Without the outline no point counts as inside: drops from the panel are refused, and a
    // sticker that is let go is removed.
    return polygon && skel::SkeletonBounds::polygonContainsPoint(*polygon, inFace.x, inFace.y);
}

// Draws random points in the sticker layer until one lies within the face outline, and gives up
// after kStickerPlaceDraws tries. The test is made in the face's coordinates, but the answer stays
// in the layer's, which addSticker needs for the position.
bool P007_MakeUp::randomStickerPlace(Vec2* place) {
    const std::vector<float>* polygon = facePolygon();
    if (!_stickerLayer || !polygon) {
        engine::Log::print(kTag, "the face has no \"%s\" outline: no place for stickers", kFaceBox);
        return false;
    }
    const engine::Size size = _stickerLayer->getContentSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    for (int draw = 0; draw < kStickerPlaceDraws; ++draw) {
        const Vec2 point(static_cast<float>(QZUtils::randomInt(w)),
                         static_cast<float>(QZUtils::randomInt(h)));
        const Vec2 inFace = _face->convertToNodeSpace(_stickerLayer->convertToWorldSpace(point));
        if (skel::SkeletonBounds::polygonContainsPoint(*polygon, inFace.x, inFace.y)) {
            if (place) *place = point;
            return true;
        }
    }
    engine::Log::print(kTag, "no place inside the face after %d draws: the sticker is refused",
                       kStickerPlaceDraws);
    return false;
}

bool P007_MakeUp::addSticker(ScrollItem* cell, const Vec2& place) {
    if (!cell || !_list || !_stickerLayer) return false;
    DecorSprite* sticker = DecorSprite::create(cell->getItemFilePath());
    // The stack takes the sticker before anything is shown or played, so a refused one leaves no
    // trace on the face.
    if (!sticker || !_list->addNodeIntoStack(sticker)) return false;
    Common::playSound("P007:017");
    QZUtils::playParticle(
        s_secondStickerParticle ? "particles/naildeco001.plist" : "particles/deco001.plist", sticker, 0, true,
        false, Vec2(sticker->getContentSize().width / 2, sticker->getContentSize().height / 2), 1, 0);
    s_secondStickerParticle = !s_secondStickerParticle;
    sticker->noClickMoveEffect();
    sticker->setMoveAble(true);
    sticker->setPosition(place);
    sticker->setOnTouchAble([this](Node* n, QZTouchEvent*) { return onStickerTouchAble(n); });
    sticker->setOnWillMoveTo([](Node*, QZTouchEvent*) { return true; });
    sticker->setOnTouchEnded([this](Node* n, QZTouchEvent*) { onStickerTouchEnded(n); });
    // The counter only grows, so the newest sticker lies on top.
    _stickerLayer->addChild(sticker, ++_stickerZ);
    sticker->saveCurrentProperties();
    runLittleDecoAction(sticker);
    return true;
}

bool P007_MakeUp::onStickerTouchAble(Node* node) {
    if (_step == kStepFrame || !node) return false;
    // A touched sticker comes to the front: with z 3 and the counter at 5 it gets 6. The topmost
    // one is left alone, so touching it again does not raise the counter.
    if (node->getLocalZOrder() < _stickerZ && node->getParent())
        node->getParent()->reorderChild(node, ++_stickerZ);
    return true;
}

void P007_MakeUp::onStickerTouchEnded(Node* node) {
    auto* sticker = dynamic_cast<QZSprite*>(node);
    if (!sticker || !_face) return;
    if (isInsideFace(_face->convertToNodeSpace(PUtils::getPositionWorld(sticker)))) {
        runLittleDecoAction(sticker);
        return;
    }
    // The stack's delete comes last of the two calls, since both need the sticker itself. Unused
    // textures are swept only after that, when the sticker has let go of its own.
    ereaseDecoFromVector(sticker);
    if (_list) _list->deleteNodeFromInStack(sticker, true);
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

void P007_MakeUp::removeNewestSticker() {
    if (!_list) return;
    if (QZSprite* top = _list->getStackTopSprite()) ereaseDecoFromVector(top);
    _list->deleteNodeFromStackTop(true);
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

// --- leaving the make-up, step 8 ---

void P007_MakeUp::onClickNextButton(Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    // Blocks a second tap while the change of step is under way; enterFrameStep enables the button
    // again.
    if (_nextButton) _nextButton->setEnabled(false, true);
    stopMoveFingerTips();
    if (_step == kStepFrame) {
        cancelHint(3);
        _photoPulse = false;
        unschedule(kPulseKey);
        playAnimation(6);
        showStarDialog(kDiySaveNone, nullptr, 1);
        return;
    }
    leaveMakeUp();
}

void P007_MakeUp::leaveMakeUp() {
    hideBrushTool();
    cancelHint(2);
    playAnimation(6);
    QZUtils::playParticle("particles/yellowstar.plist", this, kZTopParticle, true, false,
                          Vec2(getWindowSize().width / 2, getWindowSize().height / 2), 1, 0);
    if (_photoButton) _photoButton->removeChildByName(kBoxParticle);
    // The whole scene ignores touches until enterFrameStep, so no handler starts work on a layout
    // that is about to go.
    setEnabled(false, true);
    // The camera step's layout and frame list are built 1.6 s from now: decoded meanwhile.
    QZLayerJsonPreload::getInstance()->asyncPreload(kCameraLayoutFile, nullptr, nullptr);
    // The camera step is the one for the photo: its dialog's pictures, decoded in the tap, took
    // most of that frame.
    QZLayerJsonPreload::getInstance()->asyncPreload(kPhotoDialogFile, nullptr, nullptr);
    ScrollItem::asyncPreload("P007_carmera_", kFrameCount);
    // A frame's picture fills the screen: decoded in the cell's tap it took most of a frame. A
    // batch of its own each, they come in one after another, each uploaded in a frame of its own
    // rather than two or three of them together in one.
    for (int frame = 1; frame <= kFrameCount; ++frame) _framePictures.preload({framePicture(frame)});
    // The loading screen comes up after one second, and the layouts are exchanged 0.6 s later
    // behind it.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(1.0f), engine::CallFunc::create([] { Loading::showLoading(); }),
        engine::DelayTime::create(0.6f), engine::CallFunc::create([this] { enterFrameStep(); })));
}

void P007_MakeUp::enterFrameStep() {
    // Must be set before initSceneJson below, which then places the kept face instead of looking
    // for a new one.
    _step = kStepFrame;
    hideNextButton();
    // The make-up ends: the panel, the canvases and the p007 layout go; the face and the progress
    // bar move on to the camera layout.
    hideBrushTool();
    unschedule(kPaintKey);
    // These nodes go with the old layout, so their pointers are dropped first; handlers and hints
    // that come later find null and do nothing with them.
    _list = nullptr;
    _paintCanvas = nullptr;
    _brushTool = nullptr;
    _eraserCompanion = nullptr;
    // Holds the progress bar between its two parents. The face needs no such holder, as the scene
    // keeps its own reference to it.
    engine::RefPtr<Node> bar(_progressBar);
    if (_face) _face->removeFromParent();
    if (_progressBar) _progressBar->removeFromParent();
    if (_layout) _layout->removeFromParent();
    _layout = nullptr;
    _tool = nullptr;
    _companion = nullptr;
    _eraser = nullptr;
    initSceneJson(kCameraLayoutFile);
    if (_layout && _progressBar) _layout->addChild(_progressBar, kZTopParticle - 1);

    _frameList = ScrollLayer::create("P007_carmera_", kScrollDragLeft, kFrameCount, true, true);
    if (_frameList && _layout) {
        _frameList->initItemSelectFromIndex(0);
        _frameList->setPosition(getSidePanelPosition(_layout));
        // The tag is the number of the frame shown. Cell 0 is selected at the start, which is
        // frame 1, so tapping it first changes nothing.
        _frameList->setUserTag(1);
        _frameList->setClickScrollItemEvent([this](Node* cell, QZTouchEvent*, QZScrollLayer*) {
            auto* item = dynamic_cast<ScrollItem*>(cell);
            if (!item) return;
            stopMoveFingerTips();
            cancelHint(3);
            changeFrame(item->getItemIndex() + 1);
            if (_photoPulse) schedulePhotoPulse();
        });
        _frameList->setScrollItemTouchAbleEvent([this](Node*, QZTouchEvent*, QZScrollLayer*) {
            stopMoveFingerTips();
            cancelHint(3);
            // The photo button stops pulsing while the list is being used; onFrameTouchEnded
            // starts its wait again.
            unschedule(kPulseKey);
            return true;
        });
        _frameList->setScrollItemTouchEndedEvent(
            [this](Node* cell, QZTouchEvent*, QZScrollLayer*) { onFrameTouchEnded(cell); });
        _layout->addChild(_frameList, kZList);
        _frameList->show(0.5f, 65);
        scheduleHint(3);
    }
    setEnabled(true, true);
    if (_nextButton) _nextButton->setEnabled(true, true);
}

void P007_MakeUp::placeFaceInFrame() {
    if (!_face || !_layout) return;
    Node* holder = _layout->getSubNode(kFacePlaceHolder);
    // The hidden holder node gives the face its position and depth in the camera layout.
    if (holder) {
        holder->setVisible(false);
        _face->setPosition(holder->getPosition());
        _layout->addChild(_face, holder->getLocalZOrder());
    } else {
        engine::Log::print(kTag, "%s: no \"%s\", the face keeps its place", kCameraLayoutFile,
                           kFacePlaceHolder);
        _layout->addChild(_face);
    }
    _decoQueue.clear();
    // Leaving the make-up played type 6, which has no follower, so the idle chain has to be
    // started again.
    playAnimation(1);
}

void P007_MakeUp::onFrameTouchEnded(Node* cell) {
    if (_photoPulse) schedulePhotoPulse();
    scheduleHint(3);
    (void)cell;
}

void P007_MakeUp::changeFrame(int frame) {
    if (frame < 1 || frame > kFrameCount || !_frameList) return;
    QZUtils::playParticle("particles/yellowstar002.plist", this, kZTopParticle, true, false,
                          Vec2(getWindowSize().width / 2, getWindowSize().height / 2), 1, 0);
    Common::playSound("P007:008");
    // Tapping the frame already shown still gives the sparkle and the sound, but it counts as no
    // change.
    if (static_cast<int>(_frameList->getUserTag()) == frame) return;
    _photoPulse = true;
    _frameList->setUserTag(static_cast<float>(frame));
    // Counts real changes: from 0, the first one draws attention to the photo button, and the
    // third, when the count passes 2, adds a star. The count then becomes -1, which stops both the
    // counting and further stars.
    if (_frameChanges != -1) {
        if (_frameChanges == 0 && _photoButton) {
            QZUtils::playParticle(kBoxParticle, _photoButton, 1000, false, true, Vec2(), 1, 0);
            showCameraTipsAction(true);
        }
        ++_frameChanges;
        if (_frameChanges > 2) {
            _frameChanges = -1;
            setProgressStarNum(getProgressStarNum() + 1, false, true);
        }
    }
    // Marks that a frame was chosen; onSnapshotClosed shows Next only if it finds this mark.
    _frameList->setUserString(kCanShowNext);
    if (QZSprite* bg = _layout ? _layout->getSubSprite("BG") : nullptr)
        bg->loadSpriteTexture(framePicture(frame).c_str(), false, true);
}

void P007_MakeUp::schedulePhotoPulse() {
    unschedule(kPulseKey);
    scheduleOnce([this](float) { photoPulse(); }, kHintSeconds, kPulseKey);
}

void P007_MakeUp::photoPulse() {
    // The pulse calls itself again after each bounce, a bounce of 0.6 s giving the next one 4.6 s
    // later. It ends here once the flag is off.
    if (!_photoPulse || !_photoButton) return;
    const float bounce = PUtils::playItemBounceEffect(_photoButton, kBounce);
    scheduleOnce([this](float) { photoPulse(); }, bounce + kHintSeconds, kPulseKey);
}

void P007_MakeUp::onClickPhotoButton(Node* node, QZTouchEvent* event) {
    PBase::onClickPhotoButton(node, event);
    _photoPulse = false;
    unschedule(kPulseKey);
}

void P007_MakeUp::onSnapshotBefore() {
    // The pointing hand and all hint timers stop before the snapshot is taken; onSnapshotClosed
    // schedules them again.
    stopMoveFingerTips();
    for (int hint = 1; hint <= 3; ++hint) cancelHint(hint);
    PBase::onSnapshotBefore();
}

void P007_MakeUp::onSnapshotClosed() {
    // All three may be scheduled whatever the step: in the frame step hints 1 and 2 find their
    // nodes gone and do not repeat, and 3 comes last and goes on.
    for (int hint = 1; hint <= 3; ++hint) scheduleHint(hint);
    PBase::onSnapshotClosed();
    if (_frameList && _frameList->getUserString() == kCanShowNext) showNextButton(true, 0);
}

// --- the face ---

void P007_MakeUp::onFaceClick() {
    Common::playSound(_step == kStepFrame ? "P007:015" : "P007:012");
    playAnimation(2);
}

void P007_MakeUp::playAnimation(int type) {
    if (!_face) return;
    // Also removes the follow-up still waiting from the previous type, so only one chain of
    // animations runs on the face.
    _face->stopAllActions();
    // The face takes no taps during its reaction to a tap; the type that follows enables it again.
    _face->setEnabled(type != 2, true);
    const FaceAnimation& kind = faceAnimation(type);
    const char* name =
        kind.names[static_cast<size_t>(QZUtils::randomInt(static_cast<int>(kind.names.size())))];
    _face->stopAllAnimation();
    // An animation cut off halfway would leave bones turned that the next one may not move.
    _face->setBonesToSetupPose();
    _face->playAnimation(name, false);
    if (kind.love) {
        QZUtils::playParticle(kLoveParticle, _face, 100, true, false,
                              _face->getBonePosition(kFaceBone) + Vec2(200, -80), 1, 0);
    }
    if (kind.then == 0) return;
    const skel::Animation* animation = _face->getAnimation(name);
    // An unknown animation counts as one second long, so the chain goes on without it.
    const float duration = animation ? animation->getDuration() : 1.0f;
    const int then = kind.then;
    _face->runAction(
        engine::Sequence::create(engine::DelayTime::create(duration),
                                 engine::CallFunc::create([this, then] { playAnimation(then); })));
}

// --- the idle hints ---

void P007_MakeUp::scheduleHint(int hint) {
    unschedule(hintKey(hint));
    scheduleOnce([this, hint](float) { showHint(hint); }, kHintSeconds, hintKey(hint));
}

void P007_MakeUp::cancelHint(int hint) {
    unschedule(hintKey(hint));
}

void P007_MakeUp::showHint(int hint) {
    // Removes the timer that led here, as the repeat at the end uses the same key.
    cancelHint(hint);
    Vec2 from;
    Vec2 to;
    if (hint == 1 && _tool && _face && _step == kStepFreckles) {
        from = PUtils::getPositionWorld(_tool);
        to = _face->getBoneWorldPosition(kFreckleBone) - Vec2(0, 100);
    } else if (hint == 2 && _list && _face) {
        // A faded brush still exists, so its opacity decides: above 100 the hand starts at the
        // brush, otherwise at the panel.
        from = _brushTool && _brushTool->getOpacity() > 100 ? PUtils::getPositionWorld(_brushTool)
                                                            : PUtils::getPositionWorld(_list);
        to = _face->getBoneWorldPosition(_step == kStepLipstick ? kMouthBone : kFaceBone);
        if (_step == kStepCheeks) to = _face->getBoneWorldPosition(kMouthBone) + Vec2(100, 0);
    } else if (hint == 3 && _frameList && _face) {
        from = PUtils::getPositionWorld(_frameList);
        to = _face->getBoneWorldPosition(kFaceBone);
    } else {
        stopMoveFingerTips();
        return;
    }
    startMoveFingerTips(from, to, 2, 0.5f);
    // Shown again every 7 s until cancelHint removes this key or the hint's conditions no longer
    // hold.
    scheduleOnce([this, hint](float) { showHint(hint); }, kHintRepeatSeconds, hintKey(hint));
}

void P007_MakeUp::onExit() {
    unschedule(kPrepareKey);
    // The waiting steps are dropped as well, since they hold a pointer to this scene; the timers
    // are stopped by key for the same reason.
    _prepareSteps.clear();
    unschedule(kUpdateKey);
    unschedule(kPaintKey);
    unschedule(kPulseKey);
    for (int hint = 1; hint <= 3; ++hint) cancelHint(hint);
    PBase::onExit();
}
