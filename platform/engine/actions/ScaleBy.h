#pragma once
// Multiplies the target's X and Y scales by factors over a duration. The reverse divides; a zero
// factor has no reverse (null, logged).

#include "engine/actions/ScaleTo.h"

namespace engine {

class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);

    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

}  // namespace engine
