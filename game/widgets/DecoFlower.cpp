/*
 * Runs a garland on which flowers are put onto numbered places and decorations are then stuck onto
 * those flowers. The places are collected from the wreath layer by child name during init;
 * showFlower then pulses the base, opens the panel and starts the hints on empty places. A flower
 * goes through a hit test or a random pick to changeFlower, which fills the place, restarts the
 * hints and rates the result. A decoration goes through changeDeco, which also wires its touch
 * callbacks, so that later drags are sampled by calc and end in onTouchEndDeco, either staying or
 * being flung off. The base's user tag works as a shared busy flag that blocks hits while the base
 * pulses.
 */
#include "game/widgets/DecoFlower.h"

#include <cmath>
#include <set>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/RandomEngine.h"
#include "engine/render/ParticleSystem.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/MarkDeco.h"
#include "game/widgets/MarkFlower.h"
#include "game/widgets/ParaMove.h"
#include "game/widgets/RandomPlace.h"
#include "game/widgets/ScrollLayer.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/Slot.h"

using namespace engine;

namespace {

const char* const kTag = "QZUtils";
const char* const kBox = "box01";
constexpr int kFlowerZ = 100;
constexpr int kDecoZ = 200;
constexpr int kParticleZ = 100;
constexpr float kMinPower = 200;

std::string twoDigits(const char* prefix, int n) {
    return QZUtils::stringAddInt(prefix, n, 2);
}
// Whether the node-space point lies in the polygon of the skeleton's "box01" slot.
bool onFlowerBox(QZSkeletonAnimation* flower, const Vec2& point) {
    // A slot without a current attachment counts as a miss. The attachment found here also picks
    // the right polygon below, since one skeleton may have several boxes.
    const skel::Slot* slot = flower->findSlot(kBox);
    const skel::Attachment* box = slot ? slot->getAttachment() : nullptr;
    if (!box) return false;
    // The bounds are refreshed on every test because the flower may have moved through its
    // animation since the last one.
    const skel::SkeletonBounds& bounds = flower->updateBounds();
    for (size_t i = 0; i < bounds.getCount(); ++i)
        if (bounds.getBox(i) == box)
            return skel::SkeletonBounds::polygonContainsPoint(bounds.getPolygon(i), point.x, point.y);
    return false;
}

}  // namespace

// These four are shared by all instances; init resets them, so each new garland plays its
// first-time sounds again and restarts the particle cycles.
bool DecoFlower::s_firstFlowerSound = true;
bool DecoFlower::s_firstDecoSound = true;
int DecoFlower::s_flowerParticle = 0;
int DecoFlower::s_decoParticle = 0;

DecoFlower* DecoFlower::create(QZLayer* wreathLayer) {
    return createAndInit<DecoFlower>(wreathLayer);
}

DecoFlower::~DecoFlower() {
    for (MarkFlower* place : _places) delete place;
}

// Fails without a layer or a "base" picture. The other methods use _base unchecked, so they rely
// on this test having passed.
bool DecoFlower::init(QZLayer* wreathLayer) {
    if (!QZLayer::init() || !wreathLayer) return false;
    s_firstFlowerSound = true;
    s_firstDecoSound = true;
    s_flowerParticle = 0;
    s_decoParticle = 0;
    initFlower(wreathLayer);
    if (!_base) {
        Log::print(kTag, "%s: %s", "DecoFlower::init", "the wreath layer has no base picture");
        return false;
    }
    return true;
}

