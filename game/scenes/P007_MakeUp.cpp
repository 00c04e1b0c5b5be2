#include "game/scenes/P007_MakeUp.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/painting/QZPen.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/ProgressBar.h"
#include "game/widgets/PaintComposer.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/ScrollMenuItem.h"
#include "skeleton/Animation.h"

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

// The panel keeps the flags and clears each one once its list has shown its first hint.
bool s_menuHints[] = {true, true, true, true, true};

const PLoader s_loader(GameP007MakeUp, P007_MakeUp::createSceneNode, nullptr);

void playKey(const char* key) {
    if (hasSoundKey(key)) Common::sound.play(key);
}

Vec2 worldOf(Node* node) {
    Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToWorldSpace(node->getPosition()) : (node ? node->getPosition() : Vec2());
}

std::string hintKey(int hint) {
    return "P007::hint" + std::to_string(hint);
}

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
    const int index = type < 1 ? 0 : (type > 6 ? 5 : type - 1);
    return kTypes[index];
}

}  // namespace

Node* P007_MakeUp::createSceneNode(void* parameter) {
    return createWithParameter<P007_MakeUp>(parameter);
}

const char* P007_MakeUp::s_freckleFile = P007_MakeUp::kFreckleFile;

P007_MakeUp::P007_MakeUp() = default;

P007_MakeUp::~P007_MakeUp() {
    safeRelease(_face);
}

bool P007_MakeUp::isFreckleCleared(float blank, float initialBlank) {
    if (initialBlank >= 1) return true;
    return (blank - initialBlank) / (1 - initialBlank) >= kClearedShare;
}

bool P007_MakeUp::init() {
    if (!PBase::init()) return false;
    _step = kStepFreckles;
    initSceneJson(kLayoutFile);
    if (!_layout) return false;
    _tool = _layout->getSubSprite("step1_base");
    _companion = _layout->getSubSprite("foundation_1");
    if (_tool) _tool->setVisible(false);
    if (_companion) _companion->setVisible(false);
    if (!_face || !_tool) {
        engine::Log::print(kTag, "%s: the face or the freckle tool is missing", kLayoutFile);
        return false;
    }
    initPlayNpcAni();
    return true;
}

void P007_MakeUp::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!_layout) return;
    if (_step == kStepFreckles) {
        _face = _layout->getSubSkeleton("YQSpine_big");
        if (!_face) return;
        _face->retain();
        _face->updateWorldTransform();
        _face->noClickMoveEffect();
        _face->setOnClick([this](Node*, QZTouchEvent*) { onFaceClick(); });
        _face->setVisible(false);
        _face->setSkin(kBareLips);
        _face->setUserString(kBareLips);
        _eraser = _layout->getSubSprite("off");
        if (_eraser) {
            _eraser->noClickMoveEffect();
            _eraser->setVisible(false);
        }
        QZUtils::playParticle("particles/background.plist", _layout, _face->getLocalZOrder() - 1, false,
                              false, _face->getPosition(), 1, 0);
    } else if (_step == kStepFrame) {
        placeFaceInFrame();
    }
}

void P007_MakeUp::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    // Only the voice waits; the freckles and the face come at once.
    scheduleOnce([](float) { playKey("P007:013"); }, 2.0f, "P007::welcome");
    startFreckles();
    if (_face) _face->setVisible(true);
    playAnimation(1);
}

// --- step 1: the freckles ---

void P007_MakeUp::startFreckles() {
    if (!_face || !_tool || _freckleLayer) return;
    _frecklePicture = QZSprite::create(s_freckleFile, true);
    engine::Size size(64, 64);
    if (_frecklePicture) {
        _frecklePicture->setFlippedY(true);
        size = _frecklePicture->getContentSize();
        _face->setSlotTexture(kFreckleSlot, _frecklePicture->getTexture());
    } else {
        engine::Log::print(kTag, "%s cannot be read: no freckles to wipe", s_freckleFile);
    }
    _freckleLayer = PaintComposer::createTexture(size);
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

    _frecklesCleared = false;
    _tool->setVisible(true);
    QZUtils::playParticle(kHintParticle, _tool, -1, false, true, Vec2(), 1, 0);
    if (_companion) _companion->setVisible(true);
    const engine::Rect visible = getPlayRect();
    const Vec2 world = worldOf(_tool);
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
    _tool->setOnWillMoveTo([this](Node*, QZTouchEvent* event) { return onToolMoved(event); });
    _tool->setOnTouchEnded([this](Node*, QZTouchEvent*) { onToolTouchEnded(); });

    QZSprite* tool = _tool;
    QZSprite* companion = _companion;
    scheduleOnce(
        [this, tool, companion](float) {
            if (_tool != tool) return;
            const float bounce = PUtils::playItemBounceEffect(tool, 2, kBounce);
            PUtils::playSuspenEffect(tool, bounce);
            if (companion) PUtils::playSuspenEffect(companion, bounce);
            scheduleHint(1);
        },
        2.0f, "P007::toolIn");
}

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
            _companion->restoreSavedPosition(0);
        }
        if (_freckleCanvas && event && event->touch) _freckleCanvas->doTouchBegan(event->touch);
        if (event && _tool->getParent()) _tool->runAction(engine::MoveTo::create(0.05f, event->point));
        schedule([this](float elapsed) { updateFreckles(elapsed); }, kUpdateSeconds, kUpdateKey);
        cancelHint(1);
        playAnimation(4);
    }
}

