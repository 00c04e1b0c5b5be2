/*
 * Runs preset animations on scene nodes, adds particle systems, tests distance and overlap in
 * world space, samples image pixels and attaches touch callbacks to layout nodes. An effect builds
 * its action chain, hands it to the node and returns at once; the node then plays it. Effects with
 * a fixed tag either stop the earlier action of that tag or leave it running and do nothing.
 * Bounce and pulse work from the scale saved in the QZBase mix-in, not from the current one, so
 * save a node's properties while it is at rest, as the touch wiring does in its last step.
 */
#include "game/shell/PUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "framework/actions/QZActionSetEnabled.h"
#include "framework/painting/QZGraphics.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"

using namespace engine;

// Names the file the next call plays: -1 the first, 1 the second, any other value the third.
int PUtils::s_prePlayParticleIndex = -1;

namespace {

constexpr float kBouncePassFactor = 4.667f;  // four steps of t and a settle of 0.667 t

// Builds six steps of 0.15 s, 0.9 s in all. Ending at `from` lets the chain repeat without a jump
// in scale.
Sequence* threePulses(float from, float to) {
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < 3; ++i) {
        steps.push_back(ScaleTo::create(0.15f, to));
        steps.push_back(ScaleTo::create(0.15f, from));
    }
    return Sequence::create(steps);
}

// Returns the action it was given so the tag can be set inside the runAction call. stopActionByTag
// and getActionByTag find the effect again by this tag.
Action* tagged(Action* action, int tag) {
    action->setTag(tag);
    return action;
}

// Checks the direct children before going deeper, so a direct child wins over a namesake nested
// inside an earlier sibling. Below that level it searches one child's subtree after another. The
// root's own name is not compared, and a null root gives null.
Node* findByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (Node* child : root->getChildren()) {
        if (child->getName() == name) return child;
    }
    for (Node* child : root->getChildren()) {
        if (Node* found = findByName(child, name)) return found;
    }
    return nullptr;
}

// A node's position is expressed in its parent's space, so the parent does the conversion. Without
// a parent the position is taken as world space already. `node` must not be null.
Vec2 worldPositionOf(Node* node) {
    Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// A mix-in node with a non-zero saved position goes back there before a positional effect.
void resetToSavedPosition(Node* node) {
    QZBase* base = QZBase::convertToQZBase(node);
    if (base && base->getSavedPosition().lengthSquared() != 0.0f) node->setPosition(base->getSavedPosition());
}

}  // namespace

// --- effects ---

float PUtils::playItemBounceEffect(Node* node, float t) {
    return playItemBounceEffect(node, 1, t);
}

float PUtils::playItemBounceEffect(Node* node, int times, float t) {
    QZBase* base = QZBase::convertToQZBase(node);
    // With t = 0.3 and two passes this is 2 * 4.667 * 0.3, about 2.8 s. The factor must follow the
    // step lengths of the sequence below, or callers that wait for the returned time will be out
    // of step.
    const float seconds = static_cast<float>(times) * kBouncePassFactor * t;
    if (!base || times <= 0) return seconds;
    node->stopActionByTag(kTagBounce);
    // Starting from the saved scale keeps an interrupted bounce from becoming the new base size. A
    // saved scale of 0.5 goes through 0.6, 0.4, 0.55 and 0.45 and settles at 0.5.
    const float s = base->getSavedScale();
    auto* pass = Sequence::create(ScaleTo::create(t, 1.2f * s), ScaleTo::create(t, 0.8f * s),
                                  ScaleTo::create(t, 1.1f * s), ScaleTo::create(t, 0.9f * s),
                                  ScaleTo::create(0.667f * t, s));
    node->runAction(tagged(Repeat::create(pass, static_cast<unsigned>(times)), kTagBounce));
    return seconds;
}

// The targets are absolute, so a node with a scale far from 1 is pulled to about 1;
// playBubbleEffectWithCurrentScale keeps its size. Every other action on the node is stopped
// first, tagged or not.
void PUtils::playBubbleEffect(Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(1.0f, 0.95f, 1.0f), ScaleTo::create(1.0f, 1.0f, 0.95f))));
}

