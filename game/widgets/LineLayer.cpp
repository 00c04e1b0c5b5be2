/*
 * Stretches a line sprite between two stars by its vertical scale and hands the turn to the next
 * line once it is full. Touches on the layer set or animate that scale, and a release shrinks it
 * to 0; update then clamps it, places the tip, starts the finish when the tip nears the end, and
 * has the picture redrawn if needed. A tap on the end star starts the finish too. Both ways set
 * _isCompleted before runFinish, which locks out further touches. Its callback,
 * onLineMoveEndPoint, launches the flying stars, and the last arrival makes the next line
 * drawable.
 */
#include "game/widgets/LineLayer.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/LineSheet.h"
#include "game/widgets/PaintComposer.h"

using namespace engine;

namespace {

const char* const kTag = "QZUtils";
const char* const kLineFile = "game/03_minigame/p009/line003.png";
const char* const kTrackFile = "game/03_minigame/p009/line004.png";
const char* const kSoundLitStar = "P009:011";
const char* const kSoundEndStar = "P009:012";
const char* const kSoundShrink = "P009:014";
const char* const kSoundJump = "P009:017";
const char* const kSoundArrived = "P009:021";
constexpr float kWidth = 200;
constexpr float kMargin = 100;
// Star distance per second of line scaling.
constexpr float kSpeed = 270;
constexpr int kTrackZ = 10;
constexpr int kLineZ = 100;
constexpr int kCutOutZ = 150;
constexpr int kRenderZ = 200;
constexpr int kTipZ = 300;
constexpr int kFlyingZ = 1000;
// The stars carry the tags 0 to 5; particleRunActionEnded takes the highest one as the sign that
// the whole group has arrived.
constexpr int kFlyingStars = 6;
// A finger step above this (world points, upwards) or a stretch above kMaxSnapScale is animated.
constexpr float kMaxSnapStep = 50;
constexpr float kMaxSnapScale = 0.5f;
constexpr float kTipShownFrom = 0.05f;
constexpr float kFinishShare = 0.9f;

QZSprite* picture(const char* file) {
    return QZSprite::create(file, true);
}

}  // namespace

LineLayer* LineLayer::create(QZSprite* star1, QZSprite* star2) {
    return createAndInit<LineLayer>(star1, star2);
}

// The tap handler set in init captures this, so it must come off before the layer is gone. It is
// taken off _tapStar and not _star2, because setStar2 can exchange _star2 later without moving the
// handler.
LineLayer::~LineLayer() {
    if (_tapStar) _tapStar->setOnClick(nullptr);
    safeRelease(_star1);
    safeRelease(_star2);
}

void LineLayer::setStar1(QZSprite* star) {
    // Retaining before releasing keeps the star alive when the same one is set again and nothing
    // else owns it.
    safeRetain(star);
    safeRelease(_star1);
    _star1 = star;
}

void LineLayer::setStar2(QZSprite* star) {
    safeRetain(star);
    safeRelease(_star2);
    _star2 = star;
}

