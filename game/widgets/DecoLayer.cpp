/*
 * Runs one hoop: set-up turns the hoop skeleton's bones into two lists of anchors, one for drops
 * and one for ornaments, and lays a pair of hidden rings over each anchor. Placing an item marks
 * its anchor as filled, restarts the rings so that only free anchors pulse, and then rates the
 * result. A drop stays in the scene as a node bound to its bone, while an ornament flies to its
 * bone, gives its texture to the hoop's slot and disappears. The undo history and the callers
 * share pointers to the anchors this object owns. The scene pointer may be null, in which case
 * stars are merely stored.
 */
#include "game/widgets/DecoLayer.h"

#include <algorithm>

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
#include "game/widgets/HintRings.h"
#include "game/widgets/RandomPlace.h"

using namespace engine;

namespace {

const char* const kTag = "QZUtils";
constexpr int kHoopZ = 100;
constexpr int kTip1Z = 900;
constexpr int kTip2Z = 901;
constexpr int kParticleZ = 100;
constexpr float kTipRestart = 1.5f;

// "aniClick" once, then "aniIdle" for ever on the same track.
void playClickThenIdle(QZSkeletonAnimation* skeleton) {
    if (!skeleton) return;
    skeleton->playAnimation("aniClick", false, 0);
    skeleton->addAnimation("aniIdle", true, 0, 0);
}
float randomTimeScale() {
    // With a draw between 0 and 1 the speed lies between 0.8 and 1.2 (0.5 gives 1.0), so drops
    // started together do not swing in step.
    return 0.8f + 0.4f * RandomEngine::random01();
}
void playParticleOn(const char* file, Node* parent, const Vec2& at, bool globalZ) {
    ParticleSystem* particle = PUtils::playParticle(file, parent, at, kParticleZ, -1);
    if (particle && globalZ) particle->setGlobalZOrder(kParticleZ);
}

}  // namespace

bool DecoLayer::s_firstCompletion = true;
int DecoLayer::s_ornamentParticle = 0;

DecoLayer* DecoLayer::create(QZLayer* layer, int index) {
    return createAndInit<DecoLayer>(layer, index);
}

DecoLayer::~DecoLayer() {
    // The two lists own the anchors. _history and _lastUndone point at the same objects and must
    // not delete them.
    for (MarkDrop* mark : _drops) delete mark;
    for (MarkDrop* mark : _ornaments) delete mark;
}

bool DecoLayer::init(QZLayer* layer, int index) {
    if (!QZLayer::init()) return false;
    s_firstCompletion = true;
    s_ornamentParticle = 0;
    _layer = layer;
    _index = index;
    if (!_layer) {
        Log::print(kTag, "%s: %s %d", "DecoLayer::init", "no host layer for style", index + 1);
        return false;
    }
    _layer->noClickMoveEffect();
    _layer->setOnClick([this](Node* node, QZTouchEvent* event) { onClickCircle(node, event); });
    // Also looks up the hoop, so the test for _circle comes after it; initDecoVec then uses
    // _circle without a test of its own.
    initDropVec();
    if (!_circle) {
        Log::print(kTag, "%s: %s%d", "DecoLayer::init", "no hoop skeleton image_", index + 1);
        return false;
    }
    initDecoVec();
    initCircleTips();
    return true;
}

void DecoLayer::initDropVec() {
    // Style numbers in the layout start at 1: index 0 looks for "image_1". A child that is missing
    // or of another type gives null, which makes init fail.
    _circle =
        dynamic_cast<QZSkeletonAnimation*>(_layer->getChildByName("image_" + std::to_string(_index + 1)));
    if (!_circle) return;
    // A step of zero seconds brings the bones up to date without advancing time, so the positions
    // read below are valid.
    _circle->update(0);
    // The first missing number ends the scan, so the bones must be numbered without a gap. The
    // free list holds list positions, not bone numbers: bone "001" gives 0.
    for (int b = 1;; ++b) {
        const std::string bone = QZUtils::stringAddInt("", b, 3);
        if (!_circle->findBone(bone)) break;
        const Vec2 at = _circle->getBoneWorldPosition(bone.c_str());
        _drops.push_back(new MarkDrop(bone, at.x, at.y));
        _freeDrops.push_back(b - 1);
    }
}