void PUtils::playBubbleEffectWithCurrentScale(Node* node) {
    if (!node) return;
    // The scale at the moment of the call becomes the base, so call this while the node is at
    // rest. A node at (2, 1) swings between (1.9, 1) and (2, 0.95).
    const float sx = node->getScaleX();
    const float sy = node->getScaleY();
    node->stopAllActions();
    node->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(1.0f, 0.95f * sx, sy), ScaleTo::create(1.0f, sx, 0.95f * sy))));
}

void PUtils::playNodeWaveEffect(Node* node, int times) {
    QZBase* base = QZBase::convertToQZBase(node);
    // The running-wave test has to come before stopAllActions, which would otherwise cut the wave
    // off and start it afresh.
    if (!base || times <= 0 || node->getActionByTag(kTagWave)) return;
    node->stopAllActions();
    // The four turns add up to zero, so each 0.8 s swing ends at the angle it began with. Three
    // swings and the 0.2 s lead-in last 2.6 s.
    auto* swing =
        Repeat::create(Sequence::create(RotateBy::create(0.2f, 10.0f), RotateBy::create(0.2f, -10.0f),
                                        RotateBy::create(0.2f, -10.0f), RotateBy::create(0.2f, 10.0f)),
                       static_cast<unsigned>(times));
    // The swings are relative, so the node is first turned to its saved rotation; an action
    // stopped halfway could otherwise leave a tilt that the wave would keep. The tag covers the
    // whole sequence, lead-in included.
    node->runAction(
        tagged(Sequence::create(RotateTo::create(0.2f, base->getSavedRotation()), swing), kTagWave));
}

void PUtils::playSuspenEffect(Node* node) {
    if (!node) return;
    node->stopActionByTag(kTagFloat);
    // The float is made of relative moves, and the one just stopped may have left the node partway
    // up. Going back to the saved position first keeps restarts from shifting it higher.
    resetToSavedPosition(node);
    node->runAction(tagged(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, Vec2(0, 15)),
                                                                  MoveBy::create(1.0f, Vec2(0, -15)))),
                           kTagFloat));
}

// The wait is itself an action on the node, so stopping all the node's actions before `delay` has
// passed also cancels the start.
void PUtils::playSuspenEffect(Node* node, float delay) {
    if (!node) return;
    node->runAction(
        Sequence::create(DelayTime::create(delay), CallFunc::create([node] { playSuspenEffect(node); })));
}

void PUtils::playNodeJumpEffectWithHeight(Node* node, int times, float height) {
    if (!node || times <= 0 || node->getActionByTag(kTagJump)) return;
    resetToSavedPosition(node);
    node->stopAllActions();
    // The jump has no net displacement, so the node lands where it started. Each repeat is two
    // hops in 0.5 s; three repeats last 1.5 s.
    node->runAction(
        tagged(Repeat::create(JumpBy::create(0.5f, Vec2::zero(), height, 2), static_cast<unsigned>(times)),
               kTagJump));
}

void PUtils::playNodeJumpEffect(Node* node, int times) {
    playNodeJumpEffectWithHeight(node, times, 60.0f);
}

void PUtils::playNodeScaleAniWithMaxScale(Node* node, int times, float pause, float maxScale) {
    QZBase* base = QZBase::convertToQZBase(node);
    if (!base || times <= 0) return;
    node->stopActionByTag(kTagScalePulse);
    const float s = base->getSavedScale();
    // `maxScale` is a factor on the saved scale: 1.2 on a saved 0.5 peaks at 0.6. A pass takes 0.9
    // s plus `pause`, so three passes with a pause of 0.5 last 4.2 s.
    auto* pass = Sequence::create(threePulses(s, maxScale * s), DelayTime::create(pause));
    node->runAction(tagged(Repeat::create(pass, static_cast<unsigned>(times)), kTagScalePulse));
}

