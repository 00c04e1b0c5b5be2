/*
 * Lets the player drag coloured pieces onto frames of the same region and ends the scene with a
 * star once the pieces are placed. Setting up loads the picture's layout, queues the copying of
 * the painted canvases, then wires pieces and frames. A drag that touches a matching frame becomes
 * a short snap, whose end callback moves the piece under the frame's parent and counts it.
 * Dragging, hints and wiggles share two marks: a piece that is no longer movable is placed or
 * snapping, and a frame with user tag 1 is taken.
 */
#include "game/scenes/P011_Show.h"

#include <cstdint>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/input/Touch.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P011_Draw.h"
#include "game/shell/Common.h"
#include "game/shell/GameDrawColorCommand.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/widgets/DrawLayer.h"

using engine::Node;
using engine::Vec2;

namespace {

// Built during static initialisation, so the scene's factory is handed over under its game number
// without a call from elsewhere.
const PLoader s_loader(GameP011Show, P011_Show::createSceneNode, nullptr);
// The curtain reads the coloured picture's layout ahead.
const bool s_layoutRegistered = PLoader::registerParameterLayout(GameP011Show, P011_Show::getLayoutFile);

const char* const kSoundPlaced = "P011:011";
const char* const kSoundBack = "P011:012";
const char* const kSoundDone = "P011:018";
const char* const kSoundTouch = "Common:010";
constexpr int kTopZ = 1000;
constexpr float kSnapSeconds = 0.2f;
constexpr float kWiggleDegrees = 10;
constexpr float kWiggleStep = 0.15f;

// The point `world` in `node`'s parent space.
Vec2 inParentOf(Node* node, const Vec2& world) {
    // Move actions and setPosition work in the parent's space, so a world point has to be
    // converted first. A node without a parent gets the point back unchanged.
    return node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}

}  // namespace

Node* P011_Show::createSceneNode(void* parameter) {
    return createWithParameter<P011_Show>(parameter);
}

// Used both for reading ahead and by init(), so the two agree on the file. The picture number is
// clamped, so a null parameter still names a layout.
std::string P011_Show::getLayoutFile(void* parameter) {
    return QZUtils::stringAddInt("game/json/p011_", P011_Draw::pictureNumberOf(parameter), 3)
        .append("_c.json");
}

// Null when the layout is missing, has no such node, or the node is of another class. initEvent()
// takes the first null as the end of the pieces.
DrawLayer* P011_Show::getPiece(int i) const {
    return _layout ? dynamic_cast<DrawLayer*>(_layout->getSubNode(QZUtils::stringAddInt("t", i, 3).c_str()))
                   : nullptr;
}

QZSprite* P011_Show::getFrame(int region, int j) const {
    if (!_layout) return nullptr;
    const std::string name = QZUtils::stringAddInt("r", region, 3) + "_" + std::to_string(j);
    return _layout->getSubSprite(name.c_str());
}

QZLayer* P011_Show::getPanel() const {
    return _layout ? dynamic_cast<QZLayer*>(_layout->getSubNode("panel")) : nullptr;
}

bool P011_Show::init() {
    if (!PBase::init()) return false;
    initSceneJson(getLayoutFile(_sceneParameter).c_str());
    if (!_layout) return false;
    // Needs the layout, which is what the copies are planned against.
    prepareColourCopies();
    executeCommand(0, true, [this] { initEvent(); });
    return true;
}

void P011_Show::prepareColourCopies() {
    // The cast gives null for an empty queue as well as for a command of another type; then no
    // copies are prepared.
    auto* colours = dynamic_cast<GameDrawColorCommand*>(GameManager::getInstance()->getFirstGameCommand());
    if (!colours) return;
    // The queued steps outlive this call, so each captures this reference to keep the command
    // alive until it has run.
    const engine::RefPtr<GameDrawColorCommand> keep(colours);
    // Planning comes first because it gives the number of steps. With 2 copies the order is make
    // 0, paint 0, make 1, paint 1, so each copy exists before it is painted.
    const size_t copies = colours->planCopies(_layout);
    // Making a copy and painting it each wait for the rasteriser: a step each.
    for (size_t k = 0; k < copies; ++k) {
        Loading::runBehindCurtain(this, [keep, k] { keep->makeCopy(k); });
        Loading::runBehindCurtain(this, [keep, k] { keep->paintCopy(k); });
    }
}

