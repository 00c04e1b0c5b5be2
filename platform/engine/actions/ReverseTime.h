#pragma once
// Plays another finite action backwards in time: update(t) drives it with 1 - t. Works best with
// actions whose end state is fixed at start (the "By" family); the reverse of ReverseTime(a) is a
// copy of a. Retains the inner action.

#include "engine/actions/ActionWrapper.h"

namespace engine {

class ReverseTime : public ActionWrapper {
  public:
    // Null (logged) for a null action.
    static ReverseTime* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);

    ReverseTime* clone() const override;
    ActionInterval* reverse() const override;
    void update(float t) override;
};

}  // namespace engine