void DecoLayer::initDecoVec() {
    _circle->update(0);
    auto add = [this](const std::string& bone) {
        const Vec2 at = _circle->getBoneWorldPosition(bone.c_str());
        _ornaments.push_back(new MarkDrop(bone, at.x, at.y));
    };
    // The numbered bones start at 2. With "ornament2", "ornament3" and "ornament" the list keeps
    // that order and the free positions read 1, 2, 0.
    for (int b = 2; _circle->findBone("ornament" + std::to_string(b)); ++b) {
        add("ornament" + std::to_string(b));
        _freeOrnaments.push_back(b - 1);
    }
    if (_circle->findBone("ornament")) add("ornament");
    // The unnumbered ornament stands last in the list and first among the free ones, so the free
    // list holds every position once.
    if (!_ornaments.empty()) _freeOrnaments.push_back(0);
    if (_freeOrnaments.size() > _ornaments.size()) _freeOrnaments.pop_back();
}

void DecoLayer::initCircleTips() {
    std::vector<MarkDrop*> all(_drops);
    all.insert(all.end(), _ornaments.begin(), _ornaments.end());
    for (MarkDrop* mark : all) {
        // Anchors keep world positions, but the rings are children of the host layer and need its
        // coordinates.
        const Vec2 at = _layer->convertToNodeSpace(Vec2(mark->x, mark->y));
        for (int k = 0; k < 2; ++k) {
            QZSprite* tip = QZSprite::create(kTipFile, true);
            // A picture that fails to load leaves the anchor's tip null; startplayCircleAni then
            // skips that anchor.
            if (!tip) continue;
            tip->setPosition(at);
            tip->setOpacity(200);
            tip->setVisible(false);
            tip->saveCurrentProperties();
            _layer->addChild(tip, k == 0 ? kTip1Z : kTip2Z);
            (k == 0 ? mark->tip1 : mark->tip2) = tip;
        }
    }
}

// ---------------------------------------------------------------- entrance

void DecoLayer::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
    if (!_circle) return;
    // The callback keeps this hoop rather than reading _circle later, so a hoop swapped in during
    // the entrance is not touched by it. The idle starts 0.95 s after entry: 0.2 + 0.3 + 0.3 +
    // 0.15.
    QZSkeletonAnimation* hoop = _circle;
    hoop->setScale(0.01f);
    hoop->runAction(Sequence::create(DelayTime::create(0.2f),
                                     EaseBackOut::create(ScaleTo::create(0.3f, 1.2f)),
                                     EaseBackOut::create(ScaleTo::create(0.3f, 1)), DelayTime::create(0.15f),
                                     CallFunc::create([hoop] { hoop->playAnimation("aniIdle", true, 0); })));
}

void DecoLayer::playTheIntro() {
    _layer->setVisible(true);
    QZSkeletonAnimation* hoop = _circle;
    hoop->setOpacity(0);
    hoop->runAction(
        Sequence::create(FadeIn::create(0.3f), CallFunc::create([hoop] { playClickThenIdle(hoop); })));
}

void DecoLayer::seeThis(bool visible) {
    _layer->setVisible(visible);
}

// ---------------------------------------------------------------- tips

void DecoLayer::startplayCircleAni(float delay, bool drops) {
    // Filled anchors get no ring. The loops run as actions of this layer, not of the tips, which
    // is why stopping them goes through this layer as well.
    for (MarkDrop* mark : drops ? _drops : _ornaments)
        if (!mark->placed && mark->tip1 && mark->tip2)
            runAction(HintRings::createLoop(delay, mark->tip1, mark->tip2));
}