bool P007_MakeUp::onToolMoved(QZTouchEvent* event) {
    if (_step != kStepFreckles) return true;
    playKey("P007:011");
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
    if (_freckleCanvas && _freckleCanvas->isTouchDrawing()) _freckleCanvas->doTouchEnded(nullptr);
    // The last strokes since the latest update count too.
    if (!_frecklesCleared) updateFreckles(0);
    QZSprite* tool = _tool;
    tool->restoreSavedPosition(kToolBackSeconds, false, true, true, 0, nullptr);
    PUtils::playSuspenEffect(tool, kToolBackSeconds);
    if (_companion) PUtils::playSuspenEffect(_companion, kToolBackSeconds);
    if (_frecklesCleared) {
        stopMoveFingerTips();
        cancelHint(1);
        tool->runAction(engine::Sequence::create(engine::DelayTime::create(kToolBackSeconds),
                                                 engine::CallFunc::create([this] { endFreckles(); })));
    }
    playAnimation(1);
}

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
        _frecklePicture->setBlendFunc(
            engine::BlendFunc{engine::blend::ONE_MINUS_DST_ALPHA, engine::blend::ZERO});
        PaintComposer::drawInto(_freckleLayer.get(), true, {_freckleCanvas, _frecklePicture.get()});
        _frecklePicture->setBlendFunc(blend);
        _freckleCanvas->setPosition(at);
        _freckleCanvas->setVisible(false);
    }
    _face->setSlotTexture(kFreckleSlot,
                          _freckleLayer->getSprite() ? _freckleLayer->getSprite()->getTexture() : nullptr);
    if (isFreckleCleared(readFreckleBlank(), _initialBlank)) {
        setProgressStarNum(1, false, true);
        _frecklesCleared = true;
        unschedule(kUpdateKey);
    }
}

void P007_MakeUp::endFreckles() {
    if (_step != kStepFreckles) return;
    _step = kStepBetween;
    if (_tool) {
        _tool->setEnabled(false, true);
        _tool->runActionFadeOut(0.5f);
        _tool = nullptr;
    }
    if (_companion) _companion->runActionFadeOut(0.5f);
    if (_face) _face->clearSlotTexture(kFreckleSlot);
    if (_freckleCanvas) {
        if (_face) _face->removeBindNode(_freckleCanvas);
        _freckleCanvas->removeFromParent();
        _freckleCanvas = nullptr;
    }
    _frecklePicture = nullptr;
    _freckleLayer = nullptr;
    startMakeUp();
}

// --- steps 2 to 6 ---

