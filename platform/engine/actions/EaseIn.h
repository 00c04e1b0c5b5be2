#pragma once
// Eases in with progress t^rate. The reverse is an EaseOut of the same rate (the power family has no exact
// mirror).

#include "engine/actions/EaseRateAction.h"

namespace engine {

class EaseIn : public EaseRateAction {
  public:
    // Null (logged) for a null action.
    static EaseIn* create(ActionInterval* action, float rate);

    EaseIn* clone() const override;
    ActionEase* reverse() const override;

  protected:
    float ease(float t) const override;
};

}  // namespace engine
