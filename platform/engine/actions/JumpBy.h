#pragma once
// Moves the target by a delta in `jumps` parabolic hops of `height` points over a duration.
// Stackable like MoveBy. JumpBy(d, (0,0), h, n) hops on the spot.

#include "engine/actions/Action.h"
#include "engine/math/Vec2.h"

namespace engine {

class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float duration, const Vec2& delta, float height, unsigned int jumps);
    bool init(float duration, const Vec2& delta, float height, unsigned int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 _delta;
    float _height = 0;
    unsigned int _jumps = 1;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

}  // namespace engine