void DecoFlower::initFlower(QZLayer* wreathLayer) {
    _wreathLayer = wreathLayer;
    _base = dynamic_cast<QZSprite*>(wreathLayer->getChildByName("base"));
    if (!_base) return;
    _base->setOnClick([this](Node* node, QZTouchEvent* event) { onClickGarland(node, event); });
    _base->noClickMoveEffect();
    // Numbering starts at 1 and ends at the first missing flower: with flowers 1, 2 and 4 only two
    // places are made. Tip and note may be missing, so their users check for null.
    for (int n = 1;; ++n) {
        Node* flower = wreathLayer->getChildByName(twoDigits("flower", n));
        if (!flower) break;
        auto* place = new MarkFlower();
        place->node = flower;
        place->tip = wreathLayer->getChildByName(twoDigits("tip_", n));
        place->note = wreathLayer->getChildByName(twoDigits("note_", n));
        // The placeholder flower stays hidden but is still needed: changeFlower takes the position
        // and rotation of the place from it.
        for (Node* node : {place->node, place->tip, place->note})
            if (node) node->setVisible(false);
        if (place->tip) place->tip->setTag(n);
        _places.push_back(place);
        // Free places are stored as indexes into _places, from 0, while the names and tip tags
        // count from 1.
        _freePlaces.push_back(n - 1);
    }
}

void DecoFlower::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

// ---------------------------------------------------------------- opening, hints, base

void DecoFlower::pulseBase(int times, float userTagAfter) {
    // Scaling goes to and from the saved scale, not the current one, so a pulse started in the
    // middle of another still ends at the saved size.
    const float sx = _base->getSavedScaleX();
    const float sy = _base->getSavedScaleY();
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < times; ++i) {
        steps.push_back(ScaleTo::create(0.15f, 1.1f * sx, 1.1f * sy));
        steps.push_back(ScaleTo::create(0.15f, sx, sy));
    }
    QZSprite* base = _base;
    // A negative userTagAfter leaves the tag alone. Otherwise the tag is set after the last step,
    // for example after 3 * 2 * 0.15 = 0.9 s for three pulses.
    if (userTagAfter >= 0)
        steps.push_back(CallFunc::create([base, userTagAfter] { base->setUserTag(userTagAfter); }));
    _base->runAction(Sequence::create(steps));
}

void DecoFlower::showFlower() {
    QZSprite* base = _base;
    const float sx = base->getSavedScaleX();
    const float sy = base->getSavedScaleY();
    // The two pulses end at 0.2 + 4 * 0.15 = 0.8 s, when particle and sound start. The panel opens
    // a second later, at 1.8 s, and the hints follow 3 s after that.
    base->runAction(Sequence::create(
        DelayTime::create(0.2f), ScaleTo::create(0.15f, 1.1f * sx, 1.1f * sy), ScaleTo::create(0.15f, sx, sy),
        ScaleTo::create(0.15f, 1.1f * sx, 1.1f * sy), ScaleTo::create(0.15f, sx, sy),
        CallFunc::create([this] {
            ParticleSystem* particle = PUtils::playParticle("particles/magic003.plist", _wreathLayer,
                                                            _base->getPosition(), kParticleZ, -1);
            if (particle) particle->setGlobalZOrder(kParticleZ);
            Common::playSound("P006:012");
        }),
        DelayTime::create(1), CallFunc::create([this] {
            if (_panel) _panel->show(0.5f, 65);
            startplayCircleAni(3);
        })));
}

void DecoFlower::startplayCircleAni(float delay) {
    for (MarkFlower* place : _places) {
        Node* note = place->note;
        if (place->placed || !note) continue;
        // The delay runs as an action of the note itself, so stopplayCircleAni cancels a hint that
        // is still waiting as well as one already playing.
        note->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([note] {
                                             note->setVisible(true);
                                             PUtils::playNodeCircleTipForever(note, 5, 0.3f, false);
                                         })));
    }
}

void DecoFlower::stopplayCircleAni() {
    for (MarkFlower* place : _places) {
        if (!place->note) continue;
        place->note->stopAllActions();
        place->note->setVisible(false);
    }
}

// While this holds, isFlowerCutWithRect and isDecoCollided report no hit.
bool DecoFlower::isBaseBusy() const {
    return _base->getUserTag() == kBaseBusy;
}