void PUtils::playNodeScaleAni(Node* node, int times, float pause) {
    playNodeScaleAniWithMaxScale(node, times, pause, 1.1f);
}

// Waits before the first pulse, while playNodeScaleAniForeverFirst pulses at once. Both use the
// same tag, so starting one replaces the other and stopNodeScaleAction ends either.
void PUtils::playNodeScaleAniForever(Node* node, float pause) {
    QZBase* base = QZBase::convertToQZBase(node);
    if (!base) return;
    node->stopActionByTag(kTagScalePulse);
    const float s = base->getSavedScale();
    node->runAction(
        tagged(RepeatForever::create(Sequence::create(DelayTime::create(pause), threePulses(s, 1.1f * s))),
               kTagScalePulse));
}

void PUtils::playNodeScaleAniForeverFirst(Node* node, float pause) {
    QZBase* base = QZBase::convertToQZBase(node);
    if (!base) return;
    node->stopActionByTag(kTagScalePulse);
    const float s = base->getSavedScale();
    node->runAction(
        tagged(RepeatForever::create(Sequence::create(threePulses(s, 1.1f * s), DelayTime::create(pause))),
               kTagScalePulse));
}

void PUtils::stopNodeScaleAction(Node* node) {
    QZBase* base = QZBase::convertToQZBase(node);
    if (!base) return;
    node->stopActionByTag(kTagScalePulse);
    // Pulses drive both axes with one value, so x and y are restored separately to bring back a
    // node saved with unequal scales. This happens even when no pulse was running.
    node->setScale(base->getSavedScaleX(), base->getSavedScaleY());
}

void PUtils::playNodeCircleTipForever(Node* node, float gap, float hold, bool withSound) {
    if (!node) return;
    node->setOpacity(0);
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < 4; ++i) {
        if (withSound) steps.push_back(CallFunc::create([] { Common::sound.play("P006:009"); }));
        steps.push_back(FadeIn::create(0.3f));
        steps.push_back(DelayTime::create(hold));
        steps.push_back(FadeOut::create(0.3f));
        // The node stays invisible for `hold` between blinks and for `gap` before the next round.
        // With hold 0.5 and gap 2 a round lasts 4 * 1.1 + 3 * 0.5 + 2 = 7.9 s.
        steps.push_back(DelayTime::create(i < 3 ? hold : gap));
    }
    node->runAction(RepeatForever::create(Sequence::create(steps)));
}

void PUtils::throwSprite(Node* parent, Sprite* sprite, bool toRight) {
    QZBase* base = QZBase::convertToQZBase(sprite);
    if (!parent || !base) {
        Log::print("PUtils", "throwSprite: needs a parent and a framework sprite");
        return;
    }
    QZBase* cloneBase = base->cloneToNode(parent, 100000, false, true);
    // The clone comes back as its mix-in side, so a cross-cast is needed to reach the Node that
    // runs actions.
    Node* clone = cloneBase ? dynamic_cast<Node*>(cloneBase) : nullptr;
    if (!clone) return;
    // The path uses the sprite's position without conversion, so `parent` should share the
    // coordinate space of the sprite's own parent. From (100, 200) the flight ends at (232, 124)
    // to the right or (-32, 124) to the left.
    const Vec2 p = sprite->getPosition();
    const float d = toRight ? 1.0f : -1.0f;
    BezierConfig path;
    path.controlPoint1 = Vec2(p.x + 12, p.y + 56);
    path.controlPoint2 = Vec2(p.x + 75 * d, p.y + 35);
    path.endPosition = Vec2(p.x + 132 * d, p.y - 76);
    clone->runAction(Sequence::create(
        Spawn::create(BezierTo::create(1.0f, path), RotateBy::create(1.0f, 1584.0f)), FadeOut::create(0.1f),
        RemoveSelf::create(), CallFunc::create([] { TextureCache::getInstance()->removeUnusedTextures(); })));
}