bool LineLayer::init(QZSprite* star1, QZSprite* star2) {
    if (!QZLayer::init()) return false;
    if (!star1 || !star2) {
        Log::print(kTag, "%s: %s", "LineLayer::init", "a star is missing");
        return false;
    }
    setStar1(star1);
    setStar2(star2);
    const Vec2 p1 = star1->getPosition();
    const Vec2 p2 = star2->getPosition();
    const float distance = p1.distance(p2);
    const float a = QZUtils::radianToDegree(QZUtils::twoPointRadianNormal(p1, p2));
    // Half the margin lies beyond each star: stars 400 apart give a layer 500 high, with the first
    // star 50 above the bottom edge and the second at 450.
    const float height = distance + kMargin;

    // The local up axis runs from the first star to the second.
    setRotation(270 - a);
    setContentSize(Size(kWidth, height));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    setPosition((p1 + p2) * 0.5f);

    // Moving is switched on only so that onLineLayerWillMoveTo gets the finger's steps; it returns
    // false on every path, which keeps the layer in place.
    setMoveAble(true);
    noClickMoveEffect();
    setCustomizeTouchRect(Rect(0, 0, kWidth, height), true);
    setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onLineLayerTouchAble(n, e); });
    setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return onLineLayerWillMoveTo(n, e); });
    setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onLineLayerTouchEnded(n, e); });

    _render = PaintComposer::createTexture(Size(kWidth, height));
    _cutOut1 = picture(kStarFullFile);
    _cutOut2 = picture(kStarFullFile);
    _line = picture(kLineFile);
    _lineBg = picture(kTrackFile);
    _tip = picture(kStarFullFile);
    if (!_render || !_cutOut1 || !_cutOut2 || !_line || !_lineBg || !_tip) {
        Log::print(kTag, "%s: %s", "LineLayer::init", "a line picture could not be loaded");
        return false;
    }
    addChild(_render, kRenderZ);

    // starInLayer goes through this layer's own transform, so the rotation, size, anchor and
    // position above must be set before it is called.
    _startPoint = Vec2(kWidth / 2, starInLayer(star1).y);
    _endPoint = Vec2(kWidth / 2, starInLayer(star2).y);

    // Drawn last into the picture, the cut-outs erase the line where the stars are.
    for (QZSprite* cut : {_cutOut1, _cutOut2}) {
        // This blend multiplies what is already drawn by one minus the cut-out's alpha: an opaque
        // star pixel leaves 0, a pixel of alpha 0.25 leaves three quarters of the line.
        cut->setBlendFunc(BlendFunc{blend::ZERO, blend::ONE_MINUS_SRC_ALPHA});
        cut->setVisible(false);
        // Cancels the layer's rotation of 270 - a, so that the cut-outs stand unturned in the
        // space of the layer's parent.
        cut->setRotation(a - 270);
        addChild(cut, kCutOutZ);
    }
    _cutOut1->setPosition(starInLayer(star1));
    _cutOut2->setPosition(starInLayer(star2));

    for (QZSprite* strip : {_line, _lineBg}) {
        // With the anchor at the bottom centre, a larger vertical scale lengthens the strip from
        // the start point towards the end star only. Both strips stay hidden as children, since
        // visitRender draws them into the picture that is shown.
        strip->setAnchorPoint(Vec2(0.5f, 0));
        strip->setIgnoreAnchorPointForPosition(false);
        strip->setPosition(_startPoint);
        strip->setVisible(false);
    }
    _line->setScale(1, 0);
    addChild(_line, kLineZ);
    _lineBg->setScaleY(distance / _lineBg->getContentSize().height);
    addChild(_lineBg, kTrackZ);

    _tip->setScale(0.5f);
    _tip->setVisible(false);
    _tip->setPosition(_startPoint);
    addChild(_tip, kTipZ);
    if (ParticleSystem* glow = PUtils::playParticelFromNodeCenter("box001.plist", _tip, 100, -1))
        glow->setPositionType(ParticleSystem::PositionType::FREE);

    // For stars 400 apart and a line picture 200 high the full scale is 2. The time factor is 400
    // / 270, about 1.48 s per unit of scale, so half a unit takes about 0.74 s.
    _fullScale = distance / _line->getContentSize().height;
    _timeFactor = distance / kSpeed;

    // The end star lies inside the layer's touch area, so it lets touches through for the layer to
    // receive them as well.
    star2->setTouchSwallowsTouches(false);
    star2->noClickMoveEffect();
    star2->setOnClick([this](Node* n, QZTouchEvent* e) { onClickEndStar(n, e); });
    _tapStar = star2;

    scheduleUpdate();
    return true;
}

Vec2 LineLayer::starInLayer(Node* star) const {
    Node* starParent = star->getParent();
    if (getParent() && starParent)
        return convertToNodeSpace(starParent->convertToWorldSpace(star->getPosition()));
    // Not placed yet: without a parent, node space from "world" is node space from the parent's.
    return convertToNodeSpace(star->getPosition());
}

void LineLayer::doLineCompletedCallBack(Node* node, QZTouchEvent* event) {
    if (_completedCallback) _completedCallback(node, event);
}

void LineLayer::visitNode(Node* node) {
    PaintComposer::visitNode(node);
}

// ---------------------------------------------------------------- touches

float LineLayer::getLineScaleYFromTouch(Node*, QZTouchEvent* event) const {
    // The result is counted from the layer's bottom edge, while the line starts at _startPoint. It
    // is capped at the top only: a touch below the bottom edge gives a negative scale, which
    // runActionLineScaleY ignores.
    if (!event || !event->touch) return 0;
    float y = convertToNodeSpace(event->touch->getLocation()).y;
    if (y > getContentSize().height) y = getContentSize().height;
    return y / _line->getContentSize().height;
}

