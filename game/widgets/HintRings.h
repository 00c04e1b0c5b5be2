#pragma once
// The pulsing hint rings the decoration widgets show over a free place: two ring sprites take turns
// shrinking and fading, six pulses 0.9 s apart, then a 3 s rest, for ever under one action tag.
// Each ring's saved scale and opacity (QZBase::saveCurrentProperties) are its full size and
// brightness. Main thread.

namespace engine {
class Action;
}

class QZSprite;

class HintRings {
  public:
    HintRings() = delete;

    static constexpr int kTag = 6655;

    // The endless sequence (tagged kTag, autoreleased) for the owner to run: `delay`, then ring 1,
    // ring 2, ... six pulses. Neither ring is retained: the owner keeps both alive while it runs.
    static engine::Action* createLoop(float delay, QZSprite* first, QZSprite* second);
    // One pulse: the ring shows at its saved scale, shrinks to a hundredth over 1.2 s and fades in
    // to 0.7 of its saved opacity, then out to 0.1.
    static void pulse(QZSprite* ring);
    // Stops the ring's pulse and hides it.
    static void stop(QZSprite* ring);
};
