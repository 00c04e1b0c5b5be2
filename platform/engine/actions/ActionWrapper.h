#pragma once
// Base of the interval actions that run one inner action in their own place: the easings,
// ReverseTime and TargetedAction. It holds the inner action (retained), takes its duration, and
// starts and stops it with the wrapper; subclasses drive it from update(t).
//
// A callback of the inner action may stop or restart the wrapper itself (stopAllActions on the
// node): `_innerRunning` is true only while the inner action runs for the current start.

#include "engine/actions/Action.h"

namespace engine {

class ActionWrapper : public ActionInterval {
  public:
    ~ActionWrapper() override;

    // Stops an inner action still running from an earlier start, then starts it on innerTarget().
    void startWithTarget(Node* target) override;
    void stop() override;

  protected:
    // Takes `action` (retained) and its duration; false with `nullMessage` logged when it is null.
    bool initWithInner(FiniteTimeAction* action, const char* nullMessage);
    // The node the inner action runs on; the wrapper's own target unless a subclass says otherwise.
    virtual Node* innerTarget(Node* target) const { return target; }
    // A copy / the reverse of the inner action for the wrapper's own clone() / reverse(); null,
    // logged with the wrapper's class name `who`, when the inner action has none.
    FiniteTimeAction* cloneInner(const char* who) const;
    FiniteTimeAction* reverseInner(const char* who) const;

    FiniteTimeAction* _inner = nullptr;  // retained
    bool _innerRunning = false;

  private:
    void stopInner();
};

}  // namespace engine
