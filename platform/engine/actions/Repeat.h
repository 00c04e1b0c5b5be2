#pragma once
// Runs an action `times` times in a row (0 does nothing). Each repetition restarts the inner
// action from its beginning. A zero-length inner action runs all its repetitions in one step.
// Retains the inner action.

#include "engine/actions/Action.h"

namespace engine {

class Repeat : public ActionInterval {
  public:
    // Null (logged) for a null action.
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool init(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    // Null (logged) when the inner action has no copy / reverse.
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    FiniteTimeAction* getInnerAction() const { return _inner; }
    unsigned int getTimes() const { return _times; }

  protected:
    FiniteTimeAction* _inner = nullptr;  // retained
    unsigned int _times = 0;
    unsigned int _completed = 0;  // finished repetitions of the current run
    bool _innerRunning = false;
};

}  // namespace engine