void DecoFlower::onClickGarland(Node*, QZTouchEvent*) {
    // The 1200 ms limit is longer than the 0.9 s pulse below, so one pulse is over before the next
    // click counts.
    if (!QZUtils::canClick("clickGarland", 1200)) return;
    Common::playSound("P006:019");
    PUtils::playNodeScaleAni(_base, 1, 1.5f);
    _base->setUserTag(kBaseBusy);
    pulseBase(3, 50);
}

// ---------------------------------------------------------------- flowers

MarkFlower* DecoFlower::isFlowerCutWithRect(Node* node) {
    if (!node || isBaseBusy()) return nullptr;
    // Filled places are tested too, so a flower dropped on one can replace the flower there. The
    // first match in place order wins.
    for (MarkFlower* place : _places)
        if (place->tip && PUtils::isOneCollideWithOne(place->tip, node, 50, 50, -100, -100)) return place;
    return nullptr;
}

MarkFlower* DecoFlower::getRandomMark(int item) {
    return pickRandomPlace(_places, _freePlaces, item);
}

void DecoFlower::changeFlower(Node* flower, MarkFlower* place, int item) {
    if (!flower || !place) return;
    Node* previous = place->node;
    // The target is worked out in the base's space because the base becomes the flower's parent
    // below. It must be read before the previous node is removed.
    const Vec2 target = previous ? _base->convertToNodeSpace(PUtils::getPositionWorld(previous)) : Vec2();
    const float rotation = previous ? previous->getRotation() : 0;
    // A tapped flower appears directly on its place; a dragged one starts from where it was
    // released and glides there in 0.2 s.
    if (flower->getUserData() == kTappedMark) {
        flower->setPosition(target);
        flower->setRotation(rotation);
    } else {
        flower->setPosition(_base->convertToNodeSpace(PUtils::getPositionWorld(flower)));
        flower->setScale(1);
        flower->runAction(Spawn::create(MoveTo::create(0.2f, target), RotateTo::create(0.2f, rotation)));
    }
    PUtils::addQZChildToAnotherParent(flower, _base, kFlowerZ);
    // The node may already be the one on this place; it must then not be removed.
    if (previous && previous != flower) previous->removeFromParent();
    place->node = flower;
    place->index = item;
    // Must be set before the hints restart and before comment(), which both read it; otherwise the
    // filled place would be hinted again and not counted.
    place->placed = true;

    stopplayCircleAni();
    startplayCircleAni(1.5f);
    static const char* const kParticles[] = {"particles/garland001.plist", "particles/garland002.plist",
                                             "particles/garland003.plist"};
    PUtils::playParticle(kParticles[s_flowerParticle++ % 3], flower, Vec2(), kParticleZ, -1);
    PUtils::playParticle("particles/huahuan.plist", flower, Vec2(), kParticleZ, -1);
    Common::playSound("P006:013");
    if (s_firstFlowerSound) {
        s_firstFlowerSound = false;
        Common::playSound("P006:015");
    }
    comment();
}

// Rates the garland once five places are filled, and again at each later replacement. With five
// places, items 1, 2, 3, 4, 5 give five kinds and 3 stars; items 1, 2, 2, 4, 5 give four kinds and
// 2 stars.
void DecoFlower::comment() {
    int placed = 0;
    std::set<int> kinds;
    for (const MarkFlower* place : _places) {
        if (!place->placed || place->index < 0) continue;
        ++placed;
        kinds.insert(place->index);
    }
    if (placed != 5) return;
    setProgressState(static_cast<int>(kinds.size()) == static_cast<int>(_places.size()) ? 3 : 2);
    if (_scene) _scene->showNextButton(true, 0);
}

// The scene's star count takes precedence; the own copy answers only when there is no scene.
int DecoFlower::getProgressState() const {
    return _scene ? _scene->getProgressStarNum() : _progressState;
}