void P011_Show::initEvent() {
    _drawNum = kMaxPieces;
    for (int i = 1; i <= kMaxPieces; ++i) {
        DrawLayer* piece = getPiece(i);
        if (!piece) {
            // Pieces must be numbered without gaps: if piece 4 is missing, _drawNum becomes 3 and
            // later ones are not wired or waited for.
            _drawNum = i - 1;
            break;
        }
        piece->setMoveAble(true);
        piece->noClickMoveEffect();
        piece->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onDrawLayerTouchAble(n, e); });
        piece->setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return onDrawLayerWillMoveTo(n, e); });
        piece->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onDrawLayerTouchEnded(n, e); });
        piece->setUserTag(-1);
        // The saved position and z order are the piece's home, to which a missed drop returns it.
        piece->saveCurrentProperties();
    }
    for (int i = 1; i <= kRegions; ++i)
        for (int j = 1; j <= kFramesPerRegion; ++j) {
            QZSprite* frame = getFrame(i, j);
            if (!frame) continue;
            frame->setTouchSwallowsTouches(false);
            frame->noClickMoveEffect();
            // -1 marks the frame as open; onDrawLayerWillMoveTo() sets 1 when a piece takes it.
            frame->setUserTag(-1);
            // A filled frame is hidden, yet must still react to taps so that the piece lying in
            // its place can wiggle.
            frame->setInvisibleTouchAble(true);
            frame->setOnClick([this](Node*, QZTouchEvent*) { playDrawLayerRotateAction(); });
        }
    if (QZLayer* panel = getPanel()) {
        // Saved before the pulse starts, because onSnapEnded() puts this scale back at the end.
        panel->saveCurrentProperties();
        panel->stopAllActions();
        panel->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(1.0f, 0.975f, 1.0f), engine::ScaleTo::create(1.0f, 1.0f, 0.975f))));
    }
}

void P011_Show::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    const engine::Size window = getWindowSize();
    PUtils::playParticle("yellowstar.plist", this, Vec2(window.width / 2, window.height / 2), kTopZ, -1);
    // The first wiggle comes 2 seconds after the transition and the finger hint one second later,
    // at 3 seconds.
    runActionDelay(2.0f, [this] {
        playDrawLayerRotateAction();
        runActionDelay(1.0f, [this] { onPlayFingerTipsFirst(); });
    });
    runActionRepeatForever(6.0f, [this] { playDrawLayerRotateAction(); });
}

// ---------------------------------------------------------------- dragging

bool P011_Show::onDrawLayerTouchAble(Node* node, QZTouchEvent*) {
    Common::playSound(kSoundTouch);
    // Lifts the piece above its siblings while dragged. The saved z order comes back after a
    // missed drop, the frame's after a snap.
    node->setLocalZOrder(kTopZ);
    stopMoveFingerTips();
    return true;
}

bool P011_Show::onDrawLayerWillMoveTo(Node* node, QZTouchEvent* event) {
    auto* piece = dynamic_cast<DrawLayer*>(node);
    if (!piece) return true;
    const int region = piece->getDrawIndex();
    for (int j = 1; j <= kFramesPerRegion; ++j) {
        QZSprite* frame = getFrame(region, j);
        // Frames hidden by onSnapEnded() are passed over here, so a filled place does not catch
        // another piece.
        if (!frame || !frame->isVisible() ||
            !PUtils::isOneCollideWithOne(piece, frame, false, Vec2(), Vec2()))
            continue;
        // Cleared before the touch is cancelled, so that onDrawLayerTouchEnded() returns early and
        // does not send the piece home against the snap.
        piece->setMoveAble(false);
        if (event && event->touch) piece->cancelThisTouch(event->touch);
        // Set at once, not at the end of the snap, so the hint does not point at this frame during
        // the 0.2 seconds in between.
        frame->setUserTag(1);
        frame->stopAllActions();
        frame->restoreSavedRotation(0.1f);
        // With equal anchor points, equal positions make piece and frame coincide, so this must
        // precede working out the target.
        QZUtils::setNodeAnchorPoint(piece, frame->getAnchorPoint());
        const Vec2 to = inParentOf(piece, PUtils::getPositionWorld(frame));
        const engine::RefPtr<DrawLayer> keepPiece(piece);
        const engine::RefPtr<QZSprite> keepFrame(frame);
        piece->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::MoveTo::create(kSnapSeconds, to),
                                  engine::ScaleTo::create(kSnapSeconds, frame->getScaleX()),
                                  engine::RotateTo::create(kSnapSeconds, frame->getRotation())),
            engine::CallFunc::create(
                [this, keepPiece, keepFrame] { onSnapEnded(keepPiece.get(), keepFrame.get()); })));
        // Refuses the finger's move; from here the snap action alone places the piece.
        return false;
    }
    return true;
}

