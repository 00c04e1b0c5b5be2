#pragma once
// Fades the target's own opacity to a value (0..255) over a duration. Not reversible (null, logged).

#include <cstdint>

#include "engine/actions/Action.h"

namespace engine {

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    // Values outside 0..255 (eased overshoot) are clamped.
    void update(float t) override;

  protected:
    uint8_t _toOpacity = 255;
    uint8_t _fromOpacity = 255;
};

}  // namespace engine
