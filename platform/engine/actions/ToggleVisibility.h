#pragma once
// Flips the target's visibility. It is its own reverse.

#include "engine/actions/Action.h"

namespace engine {

class ToggleVisibility : public ActionInstant {
  public:
    static ToggleVisibility* create();
    bool init() { return true; }

    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
    void update(float time) override;
};

}  // namespace engine