// The node leaves its parent 0.5 s after `delay` ends. If the parent held the last reference it is
// freed then, so a caller that needs it longer must retain it.
void PUtils::fadeAndRemoveSelf(Node* node, float delay) {
    if (!node) return;
    node->runAction(Sequence::create(DelayTime::create(delay), FadeOut::create(0.5f), RemoveSelf::create()));
}

float PUtils::ereasePhotLikeIphone(Node* node) {
    if (!node) return 0.5f;
    if (QZBase* base = QZBase::convertToQZBase(node)) base->setEnabled(false, true);
    auto* vanish = Spawn::create(ScaleTo::create(0.5f, 0.1f), MoveBy::create(0.5f, Vec2(0, 100)));
    // The node is hidden, not removed: it stays in its parent at scale 0.1 and 100 units higher.
    // To show it again, restore its scale, position and visibility, and enable it if it has the
    // mix-in.
    node->runAction(Sequence::create(EaseExponentialIn::create(vanish), Hide::create()));
    return 0.5f;
}

void PUtils::delayPlayFunc(Node* node, FiniteTimeAction* callAction, float delay) {
    if (!node || !callAction) return;
    node->runAction(Sequence::create(DelayTime::create(delay), callAction));
}

void PUtils::runActionMoveToWithCallBack(Node* node, const Vec2& worldPoint,
                                         const std::function<void(Node*)>& callback, bool enabled,
                                         bool stopActions) {
    QZBase* base = QZBase::convertToQZBase(node);
    if (!base) return;
    base->setEnabled(enabled, true);
    if (stopActions) node->stopAllActions();
    Node* parent = node->getParent();
    // MoveTo works in the parent's space, so the world point is converted once, at the call. If
    // the parent moves during the 0.5 s, the destination moves with it.
    const Vec2 target = parent ? parent->convertToNodeSpace(worldPoint) : worldPoint;
    // `enabled` governs only the time of the move; the closing action enables the node whichever
    // value was passed.
    node->runAction(Sequence::create(MoveTo::create(0.5f, target), QZActionSetEnabled::create(true, true)));
    // The callback runs in a sequence of its own, timed to match the move, so the two 0.5 s
    // durations must be changed together.
    if (callback) {
        node->runAction(Sequence::create(DelayTime::create(0.5f),
                                         CallFunc::create([node, callback] { callback(node); })));
    }
}

void PUtils::runActionMoveTo(Node* node, const Vec2& worldPoint, bool enabled, bool stopActions) {
    // The null callback becomes an empty std::function, which the called method tests for and
    // skips.
    runActionMoveToWithCallBack(node, worldPoint, nullptr, enabled, stopActions);
}

// --- particles ---

ParticleSystem* PUtils::playParticle(const std::string& file, Node* parent, const Vec2& position, int z,
                                     int tag) {
    if (!parent) {
        Log::print("PUtils", "playParticle %s: no parent", file.c_str());
        return nullptr;
    }
    std::string name = file;
    // Removes the first "particles/" (10 characters) wherever it stands and puts one in front, so
    // callers may pass the name with or without it. Both "a.plist" and "particles/a.plist" become
    // "particles/a.plist".
    const size_t at = name.find("particles/");
    if (at != std::string::npos) name.erase(at, 10);
    name = "particles/" + name;
    ParticleSystem* system = ParticleSystem::create(name);
    if (!system) {
        Log::print("PUtils", "playParticle %s: cannot be read", name.c_str());
        return nullptr;
    }
    system->setPosition(position);
    system->setTag(tag);
    system->setPositionType(ParticleSystem::PositionType::RELATIVE);
    parent->addChild(system, z);
    return system;
}

ParticleSystem* PUtils::playParticelFromNodeCenter(const std::string& file, Node* node, int z, int tag) {
    if (!node) return nullptr;
    const Size& size = node->getContentSize();
    // The system becomes a child of `node`, so the centre is given in the node's own space: (100,
    // 50) for a 200 by 100 node.
    return playParticle(file, node, Vec2(size.width / 2, size.height / 2), z, tag);
}

