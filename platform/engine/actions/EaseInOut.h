#pragma once
// Eases in and out: t^rate over the first half, mirrored over the second. The reverse is the same curve.

#include "engine/actions/EaseRateAction.h"

namespace engine {

class EaseInOut : public EaseRateAction {
  public:
    // Null (logged) for a null action.
    static EaseInOut* create(ActionInterval* action, float rate);

    EaseInOut* clone() const override;
    ActionEase* reverse() const override;

  protected:
    float ease(float t) const override;
};

}  // namespace engine
