#pragma once
// Moves the target by a delta over a duration.
//
// Stackable: when something else moves the target while this runs (another action, game code),
// the move carries on from the shifted position instead of snapping back.

#include "engine/actions/Action.h"
#include "engine/math/Vec2.h"

namespace engine {

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 _delta;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

}  // namespace engine