// The action started here carries no tag, so the next touch, release or tap may replace it
// halfway. Only the action of runFinish is tagged kTagLineScale, and while it runs this method
// returns before stopAllActions could cut it off and lose its callback.
void LineLayer::runActionLineScaleY(float target, float timeFactor) {
    if (target < 0 || _isCompleted || _line->getActionByTag(kTagLineScale)) return;
    if (target == 0) Common::playSound(kSoundShrink);
    _line->stopAllActions();
    const float seconds = std::fabs(target - _line->getScaleY()) * timeFactor;
    _line->runAction(ScaleTo::create(seconds, 1, target));
}

// Accepting the touch also starts the line growing, or shrinking, towards the finger; refusing it
// leaves the line as it is.
bool LineLayer::onLineLayerTouchAble(Node* node, QZTouchEvent* event) {
    if (!_isDrawedAble || _isCompleted) return false;
    runActionLineScaleY(getLineScaleYFromTouch(node, event), _timeFactor);
    return true;
}

bool LineLayer::onLineLayerWillMoveTo(Node* node, QZTouchEvent* event) {
    if (_isCompleted || !event || !event->touch) return false;
    const Vec2 inParent = getParent() ? getParent()->convertToNodeSpace(event->touch->getLocation())
                                      : event->touch->getLocation();
    // Only a finger within half the layer's height of its centre steers the line: for a layer 500
    // high, a circle of radius 250.
    if (inParent.distance(getPosition()) >= getContentSize().height / 2) return false;
    const float current = _line->getScaleY();
    const float s = getLineScaleYFromTouch(node, event);
    // A small step sets the scale at once, and so does a fast move back, since only upward steps
    // and growth are limited. With the line at 0.4, a touch worth 0.8 snaps, while one worth 1.0
    // exceeds the 0.5 limit and is animated.
    if (event->deltaWorld.y <= kMaxSnapStep && s >= 0 && s - current <= kMaxSnapScale) {
        // The line follows the finger.
        _line->stopAllActions();
        _line->setScaleY(s);
    } else {
        Common::playSound(kSoundJump);
        runActionLineScaleY(s, _timeFactor);
    }
    return false;
}

void LineLayer::onLineLayerTouchEnded(Node*, QZTouchEvent*) {
    runActionLineScaleY(0, _timeFactor);
}

// Completes the line from any length, even 0, at the usual speed. If the release has already
// started the line shrinking, that action is untagged, so the tap still passes the check and
// runFinish stops it; if the tap comes first, _isCompleted makes the release do nothing.
void LineLayer::onClickEndStar(Node*, QZTouchEvent*) {
    if (!_isDrawedAble || _isCompleted || _line->getActionByTag(kTagLineScale)) return;
    Common::playSound(kSoundEndStar);
    const float d = _fullScale - _line->getScaleY();
    Common::playSound(kSoundJump);
    _star2->setEnabled(false, true);
    _isCompleted = true;
    runFinish(std::fabs(d) * _timeFactor);
}

// Callers set _isCompleted first, so that no touch or later frame starts a second finish. The tag
// goes on the whole sequence and therefore also covers the callback at its end.
void LineLayer::runFinish(float seconds) {
    _line->stopAllActions();
    Action* finish = Sequence::create(ScaleTo::create(seconds, 1, _fullScale),
                                      CallFunc::create([this] { onLineMoveEndPoint(); }));
    finish->setTag(kTagLineScale);
    _line->runAction(finish);
}

// ---------------------------------------------------------------- frames

void LineLayer::update(float) {
    const float y = _line->getScaleY();
    _tip->setVisible(false);
    if (y >= _fullScale) _line->setScaleY(_fullScale);
    if (y >= kTipShownFrom && y < _fullScale) {
        _tip->setVisible(true);
        _tip->setPosition(Vec2(_startPoint.x, _startPoint.y + y * _line->getContentSize().height));
        // The share is taken of the end point's height in the layer, not of the line's length.
        // With the stars at heights 50 and 450 the finish starts at 405, when the line is 355 of
        // 400 long; the rest is then covered in 0.1 s. _isCompleted keeps this from replacing a
        // finish that a tap started.
        if (_tip->getPosition().y >= kFinishShare * _endPoint.y && !_isCompleted) {
            _isCompleted = true;
            runFinish(0.1f);
        }
    }
    // Comes last, so that the picture is compared and drawn with this frame's clamped scale.
    visitRender();
}

