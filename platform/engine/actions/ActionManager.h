#pragma once
// Runs actions on their targets, one step per frame.
//
// The manager retains each action and each target that has actions. Finished actions are stopped
// during the step and removed at the end of it. Removing actions (also from inside an action's own
// update) is safe: a removed action is stopped at once and never stepped again, and it (and a
// target left without actions) is released only when the step is over. Actions added during a
// step first run on the next step. Targets are stepped in the order they got their first action,
// each target's actions in the order they were added. Main thread only.

#include <cstddef>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
  public:
    ActionManager();
    ~ActionManager() override;

    // Starts `action` on `target` (calls startWithTarget). `paused` applies when the target has no
    // actions yet; otherwise the target keeps its current paused state. Adding an action that
    // already runs on the target is a programmer error.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action with that tag only.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);

    // The running action with that tag, or null (also once it has finished).
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One step of every action, `dt` seconds.
    void update(float dt);

  private:
    struct Impl;
    Impl* _impl;
};

}  // namespace engine
