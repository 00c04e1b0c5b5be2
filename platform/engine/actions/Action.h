#pragma once
// Base classes of the action system.
//
// Life of an action: `Node::runAction` hands it to the ActionManager, which retains it, calls
// `startWithTarget(node)` and then `step(dt)` once per frame until `isDone()`; then it calls
// `stop()` and drops it at the end of that step (so `getActionByTag` answers null afterwards).
// Running a stopped action again restarts it from its beginning.
//
// Instant actions complete in the step in which they start. Inside a Sequence an instant step runs
// in the same frame in which the previous step ends. Zero-length steps never spin.
//
// Timing: the first step of an interval action already consumes its dt, so a 0.5 s move started
// before a frame of 0.5 s has finished at the end of that frame.
// Subclassing: game code derives from ActionInterval (override startWithTarget, update(t) with t in
// 0..1, stop, clone) or from ActionInstant (override update). Overrides call the base.
// Composites (Sequence, Spawn, Repeat, the easings, TargetedAction, ReverseTime) drive their
// children through startWithTarget / update / stop only; step() runs for actions run directly and
// under RepeatForever and Speed.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    // A fresh copy that has not started. May return null where a class says so.
    virtual Action* clone() const = 0;
    // The reversed action, not started. May return null where a class says so.
    virtual Action* reverse() const = 0;

    virtual bool isDone() const;
    // Binds the action to `target` and resets its progress. The target is not retained by the
    // action (the ActionManager keeps it alive while the action runs).
    virtual void startWithTarget(Node* target);
    // Called once when the action finishes or is removed; clears the target.
    virtual void stop();
    // Advances by `dt` seconds.
    virtual void step(float dt);
    // Applies progress `time` in 0..1.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

  protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
    // Bumped by startWithTarget and stop. Composites compare it around calls into their children:
    // a child's callback may stop or restart the composite itself (e.g. stopAllActions on the node).
    unsigned int _runGeneration = 0;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

  protected:
    float _duration = 0;
};

// Base of actions that take time. Subclasses implement update(t) and usually startWithTarget.
class ActionInterval : public FiniteTimeAction {
  public:
    // A negative duration counts as 0 (the action completes in its first step).
    bool initWithDuration(float duration);

    float getElapsed() const { return _elapsed; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    // Adds dt to the elapsed time and calls update(elapsed / duration, clamped to 0..1); a
    // zero-length action gets update(1) at once.
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

  protected:
    float _elapsed = 0;
    bool _firstTick = true;
    bool _done = false;
};

// Base of actions that happen at once. Game code subclasses it and overrides update().
// The base clone() and reverse() answer null ("no action"): a subclass that can be copied or
// reversed overrides them.
class ActionInstant : public FiniteTimeAction {
  public:
    ActionInstant* clone() const override;
    ActionInstant* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    // Calls update(1) once.
    void step(float dt) override;
    void update(float time) override;

  protected:
    bool _done = false;
};

}  // namespace engine