void DecoLayer::stopplayCircleAni(bool drops) {
    for (MarkDrop* mark : drops ? _drops : _ornaments) {
        // The drop and the ornament loops share the tag: one loop stops per anchor.
        stopActionByTag(HintRings::kTag);
        HintRings::stop(mark->tip1);
        HintRings::stop(mark->tip2);
    }
}

void DecoLayer::runCircleScaleAction(QZSprite* tip) {
    HintRings::pulse(tip);
}

void DecoLayer::restartTips(bool drops) {
    // The old loops stop first so that they do not pile up on the new ones. Callers must update
    // the anchor's placed flag before this call, because it decides which rings come back.
    stopplayCircleAni(drops);
    startplayCircleAni(kTipRestart, drops);
}

// ---------------------------------------------------------------- hoop, drops, ornaments

void DecoLayer::changeCircle(int, QZSkeletonAnimation* hoop) {
    // The same hoop has to be refused: the old hoop is removed further down, which would take the
    // new one out of the scene.
    if (!hoop || hoop == _circle) return;
    QZSkeletonAnimation* old = _circle;
    const Vec2 target = old->getPosition();
    if (hoop->getUserData() == kTappedMark) {
        hoop->setPosition(target);
    } else {
        // The world position is read while the hoop still has its former parent, and turned into
        // the host layer's coordinates for the flight to the old hoop's place.
        hoop->setPosition(_layer->convertToNodeSpace(PUtils::getPositionWorld(hoop)));
        hoop->runAction(MoveTo::create(0.2f, target));
    }
    PUtils::addQZChildToAnotherParent(hoop, _layer, kHoopZ);
    // Drops already hanging go over to the new hoop rather than leave with the old one, so that no
    // anchor keeps a node that is gone.
    for (MarkDrop* mark : _drops) {
        if (!mark->node) continue;
        old->removeBindNode(mark->node);
        PUtils::addQZChildToAnotherParent(mark->node, hoop, kHoopZ);
        hoop->bindNodeToBone(mark->node, mark->name);
    }
    old->removeFromParent();
    _circle = hoop;
    // For a tapped hoop this is the final place; for a dragged one it is the point of release,
    // since its flight has only just been started.
    playParticleOn("particles/dream.plist", _layer, hoop->getPosition(), false);
    Common::playSound("P002:007");
    playDropAni();
    playClickThenIdle(hoop);
    if (_scene) _scene->showNextButton(true, 0);
}

void DecoLayer::changeDrop(QZSkeletonAnimation* drop, MarkDrop* anchor, int n) {
    if (!drop || !anchor) return;
    drop->setTimeScale(randomTimeScale());
    playClickThenIdle(drop);
    // The burst belongs 150 units below the drop in world space: a drop at height 600 gets it at
    // 450. Converting that point back into the drop's own space allows for the drop's scale and
    // rotation.
    const Vec2 below = PUtils::getPositionWorld(drop) - Vec2(0, 150);
    playParticleOn("particles/drop.plist", drop, drop->convertToNodeSpace(below), false);
    Common::playSound("P002:008");

    PUtils::addQZChildToAnotherParent(drop, _circle, kHoopZ);
    // The former drop is unbound before it leaves the scene. A drop put back on its own anchor is
    // exempt, or it would remove itself.
    if (anchor->node && anchor->node != drop) {
        _circle->removeBindNode(anchor->node);
        anchor->node->removeFromParent();
    }
    _circle->bindNodeToBone(drop, anchor->name);
    anchor->node = drop;
    anchor->index = n;
    // Set before the two calls below, which both read it: one to leave this anchor without a ring,
    // the other to count the drops.
    anchor->placed = true;
    restartTips(true);
    comment(false);
}