void PUtils::showParticelFromNodeCenter(bool show, const std::string& file, Node* node, int z) {
    if (!node) return;
    // The file name doubles as the child's name. Showing the same file again therefore finds the
    // existing child instead of adding another, and hiding keeps that child for the next show.
    Node* child = node->getChildByName(file);
    if (show) {
        if (!child)
            child = QZUtils::playParticle(file.c_str(), node, z, true, true, Vec2::zero(), 1.0f, 0.0f);
        if (child) {
            child->setName(file);
            child->setVisible(true);
        }
    } else if (child) {
        child->setVisible(false);
    }
}

ParticleSystem* PUtils::playParticleForThreeFile(const std::string& first, const std::string& second,
                                                 const std::string& third, Node* parent, const Vec2& position,
                                                 int z, int tag) {
    const std::string* file = &third;
    // The index moves on before the file is played, so a call that fails to create a system still
    // uses up its turn.
    if (s_prePlayParticleIndex == -1) {
        file = &first;
        s_prePlayParticleIndex = 1;
    } else if (s_prePlayParticleIndex == 1) {
        file = &second;
        s_prePlayParticleIndex = 2;
    } else {
        s_prePlayParticleIndex = -1;
    }
    return playParticle(*file, parent, position, z, tag);
}

// --- geometry and collision ---

bool PUtils::isOneCollideWithOne(const Vec2& p1, const Vec2& p2, float r) {
    // Touching counts as a hit: (0, 0) and (3, 4) collide at r = 5. For two circles pass the sum
    // of their radii.
    return p1.distance(p2) <= r;
}

bool PUtils::isOneCollideWithOne(Node* a, Node* b, bool useCentres, const Vec2& offsetA,
                                 const Vec2& offsetB) {
    if (!a || !b) return false;
    const Rect boxA = QZUtils::calculateAABBInWorld(a);
    const Rect boxB = QZUtils::calculateAABBInWorld(b);
    // The offsets play no part in this mode; they shift only the centres compared below.
    if (!useCentres) return boxB.intersectsRect(boxA);
    const Vec2 ca(boxA.getMidX() + offsetA.x, boxA.getMidY() + offsetA.y);
    const Vec2 cb(boxB.getMidX() + offsetB.x, boxB.getMidY() + offsetB.y);
    // In centre mode the box sizes do not matter: the shifted centres must lie within 20 world
    // units, that distance included.
    return ca.distance(cb) <= 20.0f;
}

bool PUtils::isOneCollideWithOne(const Vec2& point, Node* node, bool useBox, float w, float h) {
    return isOneCollideWithOne(point, node, 0, 0, 0, 0, useBox, w, h);
}

// Only b's box is adjusted. Extra width and height extend it from its origin, so widening by 5 on
// both sides takes dx = -5 and dw = 10; negative dw or dh shrinks it.
bool PUtils::isOneCollideWithOne(Node* a, Node* b, float dx, float dy, float dw, float dh) {
    if (!a || !b) return false;
    Rect boxB = QZUtils::calculateAABBInWorld(b);
    boxB.origin.x += dx;
    boxB.origin.y += dy;
    boxB.size.width += dw;
    boxB.size.height += dh;
    return boxB.intersectsRect(QZUtils::calculateAABBInWorld(a));
}

bool PUtils::isOneCollideWithOne(const Vec2& point, Node* node, float dx, float dy, float dw, float dh,
                                 bool useBox, float w, float h) {
    if (!node) return false;
    Rect box = QZUtils::calculateAABBInWorld(node);
    box.origin.x += dx;
    box.origin.y += dy;
    box.size.width += dw;
    box.size.height += dh;
    if (!useBox) return box.containsPoint(point);
    // `w` and `h` are half sizes: w = 10, h = 5 around (100, 50) tests the area from x 90 to 110
    // and y 45 to 55.
    return box.intersectsRect(Rect(point.x - w, point.y - h, 2 * w, 2 * h));
}

