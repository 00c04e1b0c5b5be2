#pragma once
// Eases out with progress t^(1/rate). The reverse is an EaseIn of the same rate (the power family has no
// exact mirror).

#include "engine/actions/EaseRateAction.h"

namespace engine {

class EaseOut : public EaseRateAction {
  public:
    // Null (logged) for a null action.
    static EaseOut* create(ActionInterval* action, float rate);

    EaseOut* clone() const override;
    ActionEase* reverse() const override;

  protected:
    float ease(float t) const override;
};

}  // namespace engine
