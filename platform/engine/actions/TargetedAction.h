#pragma once
// Runs an action on another node than the one it is run on (one node's sequence drives a second
// node). The forced target and the action are retained.

#include "engine/actions/ActionWrapper.h"

namespace engine {

class TargetedAction : public ActionWrapper {
  public:
    // Null (logged) for a null target or action.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool init(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;

    // Same forced target; null (logged) when the action has no copy / reverse.
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    Node* getForcedTarget() const { return _forcedTarget; }

  protected:
    Node* innerTarget(Node*) const override { return _forcedTarget; }

    Node* _forcedTarget = nullptr;  // retained
    bool _fired = false;
};

}  // namespace engine
