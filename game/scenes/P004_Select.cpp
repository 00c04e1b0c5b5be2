/*
 * Sets up a row of skeleton bottles and turns a tap on one into the number handed to the next
 * scene. init stores each bottle's number in its skeleton's user tag, and onClickBottle reads that
 * tag back, so no separate table of bottles is kept. The scene change waits for the click
 * animation and then goes through gotoGame.
 */
#include "game/scenes/P004_Select.h"

#include <new>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/render/ParticleSystem.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "skeleton/Animation.h"

namespace {

const PLoader g_loader(GameP004Select, &P004_Select::createSceneNode, nullptr);

// Gives 0 for a null skeleton or an unknown animation name, so callers can add it to a delay
// without a check.
float animationSeconds(QZSkeletonAnimation* skeleton, const char* name) {
    const skel::Animation* animation = skeleton ? skeleton->getAnimation(name) : nullptr;
    return animation ? animation->getDuration() : 0;
}

}  // namespace

engine::Node* P004_Select::createSceneNode(void* parameter) {
    return createWithParameter<P004_Select>(parameter);
}

std::string P004_Select::bottleName(int n) {
    return "YQSpine_" + std::to_string(n);
}

bool P004_Select::gotoGame(int bottle) {
    return PLoader::gotoSceneWithParameter(GameP004Game, new (std::nothrow) int(bottle));
}

QZSkeletonAnimation* P004_Select::getBottle(int n) const {
    return _layout ? _layout->getSubSkeleton(bottleName(n).c_str()) : nullptr;
}

bool P004_Select::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    initPlayNpcAni();
    for (int i = 1; i <= kBottleCount; ++i) {
        QZSkeletonAnimation* bottle = getBottle(i);
        if (!bottle) continue;
        if (skel::TrackEntry* idle = bottle->playAnimation("aniIdle", true, 0)) {
            // Out of step: each bottle starts its idle at a random tenth of a second.
            const int tenths = static_cast<int>(animationSeconds(bottle, "aniIdle") * 10);
            // An idle of 2.4 s gives 24 tenths; a draw of 7 then starts this bottle at 0.7 s.
            bottle->seekAnimation(idle, static_cast<float>(QZUtils::randomInt(tenths)) / 10.0f);
        }
        bottle->setUserTag(static_cast<float>(i));
        bottle->noClickMoveEffect();
        bottle->setOnClick([this](engine::Node* node, QZTouchEvent* event) { onClickBottle(node, event); });
    }
    return true;
}

void P004_Select::onClickBottle(engine::Node* node, QZTouchEvent* /*event*/) {
    auto* bottle = dynamic_cast<QZSkeletonAnimation*>(node);
    if (!bottle) return;
    // Input goes off before anything is started, so a second tap cannot queue a second scene
    // change.
    setEnabled(false, true);
    // The inverse cancels the bottle's own scale for the particle: a bottle at 0.5 passes 2. A
    // scale of zero falls back to 1 rather than dividing by it.
    const float scale = bottle->getScale() != 0 ? 1.0f / bottle->getScale() : 1.0f;
    QZUtils::playParticle(
        "particles/magic.plist", bottle, 0, true, false,
        engine::Vec2(bottle->getSpContentRectInNode().getMidX(), bottle->getSpContentRectInNode().getMidY()),
        scale, 0);
    Common::sound.play("P004:008");
    Common::sound.play("P004:011");
    bottle->playAnimation("aniClick1", false, 0);
    const int tag = static_cast<int>(bottle->getUserTag());
    // The number is captured by value, so the delayed step does not touch the bottle. Without an
    // "aniClick1" animation the wait is just 0.1 s.
    runAction(
        engine::Sequence::create(engine::DelayTime::create(animationSeconds(bottle, "aniClick1") + 0.1f),
                                 engine::CallFunc::create([tag] { gotoGame(tag); })));
}

void P004_Select::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    scheduleOnce([](float) { Common::sound.play("P004:007"); }, 2.0f, "P004_Select::voice");
}
