#pragma once
// Fades the target's opacity to 0 from wherever it is. The reverse is a FadeIn.

#include "engine/actions/FadeTo.h"

namespace engine {

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

}  // namespace engine
