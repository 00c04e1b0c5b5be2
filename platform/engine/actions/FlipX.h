#pragma once
// Sets the target's X flip at once, through the Flippable interface; a target that cannot flip
// ignores it. The reverse sets the opposite flag.

#include "engine/actions/Action.h"

namespace engine {

class FlipX : public ActionInstant {
  public:
    static FlipX* create(bool flipped);
    bool init(bool flipped);

    FlipX* clone() const override;
    FlipX* reverse() const override;
    void update(float time) override;

  protected:
    bool _flipped = false;
};

}  // namespace engine
