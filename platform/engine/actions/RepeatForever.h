#pragma once
// Repeats an action until it is stopped; never done. Time left over when a repetition ends is
// carried into the next one. A zero-length inner action (an instant action, a sequence of
// zero-length steps) runs once per step, never more: a loop of zero-length frames cannot spin.
// Retains the inner action.

#include "engine/actions/Action.h"

namespace engine {

class RepeatForever : public Action {
  public:
    // Null (logged) for a null action.
    static RepeatForever* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);
    ~RepeatForever() override;

    // Null (logged) when the inner action has no copy / reverse.
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;

    FiniteTimeAction* getInnerAction() const { return _inner; }

  protected:
    FiniteTimeAction* _inner = nullptr;  // retained
    bool _innerRunning = false;
};

}  // namespace engine
