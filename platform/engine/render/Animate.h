#pragma once
// Plays an Animation on a sprite: the frame shown at time t is the last one whose start (by delay
// units) is at or before t; the action lasts loops x the animation's duration. With the
// animation's restore flag the sprite's frame from before the start comes back when it stops.
// reverse() plays the frames backwards.

#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Animation;
class SpriteFrame;

class Animate : public ActionInterval {
  public:
    // Null when animation is null.
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return _animation; }
    // Index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return _currentIndex; }

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    Animation* _animation = nullptr;        // retained
    SpriteFrame* _originalFrame = nullptr;  // retained while running
    std::vector<float> _splitTimes;         // start of each frame in 0..1 of one loop
    int _currentIndex = -1;
    unsigned _executedLoops = 0;
};

}  // namespace engine