void P007_MakeUp::startMakeUp() {
    if (!_layout || !_face) return;
    _paintCanvas = QZCanvas::create(kPaintCanvasSize.x, kPaintCanvasSize.y);
    if (_paintCanvas) {
        _paintCanvas->setAnchorPoint(Vec2(0.5f, 0));
        _paintCanvas->setIgnoreAnchorPointForPosition(false);
        _paintCanvas->setTouchDrawFlipY(true);
        _paintCanvas->setPosition(_face->getPosition());
        _paintCanvas->saveCurrentProperties();
        _paintCanvas->setVisible(false);
        _layout->addChild(_paintCanvas, kZCanvas);
    }
    _step = kStepEyebrows;
    if (_eraser) {
        _eraser->setVisible(true);
        PUtils::playSuspenEffect(_eraser, PUtils::playItemBounceEffect(_eraser, kBounce));
    }
    _list = ScrollDoubleLayer::create("P007_left_", kScrollDragNone, 5, true, s_menuHints);
    if (_list) {
        const engine::Size window = getWindowSize();
        _list->setPosition(_layout->convertToNodeSpace(Vec2(window.width + 300, window.height / 2 - 300)));
        _list->setClickMenuScrollItemEvent([this](Node* cell, QZTouchEvent*, QZScrollLayer*) {
            const auto& menus = _list->getMenuItems();
            for (size_t m = 0; m < menus.size(); ++m)
                if (menus[m] == cell) onMenuChosen(static_cast<int>(m));
        });
        _list->setScrollItemTouchAbleEvent(
            [this](Node* cell, QZTouchEvent* event, QZScrollLayer*) { return onListTouchAble(cell, event); });
        _list->setScrollItemMovingCollisionEvent(
            [this](Node* cell, QZTouchEvent* event, QZScrollLayer*) { return onListMoved(cell, event); });
        _list->setScrollItemTouchEndedEvent(
            [this](Node* cell, QZTouchEvent* event, QZScrollLayer*) { onListTouchEnded(cell, event); });
        _list->setStackMaxNum(500);
        _layout->addChild(_list, kZList);
        _list->show(1.0f, 165);
    }
    for (bool& done : _stepDone) done = false;
}

void P007_MakeUp::onMenuChosen(int menu) {
    if (_step < kStepEyebrows || _step > kStepStickers) return;
    _step = menu + kStepEyebrows;
    stopMoveFingerTips();
    scheduleHint(2);
}

void P007_MakeUp::markStepDone(int done) {
    if (done < 0 || done >= kMakeUpSteps || _stepDone[done]) return;
    _stepDone[done] = true;
    int count = 0;
    for (bool d : _stepDone) count += d ? 1 : 0;
    if (count == kMakeUpSteps - 1) {
        showNextButton(true, 0);
        if (_photoButton) _photoButton->removeChildByName(kBoxParticle);
    } else if (count == kMakeUpSteps) {
        setProgressStarNum(2, false, true);
    }
}

engine::Rect P007_MakeUp::paintCanvasWorldRect() const {
    if (!_paintCanvas || !_paintCanvas->getParent()) return engine::Rect();
    const Vec2 origin = _paintCanvas->getParent()->convertToWorldSpace(_paintCanvas->getPosition() -
                                                                       Vec2(kPaintCanvasSize.x / 2, 0));
    return engine::Rect(origin.x, origin.y, kPaintCanvasSize.x, kPaintCanvasSize.y);
}

bool P007_MakeUp::tryLipstick(const Vec2& world, int skin) {
    if (!_face) return false;
    const Vec2 mouth = _face->getBoneWorldPosition(kMouthBone);
    const engine::Rect square(mouth.x - kMouthSide / 2, mouth.y - kMouthSide / 2, kMouthSide, kMouthSide);
    const std::string name = QZUtils::stringAddInt("skin", skin, 3);
    if (!square.containsPoint(world) || _face->getUserString() == name) return false;
    QZUtils::playParticle("particles/mouth.plist", _face, 100, true, false,
                          _face->getBonePosition(kMouthBone), 1, 0);
    _face->setSkin(name);
    playKey("P007:016");
    _face->setUserString(name);
    return true;
}

bool P007_MakeUp::onListTouchAble(Node* cell, QZTouchEvent* /*event*/) {
    stopMoveFingerTips();
    cancelHint(2);
    if (auto* item = dynamic_cast<ScrollItem*>(cell)) item->setUserTag(-1);
    return true;
}

bool P007_MakeUp::onListMoved(Node* cell, QZTouchEvent* event) {
    auto* item = dynamic_cast<ScrollItem*>(cell);
    if (!item || !event || !event->touch) return true;
    const Vec2 touch = event->touch->getLocation();
    if (_step == kStepLipstick) {
        tryLipstick(touch, item->getItemIndex());
    } else if (_step >= kStepEyebrows && _step <= kStepCheeks &&
               paintCanvasWorldRect().containsPoint(touch)) {
        markStepDone(_step - kStepEyebrows);
        if (item->getUserTag() != 0) {
            item->setUserTag(0);
            playAnimation(5);
        }
    }
    if (item->getUserTag() == -1) {
        item->setUserTag(1);
        playAnimation(3);
    }
    return true;
}

void P007_MakeUp::onListTouchEnded(Node* cell, QZTouchEvent* /*event*/) {
    scheduleHint(2);
    auto* item = dynamic_cast<ScrollItem*>(cell);
    if (item && item->getUserTag() != -1) {
        item->setUserTag(-1);
        playAnimation(1);
    }
}

