#pragma once
// One named animation of a first-dialect layout: per animated node one engine action (a sequence
// of eased spawns of move, rotate, scale and fade, repeated forever when the animation loops),
// tagged with the node's action tag. The same action objects rerun on every play.
//
// The record retains its actions; its nodes are not retained (the layout's tree owns them), so the
// layout destroys its records before the nodes go. Main thread only.

#include <cstddef>
#include <vector>

namespace engine {
class Action;
class Node;
}  // namespace engine

class QZJsonAnimation {
  public:
    explicit QZJsonAnimation(bool loop) : _loop(loop) {}
    ~QZJsonAnimation();
    QZJsonAnimation(const QZJsonAnimation&) = delete;
    QZJsonAnimation& operator=(const QZJsonAnimation&) = delete;

    // Retains `action`.
    void addNodeAction(engine::Node* node, engine::Action* action);

    // For each node in order: stops all its actions (stopOthers) or those with its action's tag,
    // then runs its action again from the start.
    void playAnimation(bool stopOthers);
    // Each node stops the actions with its action's tag.
    void stopAnimation();
    // True while any node runs an action with its action's tag (also one started elsewhere).
    bool isAnimationPlaying() const;

    void setDuration(float seconds) { _duration = seconds; }
    float getDuration() const { return _duration; }
    bool isLoop() const { return _loop; }
    size_t getNodeCount() const { return _nodes.size(); }
    engine::Node* getNode(size_t index) const { return _nodes[index]; }
    engine::Action* getAction(size_t index) const { return _actions[index]; }

  private:
    std::vector<engine::Node*> _nodes;      // not retained
    std::vector<engine::Action*> _actions;  // retained, parallel to _nodes
    float _duration = 0;
    bool _loop = false;
};