float PUtils::GetDistance(Node* a, Node* b) {
    // A missing node gives 0, the same as two nodes at one spot, so callers that must tell these
    // apart check for null themselves.
    if (!a || !b) return 0.0f;
    return worldPositionOf(a).distance(worldPositionOf(b));
}

bool PUtils::isOneCollideWithAnotherOne(Node* a, Node* b, float r) {
    // The null checks are needed because GetDistance returns 0 for a missing node, which would
    // pass as a hit for any r of 0 or more.
    return a && b && GetDistance(a, b) <= r;
}

// Gives the direction from b to a, measured from the positive x axis, between -pi and pi. For a =
// (0, 5) and b = (0, 0) it is pi / 2, which getDegree turns into 90.
float PUtils::getRadain(const Vec2& a, const Vec2& b) {
    const Vec2 d = a - b;
    const float length = d.length();
    // Equal points have no direction; returning here avoids dividing zero by zero below.
    if (length == 0.0f) return 0.0f;
    return std::atan2(d.y / length, d.x / length);
}

float PUtils::getDegree(const Vec2& a, const Vec2& b) {
    return getRadain(a, b) * 57.29578f;
}

Vec2 PUtils::getPositionWorld(Node* node, Node* reference) {
    if (!node) return Vec2::zero();
    const Vec2 world = worldPositionOf(node);
    return reference ? reference->convertToNodeSpace(world) : world;
}

