#pragma once
// Fades the target's opacity to 255 from wherever it is. The reverse is a FadeOut.

#include "engine/actions/FadeTo.h"

namespace engine {

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

}  // namespace engine