void DecoFlower::setProgressState(int stars) {
    _progressState = stars;
    if (_scene) _scene->setProgressStarNum(stars, true, true);
}

// ---------------------------------------------------------------- decorations

std::unique_ptr<MarkDeco> DecoFlower::isPosCollidedWithSke(const Vec2& world) {
    std::unique_ptr<MarkDeco> hit;
    for (MarkFlower* place : _places) {
        auto* flower = place->placed ? dynamic_cast<QZSkeletonAnimation*>(place->node) : nullptr;
        if (!flower || !onFlowerBox(flower, flower->convertToNodeSpace(world))) continue;
        hit = std::make_unique<MarkDeco>(kBox, world);
        hit->setUserData(flower);
    }
    return hit;
}

std::unique_ptr<MarkDeco> DecoFlower::isDecoCollided(Node* node) {
    if (!node || isBaseBusy()) return nullptr;
    return isPosCollidedWithSke(PUtils::getPositionWorld(node));
}

// Tests the tip areas instead of the flowers' polygons, and does not look at the busy flag. On a
// hit the tip is also stored as the node's user object.
Node* DecoFlower::isDecoCollidedWithFlower(Node* node) {
    if (!node) return nullptr;
    for (int n = 1;; ++n) {
        Node* tip = _wreathLayer->getChildByName(twoDigits("tip_", n));
        if (!tip) return nullptr;
        if (PUtils::isOneCollideWithOne(tip, node, 0, 0, 0, 0)) {
            node->setUserObject(tip);
            return tip;
        }
    }
}

// Draws random world points in the layer's box until one lies on a flower. With origin x 100,
// width 400 and a draw of 0.25, x is 200. The draws are limited, so a garland without skeleton
// flowers ends in null rather than an endless loop.
std::unique_ptr<MarkDeco> DecoFlower::getRandomDeco(int) {
    const Rect box = QZUtils::calculateAABBInWorld(_wreathLayer);
    for (int draw = 0; draw < kMaxDecoDraws; ++draw) {
        const Vec2 point(box.origin.x + RandomEngine::random01() * box.size.width,
                         box.origin.y + RandomEngine::random01() * box.size.height);
        if (std::unique_ptr<MarkDeco> mark = isPosCollidedWithSke(point)) return mark;
    }
    Log::print(kTag, "%s: %s", "getRandomDeco", "no place on the flowers for a decoration");
    return nullptr;
}

bool DecoFlower::changeDeco(Node* decoration, const MarkDeco* mark, int item) {
    if (!decoration) return false;
    auto* sprite = dynamic_cast<QZSprite*>(decoration);
    // A decoration that is no QZSprite, or that the panel's stack does not take, is removed from
    // its parent and not counted.
    if (!sprite || (_panel && !_panel->addNodeIntoStack(sprite))) {
        decoration->removeFromParent();
        return false;
    }
    ++_decoNum;
    // Has to be read before setUserData(item) below overwrites the tap mark. A tapped decoration
    // goes to the mark's world point, a dragged one stays where it was released.
    const bool tapped = decoration->getUserData() == kTappedMark && mark;
    const Vec2 world = tapped ? Vec2(mark->x, mark->y) : PUtils::getPositionWorld(decoration);
    decoration->setPosition(_base->convertToNodeSpace(world));
    PUtils::addQZChildToAnotherParent(decoration, _base, kDecoZ);
    decoration->setUserData(item);
    decoration->setScale(1);
    sprite->setMoveAble(true);
    sprite->noClickMoveEffect();
    sprite->setOnTouchAble([this](Node* node, QZTouchEvent* event) { return onTouchAbleDeco(node, event); });
    sprite->setOnTouchEnded([this](Node* node, QZTouchEvent* event) { onTouchEndDeco(node, event); });

    PUtils::playNodeWaveEffect(decoration, 1);
    const char* particle =
        s_decoParticle++ % 2 == 0 ? "particles/naildeco001.plist" : "particles/naildeco002.plist";
    if (ParticleSystem* system =
            PUtils::playParticle(particle, _base, decoration->getPosition(), kParticleZ, -1))
        system->setGlobalZOrder(kParticleZ);
    Common::playSound("P006:016");
    if (s_firstDecoSound) {
        s_firstDecoSound = false;
        Common::playSound("P006:017");
    }
    if (_scene) _scene->showNextButton(true, 0);
    return true;
}