// --- leaving the make-up, step 8 ---

void P007_MakeUp::onClickNextButton(Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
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
    cancelHint(2);
    playAnimation(6);
    QZUtils::playParticle("particles/yellowstar.plist", this, kZTopParticle, true, false,
                          Vec2(getWindowSize().width / 2, getWindowSize().height / 2), 1, 0);
    if (_photoButton) _photoButton->removeChildByName(kBoxParticle);
    setEnabled(false, true);
    runAction(engine::Sequence::create(
        engine::DelayTime::create(1.0f), engine::CallFunc::create([] { Loading::showLoading(); }),
        engine::DelayTime::create(0.6f), engine::CallFunc::create([this] { enterFrameStep(); })));
}

void P007_MakeUp::enterFrameStep() {
    _step = kStepFrame;
    hideNextButton();
    // The make-up ends: the panel, the canvases and the p007 layout go; the face and the progress
    // bar move on to the camera layout.
    _list = nullptr;
    _paintCanvas = nullptr;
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
        const engine::Size window = getWindowSize();
        _frameList->setPosition(
            _layout->convertToNodeSpace(Vec2(window.width + 300, window.height / 2 - 300)));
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
    playKey("P007:008");
    if (static_cast<int>(_frameList->getUserTag()) == frame) return;
    _photoPulse = true;
    _frameList->setUserTag(static_cast<float>(frame));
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
    _frameList->setUserString(kCanShowNext);
    if (QZSprite* bg = _layout ? _layout->getSubSprite("BG") : nullptr) {
        char file[64];
        std::snprintf(file, sizeof file, kFramePicture, frame);
        bg->loadSpriteTexture(file, false, true);
    }
}

void P007_MakeUp::schedulePhotoPulse() {
    unschedule(kPulseKey);
    scheduleOnce([this](float) { photoPulse(); }, kHintSeconds, kPulseKey);
}

void P007_MakeUp::photoPulse() {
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
    stopMoveFingerTips();
    for (int hint = 1; hint <= 3; ++hint) cancelHint(hint);
    PBase::onSnapshotBefore();
}

void P007_MakeUp::onSnapshotClosed() {
    for (int hint = 1; hint <= 3; ++hint) scheduleHint(hint);
    PBase::onSnapshotClosed();
    if (_frameList && _frameList->getUserString() == kCanShowNext) showNextButton(true, 0);
}

// --- the face ---

void P007_MakeUp::onFaceClick() {
    playKey(_step == kStepFrame ? "P007:015" : "P007:012");
    playAnimation(2);
}

void P007_MakeUp::playAnimation(int type) {
    if (!_face) return;
    _face->stopAllActions();
    _face->setEnabled(type != 2, true);
    const FaceAnimation& kind = faceAnimation(type);
    const char* name =
        kind.names[static_cast<size_t>(QZUtils::randomInt(static_cast<int>(kind.names.size())))];
    _face->stopAllAnimation();
    _face->setBonesToSetupPose();
    _face->playAnimation(name, false);
    if (kind.love) {
        QZUtils::playParticle(kLoveParticle, _face, 100, true, false,
                              _face->getBonePosition(kFaceBone) + Vec2(200, -80), 1, 0);
    }
    if (kind.then == 0) return;
    const skel::Animation* animation = _face->getAnimation(name);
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
    cancelHint(hint);
    Vec2 from;
    Vec2 to;
    if (hint == 1 && _tool && _face && _step == kStepFreckles) {
        from = worldOf(_tool);
        to = _face->getBoneWorldPosition(kFreckleBone) - Vec2(0, 100);
    } else if (hint == 2 && _list && _face) {
        from = worldOf(_list);
        to = _face->getBoneWorldPosition(_step == kStepLipstick ? kMouthBone : kFaceBone);
        if (_step == kStepCheeks) to = _face->getBoneWorldPosition(kMouthBone) + Vec2(100, 0);
    } else if (hint == 3 && _frameList && _face) {
        from = worldOf(_frameList);
        to = _face->getBoneWorldPosition(kFaceBone);
    } else {
        stopMoveFingerTips();
        return;
    }
    startMoveFingerTips(from, to, 2, 0.5f);
    scheduleOnce([this, hint](float) { showHint(hint); }, kHintRepeatSeconds, hintKey(hint));
}

void P007_MakeUp::onExit() {
    unschedule(kUpdateKey);
    unschedule(kPulseKey);
    for (int hint = 1; hint <= 3; ++hint) cancelHint(hint);
    PBase::onExit();
}
