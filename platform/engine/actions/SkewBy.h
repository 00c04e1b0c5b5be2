#pragma once
// Adds skew angles (degrees) to the target over a duration. The reverse subtracts them.

#include "engine/actions/SkewTo.h"

namespace engine {

class SkewBy : public SkewTo {
  public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);

    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

}  // namespace engine
