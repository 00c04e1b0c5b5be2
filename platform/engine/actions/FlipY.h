#pragma once
// Sets the target's Y flip at once, through the Flippable interface; a target that cannot flip
// ignores it. The reverse sets the opposite flag.

#include "engine/actions/Action.h"

namespace engine {

class FlipY : public ActionInstant {
  public:
    static FlipY* create(bool flipped);
    bool init(bool flipped);

    FlipY* clone() const override;
    FlipY* reverse() const override;
    void update(float time) override;

  protected:
    bool _flipped = false;
};

}  // namespace engine