engine::Rect PUtils::getRectWorld(Node* node) {
    if (QZBase* base = QZBase::convertToQZBase(node)) return base->getContentRectInWorld();
    if (!node) return engine::Rect();
    const Vec2 a = node->convertToWorldSpace(Vec2(0, 0));
    const engine::Size& s = node->getContentSize();
    const Vec2 b = node->convertToWorldSpace(Vec2(s.width, s.height));
    // A negative scale can swap the two corners, so the smaller coordinates become the origin and
    // the size stays positive.
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Vec2 PUtils::getPositionInWorldFromPoint(Node* node, const Vec2& point) {
    if (!node) return Vec2::zero();
    Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(point) : node->getPosition();
}

bool PUtils::getPointImageIsTransparent(const Image* image, const Vec2& point) {
    if (!image || !image->getData()) {
        Log::print("PUtils", "getPointImageIsTransparent: no image data");
        return false;
    }
    const float w = static_cast<float>(image->getWidth());
    const float h = static_cast<float>(image->getHeight());
    // The borders count as outside. A y of 0 must not go further, since the flip below would turn
    // it into row h, one past the last.
    if (point.x <= 0 || point.x >= w || point.y <= 0 || point.y >= h) return true;
    // `point` is measured from the bottom and image rows from the top: in an image 100 high, y =
    // 30 reads row 70. Only the colour is tested below, not alpha, so an opaque black pixel gives
    // true.
    const Color4B c =
        QZGraphics::getImagePointColor(image, static_cast<int>(point.x), static_cast<int>(h - point.y));
    return c.r <= 10 && c.g <= 10 && c.b <= 10;
}

namespace {
// Share of every fourth column of every fourth row, counted from the picture's top, whose alpha
// is below 31. A read-back holds the top row last.
float blankShare(const Image* image, bool bottomRowFirst, const char* caller) {
    // The loops assume four bytes per pixel, so a shorter buffer is refused before it could be
    // read past its end. Positive sizes also keep the final division away from zero.
    if (!image || !image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0 ||
        image->getDataLen() < static_cast<size_t>(image->getWidth()) * image->getHeight() * 4) {
        Log::print("PUtils", "%s: not an RGBA image", caller);
        return 0.0f;
    }
    const int w = image->getWidth();
    const int h = image->getHeight();
    const unsigned char* data = image->getData();
    int blank = 0;
    for (int y = 0; y < h; y += 4) {
        // Counts y from the picture's top in both layouts, so both measures sample the same rows.
        // With h = 10 the samples are y = 0, 4 and 8, stored as rows 9, 5 and 1 when the bottom
        // row comes first.
        const unsigned char* row = data + static_cast<size_t>(bottomRowFirst ? h - 1 - y : y) * w * 4;
        for (int x = 0; x < w; x += 4) {
            if (row[static_cast<size_t>(x) * 4 + 3] < 31) ++blank;
        }
    }
    // The rounded-up quarters are the numbers of columns and rows visited: a 10 by 10 image gives
    // 3 * 3 = 9 samples, so 3 blank ones yield about 0.33.
    return static_cast<float>(blank) / static_cast<float>(((w + 3) / 4) * ((h + 3) / 4));
}
}  // namespace

float PUtils::getImgBlankspace(const Image* image) {
    return blankShare(image, false, "getImgBlankspace");
}

float PUtils::getReadBackBlankspace(const Image* image) {
    return blankShare(image, true, "getReadBackBlankspace");
}

// --- touch wiring ---

void PUtils::addListener(QZBase* base, const QZBase::TouchQuery& touchAble,
                         const QZBase::TouchQuery& willMoveTo, const QZBase::TouchCallback& touchEnded,
                         const QZBase::TouchCallback& click) {
    if (!base) return;
    base->noClickMoveEffect();
    base->setRelativeMove(true);
    base->setTouchSwallowsTouches(true);
    base->setOnTouchAble(touchAble);
    base->setOnWillMoveTo(willMoveTo);
    base->setOnTouchEnded(touchEnded);
    base->setOnClick(click);
    // Saves the node as it stands now, so wire it only once it has its resting position, scale and
    // rotation.
    base->saveCurrentProperties();
}

void PUtils::addListenerWithKey(Node* layout, const std::string& prefix, int first, int last,
                                const QZBase::TouchQuery& touchAble, const QZBase::TouchQuery& willMoveTo,
                                const QZBase::TouchCallback& touchEnded, const QZBase::TouchCallback& click) {
    // Both ends are included, and nothing happens when `first` is above `last`. A missing node is
    // logged and skipped, and the others are still wired.
    for (int n = first; n <= last; ++n) {
        char digits[16];
        // Pads to at least three digits, so prefix "item_" with 7 looks for "item_007"; the
        // layout's node names must follow this pattern.
        std::snprintf(digits, sizeof digits, "%03d", n);
        QZBase* base = QZBase::convertToQZBase(findByName(layout, prefix + digits));
        if (!base) {
            Log::print("PUtils", "addListenerWithKey: no framework node %s%s", prefix.c_str(), digits);
            continue;
        }
        // All nodes share the same callbacks, so the number is stored on each one to let a
        // callback tell them apart.
        base->setUserTag(static_cast<float>(n));
        addListener(base, touchAble, willMoveTo, touchEnded, click);
    }
}

void PUtils::setNodeShadowVisible(Node* layout, Node* node, bool visible) {
    if (!layout || !node) return;
    // The shadow is matched by name alone, anywhere below `layout`: node "cup" goes with
    // "cup_shadow". Nothing happens if there is none.
    if (Node* shadow = findByName(layout, node->getName() + "_shadow")) shadow->setVisible(visible);
}

void PUtils::addQZChildToAnotherParent(Node* node, Node* parent, int z) {
    if (!node || !parent) return;
    QZBase* base = QZBase::convertToQZBase(node);
    // Automatic touch registration is off while the node changes parents. It is switched on at the
    // end whatever its setting was before the call.
    if (base) base->setAutoRegisterTouchEventListener(false);
    // Leaving the old parent may drop the last reference, so this one keeps the node alive until
    // the new parent holds it.
    node->retain();
    // Passing false keeps the node's running actions. Its position is not converted, so it is read
    // in the new parent's space from here on.
    node->removeFromParentAndCleanup(false);
    parent->addChild(node, z);
    node->release();
    if (base) base->setAutoRegisterTouchEventListener(true);
}