void DecoLayer::changeDeco(int n, Node* ornament, MarkDrop* anchor) {
    if (!ornament || !anchor) return;
    // A dragged ornament keeps its place on screen when it becomes a child of the hoop, so its
    // flight starts where the finger let go.
    if (ornament->getUserData() != kTappedMark)
        ornament->setPosition(_circle->convertToNodeSpace(PUtils::getPositionWorld(ornament)));
    PUtils::addQZChildToAnotherParent(ornament, _circle, kHoopZ);
    anchor->node = ornament;
    anchor->index = n;
    // The anchor counts as filled from here on, although the picture reaches the slot only when
    // the flight of addDeco ends.
    anchor->placed = true;
    addDeco(ornament, anchor);
    ++_ornamentCount;
    Common::playSound("P002:009");
    if (_scene) _scene->showNextButton(true, 0);
    restartTips(false);
    comment(true);
}

void DecoLayer::addDeco(Node* ornament, MarkDrop* anchor) {
    // Measured in the hoop's own space, which suits the ornament because it is already the hoop's
    // child.
    const Vec2 at = _circle->getBonePosition(anchor->name.c_str());
    auto land = CallFunc::create([this, ornament, anchor, at] {
        // The counter makes the two effects alternate: counts 0 and 2 give the first, 1 and 3 the
        // second.
        const char* particle =
            s_ornamentParticle % 2 == 0 ? "particles/magic.plist" : "particles/tapphotos.plist";
        ++s_ornamentParticle;
        playParticleOn(particle, _circle, at, true);
        if (auto* sprite = dynamic_cast<Sprite*>(ornament))
            _circle->setSlotTexture(anchor->name.c_str(), sprite->getTexture());
        // Each anchor stands in the history once, at its newest placement: an undo then always
        // clears a placed ornament.
        _history.erase(
            std::remove_if(_history.begin(), _history.end(),
                           [anchor](const Mark* m) { return m->x == anchor->x && m->y == anchor->y; }),
            _history.end());
        _history.push_back(anchor);
        // Another ornament may have been put on this anchor during the 0.3 s flight; its pointer
        // must then stay.
        if (anchor->node == ornament) anchor->node = nullptr;
        // Stands last because this callback belongs to an action of the ornament itself, and the
        // node may be gone afterwards.
        ornament->removeFromParent();
    });
    ornament->runAction(Sequence::create(MoveTo::create(0.3f, at), land));
}

void DecoLayer::removeMark() {
    // An ornament enters the history when it lands, so one still in flight is not undone here.
    // With A and then B landed, the first undo clears B and the second A.
    if (_history.empty()) return;
    Mark* mark = _history.back();
    _history.pop_back();
    _lastUndone = mark;
    mark->index = -1;
    mark->placed = false;
    mark->node = nullptr;
    _circle->clearSlotTexture(mark->name.c_str());
    // Follows the reset of placed, so the freed anchor pulses again.
    restartTips(false);
}

// ---------------------------------------------------------------- anchors for tapped items

MarkDrop* DecoLayer::getRandomDrop(int n) {
    return pickRandomPlace(_drops, _freeDrops, n);
}

MarkDrop* DecoLayer::getRandomPoint(int n) {
    return pickRandomPlace(_ornaments, _freeOrnaments, n);
}

MarkDrop* DecoLayer::isDropCollidedWithCircle(Node* node) {
    if (!node) return nullptr;
    const Rect box = QZUtils::calculateAABBInWorld(node);
    const float h = node->getBoundingBox().size.height;
    // Only the upper part of the drop can catch an anchor. An unscaled box at (100, 200) of 80 by
    // 120 becomes x 115 to 180 and y 260 to 350: 15 off the left side, the lower half gone and 30
    // added above the top.
    const Rect narrowed(box.origin.x + 15, box.origin.y + h / 2, box.size.width - 15, h / 2 + 30);
    // The first match in bone order wins. Filled anchors match too, which lets a dragged drop
    // replace the one hanging there.
    for (MarkDrop* mark : _drops)
        if (narrowed.containsPoint(Vec2(mark->x, mark->y))) return mark;
    return nullptr;
}