void DecoFlower::minusDeco() {
    if (_decoNum > 0) --_decoNum;
}

void DecoFlower::endSchedule() {
    unschedule("calc");
    _dragged = nullptr;
}

// Keeps the latest position and time of the drag; onTouchEndDeco computes direction and speed from
// these, not from the moment of release.
void DecoFlower::calc(float) {
    if (!_dragged) return;
    _lastPosition = PUtils::getPositionWorld(_dragged.get());
    _lastSampleTime = QZUtils::millisecond();
}

bool DecoFlower::onTouchAbleDeco(Node* node, QZTouchEvent*) {
    _dragged = node;
    _touchStartTime = QZUtils::millisecond();
    // Starting the sample at the touch itself makes elapsed time and distance zero if the release
    // comes before the first calc.
    _lastSampleTime = _touchStartTime;
    _startPosition = PUtils::getPositionWorld(node);
    _lastPosition = _startPosition;
    // Lifts the touched decoration above those touched before it; the release puts it back to
    // kDecoZ.
    node->setLocalZOrder(++_decoZOrder);
    if (QZUtils::canClick("clickFlowerDeco", 500)) PUtils::playNodeWaveEffect(node, 1);
    schedule([this](float dt) { calc(dt); }, 0, "calc");
    return true;
}

void DecoFlower::onTouchEndDeco(Node* node, QZTouchEvent*) {
    node->setLocalZOrder(kDecoZ);
    const float direction = PUtils::getDegree(_lastPosition, _startPosition);
    const float elapsed = static_cast<float>(_lastSampleTime - _touchStartTime);
    // A release in the millisecond of the touch (before any sample) has no speed: the least fling.
    float power = elapsed > 0 ? 320 * _startPosition.distance(_lastPosition) / elapsed : kMinPower;
    // Power is 320 times the distance per millisecond, with a floor of 200: 300 units in 400 ms
    // give 240, while 100 units in 400 ms give 80 and are raised to 200.
    if (!std::isfinite(power) || power < kMinPower) power = kMinPower;
    // Still on a flower or a tip area: the decoration stays where it was dropped and only the
    // sampling ends.
    if (isDecoCollided(node) || isDecoCollidedWithFlower(node)) {
        endSchedule();
        return;
    }
    auto* sprite = dynamic_cast<QZSprite*>(node);
    // Undoes what changeDeco did on acceptance, the stack entry and the count, before the
    // decoration flies off.
    if (_panel && sprite) _panel->deleteNodeFromInStack(sprite, false);
    minusDeco();
    // The user data is the item number that changeDeco stored; item 10 has a sound of its own.
    if (node->getUserData() == 10) Common::playSound("P006:014");
    ScrollLayer* panel = _panel;
    // The panel is disabled for the 0.7 s flight and enabled again before the 0.5 s fade. Sampling
    // ends after the fade, and the node removes itself last because the earlier steps run as its
    // own actions.
    node->runAction(Sequence::create(CallFunc::create([panel] {
                                         if (panel) panel->setEnabled(false, true);
                                     }),
                                     ParaMove::create(0.7f, power, direction), CallFunc::create([panel] {
                                         if (panel) panel->setEnabled(true, true);
                                     }),
                                     FadeOut::create(0.5f), CallFunc::create([this] { endSchedule(); }),
                                     RemoveSelf::create(true)));
}
