#pragma once
// Plays an Animation3D on a Sprite3D: over the action's duration the sprite's pose runs from
// `fromTime` to fromTime + duration of the animation (clamped to its length). Channels are matched
// to the sprite's nodes by name, so an animation of another file drives the nodes both share.
// On another kind of node the action runs its time and changes nothing. Stopping keeps the pose
// reached. The animation is retained.

#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Animation3D;

class Animate3D : public ActionInterval {
  public:
    // The whole animation.
    static Animate3D* create(Animation3D* animation);
    // `fromTime` and `duration` in seconds; null for a null animation.
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);
    ~Animate3D() override;

    Animation3D* getAnimation() const { return _animation; }
    float getFromTime() const { return _fromTime; }

    void startWithTarget(Node* target) override;
    void update(float time) override;
    Animate3D* clone() const override;
    // The same span played backwards.
    Animate3D* reverse() const override;

  private:
    Animate3D() = default;

    Animation3D* _animation = nullptr;  // retained
    float _fromTime = 0;
    bool _reversed = false;
    std::vector<int> _nodeOfChannel;  // the target's pose node per channel, -1 when it has none
};

}  // namespace engine
