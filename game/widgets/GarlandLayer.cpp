/*
 * Collects the cuttable leaves of a layout's skeleton, tests them against the cutting node and
 * plays the ending that leads to the next scene. A leaf moves from _leaves to _cutLeaves when its
 * cuts are used up. The ending is a chain: the swipe calls playGarlandFinished(), the end of that
 * animation calls rollUp(), and its action sequence sets the star and then calls handOver().
 * init() fails without the skeleton, so later methods use it unchecked.
 */
#include "game/widgets/GarlandLayer.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSaveStarCommand.h"
#include "game/shell/Loading.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/GestureSprite.h"
#include "game/widgets/MarkLeaf.h"
#include "game/widgets/Scissor.h"
#include "skeleton/Bone.h"
#include "skeleton/Slot.h"

using namespace engine;

namespace {

const char* const kTag = "QZUtils";
constexpr int kArrowZ = 100;
constexpr int kParticleZ = 100;

}  // namespace

GarlandLayer* GarlandLayer::create(QZLayerJson* layout, PBase* scene) {
    return createAndInit<GarlandLayer>(layout, scene);
}

GarlandLayer::~GarlandLayer() {
    // A record is in one of the two lists at a time, so each is deleted once.
    for (MarkLeaf* leaf : _leaves) delete leaf;
    for (MarkLeaf* leaf : _cutLeaves) delete leaf;
}

bool GarlandLayer::init(QZLayerJson* layout, PBase* scene) {
    if (!QZLayer::init() || !layout) return false;
    _layout = layout;
    _scene = scene;
    initGarland();
    if (!_garland) {
        Log::print(kTag, "%s: %s", "GarlandLayer::init", "the layout has no ratten skeleton");
        return false;
    }
    initArrow();
    return true;
}

float GarlandLayer::boneRotation(const char* bone) const {
    const skel::Bone* found = bone ? _garland->findBone(bone) : nullptr;
    // A missing name or bone counts as no rotation, so a leaf is still stored.
    return found ? found->getWorldRotationX() : 0;
}

void GarlandLayer::initGarland() {
    _garland = _layout->getSubSkeleton("ratten");
    if (!_garland) return;
    _garland->noClickMoveEffect();
    _garland->playAnimation("aniIdle", true, 0);
    // Applies the idle pose at once, because the angles and slot positions read below come from
    // the bones' current world transforms.
    _garland->update(0);
    _garland->setCompleteListener([this](int track, int) {
        // The looping idle animation reports completion as well, so the name decides.
        if (track == 0 && _garland->getAnimationName(0) == "aniGarland") rollUp();
    });
    auto slotBone = [this](const std::string& slot) {
        const skel::Slot* found = _garland->findSlot(slot);
        // The pointer refers to the name inside the skeleton's own data, not to a temporary copy.
        // Null is fine for boneRotation().
        return found ? found->bone.data.name.c_str() : nullptr;
    };
    const float root = boneRotation("root");
    // Leaf 2 has no touch node of its own: the garland's second twig is never cut.
    for (int i = 1;; i = i == 1 ? 3 : i + 1) {
        const std::string slot = QZUtils::stringAddInt("leaf", i, 3);
        // The numbers run 1, 3, 4, 5 and so on, and the first missing slot ends the search: a gap
        // in the numbering would leave out all leaves after it.
        if (!_garland->findSlot(slot)) break;
        Node* node = _layout->getSubNode(QZUtils::stringAddInt("touch", i, 3).c_str());
        // The root's rotation is added to that of the leaf's bone: 10 and 35 are stored as 45. The
        // node may be null; such a leaf stays in the list but is never hit.
        storeMarkLeaf(slot, root + boneRotation(slotBone(slot)), node, 1);
    }
    if (_garland->findSlot("c3"))
        storeMarkLeaf("c3", boneRotation(slotBone("c3")), _layout->getSubNode("touch009"), 1);
}

void GarlandLayer::initArrow() {
    auto* arrow = dynamic_cast<Sprite*>(_layout->getSubNode("arrow"));
    // Works without a picture too: if "arrow" is missing or not a sprite, the swipe is still
    // recognised, only without a hint.
    _arrow = GestureSprite::create(this, arrow);
    if (!_arrow) return;
    if (arrow) _arrow->setPosition(arrow->getPosition());
    _layout->addChild(_arrow, kArrowZ);
}

void GarlandLayer::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

