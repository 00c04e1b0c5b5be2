#pragma once
// Moves the target to a position over a duration (stackable like MoveBy: the delta is fixed when
// the action starts). Not reversible: reverse() logs and answers null.

#include "engine/actions/MoveBy.h"

namespace engine {

class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);

    MoveTo* clone() const override;
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

  protected:
    Vec2 _endPosition;
};

}  // namespace engine
