#pragma once
// Adds signed amounts to the target's colour components over a duration (results clamped to
// 0..255). The reverse subtracts them.

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/math/Color.h"

namespace engine {

class TintBy : public ActionInterval {
  public:
    static TintBy* create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);
    bool init(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);

    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    Color3B _from;
};

}  // namespace engine