void GarlandLayer::storeMarkLeaf(const std::string& slotName, float angle, Node* node, int cuts) {
    // Read once, so the stored position does not follow the skeleton's later movement.
    const Vec2 at = slotName.empty() ? Vec2() : _garland->getSlotWorldPosition(slotName.c_str());
    auto* leaf = new MarkLeaf(slotName, at.x, at.y);
    leaf->node = node;
    leaf->cutsLeft = static_cast<signed char>(cuts);
    leaf->angle = angle;
    _leaves.push_back(leaf);
}

MarkLeaf* GarlandLayer::isCutCollidedWithGarland(Node*) {
    // Nothing is hit while a cut is still under way. Without scissors the test goes ahead.
    if (_scissor && !_scissor->isCutFinished()) return nullptr;
    Node* cutLayer = _layout->getSubNode("cutLayer");
    for (auto it = _leaves.begin(); it != _leaves.end(); ++it) {
        MarkLeaf* leaf = *it;
        if (!leaf->node || !PUtils::isOneCollideWithOne(leaf->node, cutLayer, false, Vec2(), Vec2()))
            continue;
        const int64_t now = QZUtils::millisecond();
        leaf->lastTestTime = now;
        // After a hit at 1000 ms the leaf ignores contact at 1300 and can be hit again from 1500.
        // Skipping it with continue lets another leaf under the blades be hit in the same call.
        if (now - leaf->lastHitTime < kLeafHitGapMs) continue;
        leaf->lastHitTime = now;
        --leaf->cutsLeft;
        leaf->active = false;
        if (leaf->cutsLeft <= 0) {
            // The iterator is invalid after the erase, which is harmless only because the method
            // returns without another loop step. The record moves to _cutLeaves, so the returned
            // pointer stays valid.
            _leaves.erase(it);
            _cutLeaves.push_back(leaf);
        }
        return leaf;
    }
    return nullptr;
}

void GarlandLayer::playGarlandBefore() {
    PUtils::playParticle("particles/magic001.plist", _garland, Vec2(), kParticleZ, -1);
    Common::playSound("P006:008");
    Common::playSound("P006:012");
}

void GarlandLayer::setGuestureVisible(bool visible) {
    if (_arrow) _arrow->setGuestureVisible(visible);
}

void GarlandLayer::playGarlandFinished() {
    _garland->setTimeScale(1.5f);
    _garland->stopAllAnimation();
    _garland->stopAllActions();
    // Not looped, so it completes once and the listener from initGarland() starts rollUp(). At
    // time scale 1.5 a 3-second animation takes 2 seconds.
    _garland->playAnimation("aniGarland", false, 0);
    // Disables the touch listener, so a new touch cannot start the ending again.
    setGuestureVisible(false);
}

void GarlandLayer::rollUp() {
    // The scale is read before the shrinking starts, so the last step can return to it.
    const float sx = _garland->getScaleX();
    const float sy = _garland->getScaleY();
    // The garland shrinks and fades out, jumps 130 to the right while unseen, then pops up to 1.2
    // and settles. That takes 0.2 + 0.1 + 0.2 + 0.2 = 0.7 seconds; the star follows, and
    // handOver() comes 2 seconds later.
    _garland->runAction(Sequence::create(
        Spawn::create(FadeOut::create(0.2f), ScaleTo::create(0.2f, 0.01f)), MoveBy::create(0, Vec2(130, 0)),
        DelayTime::create(0.1f),
        Spawn::create(FadeIn::create(0.2f), EaseBackOut::create(ScaleTo::create(0.2f, 1.2f))),
        EaseBackOut::create(ScaleTo::create(0.2f, sx, sy)), CallFunc::create([this] {
            ParticleSystem* particle = PUtils::playParticle("particles/magic003.plist", _layout,
                                                            _garland->getPosition(), kParticleZ, -1);
            if (particle) particle->setGlobalZOrder(kParticleZ);
            Common::playSound("P006:012");
            setProgressState(1);
        }),
        DelayTime::create(2), CallFunc::create([this] { handOver(); })));
}

void GarlandLayer::handOver() {
    GameSaveStarCommand* command = GameSaveStarCommand::create();
    // Depends on setProgressState(1) having run earlier in the sequence. The command is pushed
    // before the scene changes.
    command->setStarNum(getProgressState());
    GameManager::getInstance()->pushGameCommandIntoGame(command, true);
    Loading::gotoScene(GameP006Deco, nullptr);
}

int GarlandLayer::getProgressState() const {
    // The scene's count wins; the layer's own copy serves only when there is no scene.
    return _scene ? _scene->getProgressStarNum() : _progressState;
}

void GarlandLayer::setProgressState(int stars) {
    _progressState = stars;
    if (_scene) _scene->setProgressStarNum(stars, true, true);
}