void P011_Show::onDrawLayerTouchEnded(Node* node, QZTouchEvent*) {
    auto* piece = dynamic_cast<DrawLayer*>(node);
    if (!piece || !piece->isMoveAble()) return;
    Common::playSound(kSoundBack);
    const engine::RefPtr<DrawLayer> keep(piece);
    piece->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.3f, piece->getSavedPosition()),
                                 engine::CallFunc::create([keep] { keep->restoreSavedZOrder(); })));
    onPlayFingerTipsFirst();
}

void P011_Show::onSnapEnded(DrawLayer* piece, QZSprite* frame) {
    ++_placed;
    Common::playSound(kSoundPlaced);
    const engine::RefPtr<DrawLayer> keep(piece);
    if (Node* parent = frame->getParent()) {
        // The piece leaves its parent while its own action is running this callback, so its
        // actions are not cleaned up and `keep` holds it until it is added again.
        piece->removeFromParentAndCleanup(false);
        piece->setPosition(frame->getPosition());
        parent->addChild(piece, frame->getLocalZOrder());
    }
    // Links the piece to its frame so that playDrawLayerRotateAction() turns the visible piece
    // instead of the hidden frame.
    frame->setUserObject(piece);
    // Replaces the home values: later wiggles must settle back to the rotation in the frame, not
    // to the one the piece started with.
    piece->saveCurrentProperties();
    PUtils::playParticle("magic.plist", this, convertToNodeSpace(PUtils::getPositionWorld(piece)), kTopZ, -1);
    PUtils::playNodeWaveEffect(piece, 1);
    onPlayFingerTipsFirst();
    frame->setVisible(false);
    // With _drawNum 3, the first two snaps stop here and the third goes on to the star and the
    // dialog.
    if (_placed != _drawNum) return;
    Common::playSound(kSoundDone);
    setProgressStarNum(getProgressStarNum() + 1, false, true);
    if (QZLayer* panel = getPanel()) {
        // The pulse may be stopped halfway, say at 0.98, so the saved scale is put back before the
        // panel is passed to the dialog.
        panel->stopAllActions();
        panel->setScaleX(panel->getSavedScaleX());
        panel->setScaleY(panel->getSavedScaleY());
    }
    showStarDialog(kDiySaveColouring, getPanel(), kStarDialogDelay);
}

// ---------------------------------------------------------------- hints

void P011_Show::onPlayFingerTipsFirst() {
    // Picks the first movable piece that has an open frame in its region and shows the path
    // between them. A piece whose region is full is passed over, and if none is left no hint
    // starts.
    for (int i = 1; i <= _drawNum; ++i) {
        DrawLayer* piece = getPiece(i);
        if (!piece || !piece->isMoveAble()) continue;
        for (int j = 1; j <= kFramesPerRegion; ++j) {
            QZSprite* frame = getFrame(piece->getDrawIndex(), j);
            if (!frame || frame->getUserTag() == 1 || !frame->isVisible()) continue;
            const Vec2 from = PUtils::getPositionWorld(piece);
            const Vec2 to = PUtils::getPositionWorld(frame);
            startMoveFingerTips(from, to, 2, 1.0f);
            delayStartMoveFingerTipsForever(from, to, 1.0f, 6.0f);
            return;
        }
    }
}

void P011_Show::playDrawLayerRotateAction() {
    for (int i = 1; i <= kRegions; ++i)
        for (int j = 1; j <= kFramesPerRegion; ++j) {
            QZSprite* frame = getFrame(i, j);
            if (!frame || frame->getActionByTag(kTagWiggle)) continue;
            frame->stopAllActions();
            frame->restoreSavedRotation(0.2f);
            Node* target = frame;
            // During a snap the tag is already 1 but the user object is not yet set, so the piece
            // is not touched here and its snap action is not stopped.
            if (frame->getUserTag() == 1)
                if (auto* piece = dynamic_cast<DrawLayer*>(frame->getUserObject())) {
                    piece->stopAllActions();
                    piece->restoreSavedRotation(0.2f);
                    target = piece;
                }
            engine::Action* wiggle =
                engine::Sequence::create(engine::DelayTime::create(0.2f * static_cast<float>(i)),
                                         engine::RotateBy::create(kWiggleStep, kWiggleDegrees),
                                         engine::RotateBy::create(kWiggleStep, -kWiggleDegrees),
                                         engine::RotateBy::create(kWiggleStep, -kWiggleDegrees),
                                         engine::RotateBy::create(kWiggleStep, kWiggleDegrees));
            wiggle->setTag(kTagWiggle);
            target->runAction(wiggle);
        }
}
