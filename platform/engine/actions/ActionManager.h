#pragma once
// Runs actions on their targets, one step per frame.
//
// The manager retains each action and each target that has actions. Finished actions are stopped
// during the step and removed at the end of it. Removing actions (also from inside an action's own
// update) is safe: a removed action is never stepped again. Actions added during a step first run
// on the next step. Main thread only.

#include <cstddef>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts `action` on `target` (calls startWithTarget). A paused target's actions do not advance.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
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