MarkDrop* DecoLayer::isDecoCollidedWithCircle(Node* node) {
    if (!node) return nullptr;
    const Rect box = QZUtils::calculateAABBInWorld(node);
    for (MarkDrop* mark : _ornaments)
        if (box.containsPoint(Vec2(mark->x, mark->y))) return mark;
    return nullptr;
}

// ---------------------------------------------------------------- rating

int DecoLayer::placedDrops() const {
    return static_cast<int>(
        std::count_if(_drops.begin(), _drops.end(), [](const MarkDrop* m) { return m->placed; }));
}

void DecoLayer::setProgressState(int stars) {
    _progressState = stars;
    if (_scene) _scene->setProgressStarNum(stars, true, true);
}

void DecoLayer::comment(bool ornament) {
    const int placed = placedDrops();
    // Without the test for an empty list, a hoop without drop bones would count as complete, since
    // 0 equals 0.
    const bool all = !_drops.empty() && placed == static_cast<int>(_drops.size());
    if (ornament) {
        if (all && _ornamentCount > 2) setProgressState(3);
        return;
    }
    // The order of the branches matters. On a hoop of five, the first drop gives one star, the
    // second changes nothing, the third gives two stars and the Next button, the fourth changes
    // nothing, and the fifth gives two stars and the celebration.
    if (placed == 1) {
        setProgressState(1);
    } else if (all) {
        setProgressState(2);
        if (_scene) _scene->showNextButton(true, 0);
        if (s_firstCompletion) {
            // Cleared when the celebration is scheduled, not when it plays, so replacing a drop
            // during the half second cannot schedule a second one.
            s_firstCompletion = false;
            runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                           playClickThenIdle(_circle);
                                           playDropAni();
                                           Common::playSound("P002:014");
                                           Common::playSound("P002:010");
                                       })));
        }
    } else if (placed == 3) {
        setProgressState(2);
        if (_scene) _scene->showNextButton(true, 0);
    }
}

// ---------------------------------------------------------------- taps and poses

void DecoLayer::onClickCircle(Node* node, QZTouchEvent* event) {
    doEventClickCircleCallBack(node, event);
}

void DecoLayer::doEventClickCircleCallBack(Node* node, QZTouchEvent* event) {
    if (!QZUtils::canClick("clickCircle", 1200)) return;
    // A tap during the click animation is dropped, so the animation is not restarted halfway.
    if (_circle->getPlayingAnimationName(0) == "aniClick") return;
    playParticleOn("dreamclick.plist", _layer, _circle->getPosition(), true);
    playClickThenIdle(_circle);
    playDropAni();
    Common::playSound(placedDrops() > 0 ? "P002:010" : "P002:015");
    if (_clickCircleCallBack) _clickCircleCallBack(node, event);
}

void DecoLayer::playDropAni() {
    for (MarkDrop* mark : _drops) {
        auto* drop = mark->placed ? dynamic_cast<QZSkeletonAnimation*>(mark->node) : nullptr;
        if (!drop) continue;
        drop->setTimeScale(randomTimeScale());
        playClickThenIdle(drop);
    }
}

void DecoLayer::setPose() {
    // The anchors are read when the delay is over, so drops placed or replaced during those 0.8 s
    // are included and no old node is kept.
    runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this] {
                                   for (MarkDrop* mark : _drops) {
                                       auto* drop = mark->placed
                                                        ? dynamic_cast<QZSkeletonAnimation*>(mark->node)
                                                        : nullptr;
                                       if (!drop) continue;
                                       drop->setToSetupPose();
                                       // Without this the running animation would move the drop
                                       // out of the set-up pose at the next update.
                                       drop->clearTracks();
                                   }
                               })));
}
