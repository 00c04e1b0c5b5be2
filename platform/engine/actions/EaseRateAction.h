#pragma once
// Base of the rate easings (EaseIn, EaseOut, EaseInOut): a power curve with exponent `rate`.

#include "engine/actions/ActionEase.h"

namespace engine {

class EaseRateAction : public ActionEase {
  public:
    bool init(ActionInterval* action, float rate);
    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

  protected:
    float _rate = 2;
};

}  // namespace engine
