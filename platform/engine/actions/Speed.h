#pragma once
// Runs another action (any kind, also RepeatForever) faster or slower: each step passes dt × speed.
// A negative speed counts as 0 (use ReverseTime to run backwards). Retains the inner action.

#include "engine/actions/Action.h"

namespace engine {

class Speed : public Action {
  public:
    // Null (logged) for a null action.
    static Speed* create(Action* action, float speed);
    bool init(Action* action, float speed);
    ~Speed() override;

    // Null (logged) when the inner action has no copy / reverse.
    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;

    float getSpeed() const { return _speed; }
    // Takes effect from the next step.
    void setSpeed(float speed) { _speed = speed > 0 ? speed : 0; }
    Action* getInnerAction() const { return _inner; }

  protected:
    Action* _inner = nullptr;  // retained
    float _speed = 1;
};

}  // namespace engine
