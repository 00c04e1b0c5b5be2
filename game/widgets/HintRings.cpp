/*
 * Builds an endless action that pulses two rings in turn, each shrinking as it fades.
 */
#include "game/widgets/HintRings.h"

#include <cstdint>

#include "engine/actions/Actions.h"
#include "framework/nodes/QZSprite.h"

using namespace engine;

namespace {

constexpr float kGap = 0.9f;
constexpr float kRest = 3;

}  // namespace

// The delay recurs in every round, after the closing rest. Run the loop on a node other than the
// rings, since a pulse stops its ring's actions; non-null rings must outlive it.
Action* HintRings::createLoop(float delay, QZSprite* first, QZSprite* second) {
    auto ring = [](QZSprite* which) { return CallFunc::create([which] { pulse(which); }); };
    Action* loop = RepeatForever::create(Sequence::create(
        DelayTime::create(delay), ring(first), DelayTime::create(kGap), ring(second), DelayTime::create(kGap),
        ring(first), DelayTime::create(kGap), ring(second), DelayTime::create(kGap), ring(first),
        DelayTime::create(kGap), ring(second), DelayTime::create(kRest)));
    loop->setTag(kTag);
    return loop;
}

void HintRings::pulse(QZSprite* ring) {
    if (!ring) return;
    ring->stopAllActions();
    ring->setOpacity(0);
    ring->setVisible(true);
    // The last pulse left the ring at a hundredth of its saved scale.
    const float sx = ring->getSavedScaleX();
    const float sy = ring->getSavedScaleY();
    ring->setScale(sx, sy);
    const float opacity = ring->getSavedOpacity();
    // Both branches take 1.3 s; a saved opacity of 255 peaks at 178, then sinks to 25.
    ring->runAction(Spawn::create(
        Sequence::create(DelayTime::create(0.1f), ScaleTo::create(1.2f, 0.01f * sx, 0.01f * sy)),
        Sequence::create(DelayTime::create(0.1f), FadeTo::create(0.3f, static_cast<uint8_t>(0.7f * opacity)),
                         FadeTo::create(0.9f, static_cast<uint8_t>(0.1f * opacity)))));
}

// A loop still running shows the ring again at its next pulse.
void HintRings::stop(QZSprite* ring) {
    if (!ring) return;
    ring->stopAllActions();
    ring->setVisible(false);
}