void LineLayer::visitRender() {
    if (!_isDrawedAble && !_isCompleted) return;
    // The stars are scene nodes that can move on their own, so the cut-outs are placed anew before
    // the comparison below, which then notices the move.
    _cutOut1->setPosition(starInLayer(_star1));
    _cutOut2->setPosition(starInLayer(_star2));
    // The picture is drawn again only when what it shows has changed: a render-texture pass a line
    // a frame, for all ten lines of a picture, is most of the scene's frame on a software
    // rasteriser, while a line stands still most of the time.
    std::vector<float> drawnFrom;
    // Each of the four nodes gives 16 matrix values, its opacity and three colour channels, 80
    // numbers in all. An empty _drawnFrom can't equal such a list, so clearing it forces a redraw.
    drawnFrom.reserve(4 * 20);
    for (const Node* node : {static_cast<Node*>(_lineBg), static_cast<Node*>(_line),
                             static_cast<Node*>(_cutOut1), static_cast<Node*>(_cutOut2)}) {
        const Mat4& transform = node->getNodeToParentTransform();
        drawnFrom.insert(drawnFrom.end(), std::begin(transform.m), std::end(transform.m));
        const Color3B& color = node->getDisplayedColor();
        for (uint8_t channel : {node->getDisplayedOpacity(), color.r, color.g, color.b})
            drawnFrom.push_back(static_cast<float>(channel));
    }
    if (drawnFrom == _drawnFrom) return;
    _drawnFrom = std::move(drawnFrom);
    if (_sheet) {
        // This only places a request; the sheet draws it in its own update, or at once when
        // setSheet calls drawQueued. The node order matters, as the cut-outs must follow the line
        // they erase.
        _sheet->queue(_sheetIndex, {_lineBg, _line, _cutOut1, _cutOut2}, _render);
        return;
    }
    PaintComposer::drawInto(_render, true, {_lineBg, _line, _cutOut1, _cutOut2});
}

bool LineLayer::setSheet(LineSheet* sheet, size_t index) {
    if (!sheet || !_render) return false;
    const Rect region = sheet->getRegion(index);
    if (static_cast<int>(region.size.width) != _render->getPixelsWide() ||
        static_cast<int>(region.size.height) != _render->getPixelsHigh()) {
        Log::print(kTag, "%s: %s %d", "LineLayer::setSheet", "the region's size differs, line", _lineIndex);
        return false;
    }
    _sheet = sheet;
    _sheetIndex = index;
    // The region starts empty: the line is drawn there again when it shows at all.
    _drawnFrom.clear();
    if (_isDrawedAble || _isCompleted) {
        visitRender();
        sheet->drawQueued();
    }
    return true;
}

Image* LineLayer::newPictureImage() const {
    if (!_render) return nullptr;
    if (!_sheet) return _render->newImage(false);
    Image* whole = _sheet->getTarget()->newImage(false);
    if (!whole) return nullptr;
    const Rect region = _sheet->getRegion(_sheetIndex);
    const int x0 = static_cast<int>(region.origin.x), y0 = static_cast<int>(region.origin.y);
    const int w = static_cast<int>(region.size.width), h = static_cast<int>(region.size.height);
    Image* part = new (std::nothrow) Image();
    if (part && part->initWithSize(w, h, false)) {
        // Pixels take 4 bytes and the sheet's rows are wider than the region's, so each row is
        // copied by itself. In a sheet 408 wide with a region at x 208, row 1 starts at pixel 408
        // + 208 = 616.
        for (int row = 0; row < h; ++row)
            std::memcpy(part->getData() + static_cast<size_t>(row) * w * 4,
                        whole->getData() + (static_cast<size_t>(y0 + row) * whole->getWidth() + x0) * 4,
                        static_cast<size_t>(w) * 4);
    } else if (part) {
        part->release();
        part = nullptr;
    }
    whole->release();
    return part;
}

// ---------------------------------------------------------------- hand-over

