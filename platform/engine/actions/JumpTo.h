#pragma once
// Hops the target to a position (the delta is fixed when the action starts). Not reversible
// (null, logged).

#include "engine/actions/JumpBy.h"

namespace engine {

class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float duration, const Vec2& position, float height, unsigned int jumps);
    bool init(float duration, const Vec2& position, float height, unsigned int jumps);

    JumpTo* clone() const override;
    JumpTo* reverse() const override;
    void startWithTarget(Node* target) override;

  protected:
    Vec2 _endPosition;
};

}  // namespace engine
