#pragma once
// Plays another finite action backwards in time: update(t) drives it with 1 - t. Works best with
// actions whose end state is fixed at start (the "By" family); the reverse of ReverseTime(a) is a
// copy of a. Retains the inner action.

#include "engine/actions/Action.h"

namespace engine {

class ReverseTime : public ActionInterval {
  public:
    // Null (logged) for a null action.
    static ReverseTime* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);
    ~ReverseTime() override;

    ReverseTime* clone() const override;
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

  protected:
    FiniteTimeAction* _inner = nullptr;  // retained
    bool _innerRunning = false;
};

}  // namespace engine