void LineLayer::onLineMoveEndPoint() {
    Node* parent = getParent();
    // Without a next line no stars fly, and only the completed callback runs.
    if (_nextLine && parent && _star2->getParent()) {
        const Vec2 p =
            parent->convertToNodeSpace(_star2->getParent()->convertToWorldSpace(_star2->getPosition()));
        BezierConfig path;
        path.controlPoint1 = Vec2(-50, 550);
        path.controlPoint2 = Vec2(p.x + 100, p.y + 150);
        path.endPosition = p;
        // The flying stars keep the layer alive until they arrive.
        RefPtr<LineLayer> self(this);
        for (int i = 0; i < kFlyingStars; ++i) {
            ParticleSystem* star =
                PUtils::playParticle("starline001.plist", parent, Vec2(-150, 350), kFlyingZ, i);
            if (!star) continue;
            // Star i leaves after i * 0.07 s and flies for 0.35 s, so the first arrives at 0.35 s
            // and the last at 0.7 s.
            star->runAction(Sequence::create(
                DelayTime::create(static_cast<float>(i) * 0.07f), BezierTo::create(0.35f, path),
                CallFuncN::create([self](Node* n) { self->particleRunActionEnded(n); })));
        }
    }
    // Runs as soon as the line is full, before the flying stars arrive and before the next line is
    // drawable.
    doLineCompletedCallBack(this, nullptr);
}

void LineLayer::particleRunActionEnded(Node* particle) {
    if (!particle) return;
    const int tag = particle->getTag();
    if (tag == kFlyingStars - 1) {
        Common::playSound(kSoundArrived);
        PUtils::playParticle("starline002.plist", _star2->getParent(), _star2->getPosition(), kFlyingZ, -1);
        // _nextLine is read again after the wait, since it may have been reset or completed
        // meanwhile. It is not retained, so whoever sets it must keep that line alive or clear the
        // pointer.
        runAction(Sequence::create(DelayTime::create(0.35f), CallFunc::create([this] {
                                       if (!_nextLine || _nextLine->getIsCompleted()) return;
                                       setNewLightStarIntoLine(_star2);
                                       QZSprite* nextStar = _nextLine->getStar2();
                                       nextStar->setVisible(true);
                                       PUtils::playNodeScaleAni(nextStar, 2, 1.5f);
                                       _nextLine->setIsDrawedAble(true);
                                   })));
    }
    particle->stopAllActions();
    // Later stars linger for less time: tag 0 goes 0.6 s after its arrival, tag 5 after 0.1 s.
    particle->runAction(
        Sequence::create(DelayTime::create(0.6f - static_cast<float>(tag) * 0.1f), RemoveSelf::create()));
}

void LineLayer::setNewLightStarIntoLine(QZSprite* star) {
    Node* parent = star ? star->getParent() : nullptr;
    if (!parent) return;
    QZSprite* full = picture(kStarFullFile);
    QZSprite* ring = picture(kStarEmptyFile);
    if (!full || !ring) return;
    full->setScale(0.01f);
    full->setPosition(star->getPosition());
    // The star takes no taps until its entrance ends, 0.85 s later: 0.3 growing, 0.1 waiting, 0.25
    // turning back to size and 0.2 pulsing.
    full->setEnabled(false);
    parent->addChild(full, star->getLocalZOrder() + 2);
    ring->setPosition(star->getPosition());
    parent->addChild(ring, star->getLocalZOrder() + 1);

    auto pulse = [] { return Sequence::create(ScaleTo::create(0.1f, 0.8f), ScaleTo::create(0.1f, 1)); };
    full->runAction(Sequence::create(
        EaseBounceOut::create(ScaleTo::create(0.3f, 1.8f)), DelayTime::create(0.1f),
        Spawn::create(ScaleTo::create(0.25f, 1), RotateBy::create(0.25f, 360)),
        Spawn::create(pulse(), TargetedAction::create(ring, pulse())), CallFunc::create([full] {
            full->setEnabled(true);
            PUtils::playParticelFromNodeCenter("hint.plist", full, 10, -1);
        })));
    star->runActionFadeOut(0.3f, 0, false, 0, false);

    full->noClickMoveEffect();
    full->setTouchSwallowsTouches(false);
    // The handler holds the ring because each tap uses it; the full star itself comes in as the
    // handler's node, so it holds no reference to itself.
    RefPtr<QZSprite> keptRing(ring);
    full->setOnClick([keptRing](Node* node, QZTouchEvent*) {
        Common::playSound(kSoundLitStar);
        PUtils::playNodeWaveEffect(node, 1);
        PUtils::playNodeWaveEffect(keptRing.get(), 1);
    });
    _lightStars.pushBack(full);
    _lightStars.pushBack(ring);
}

void LineLayer::setCompletedStarFadeOut() {
    // The list is not emptied, so getLightStars still returns these sprites afterwards.
    for (QZSprite* sprite : _lightStars) {
        sprite->setEnabled(false, true);
        sprite->runActionFadeOut(1.5f, 0.5f, true, 0, false);
    }
}
