#pragma once
// One track of an action timeline: the key frames of one property of the nodes with one action
// tag, kept in frame-index order.
//
// The track retains its key frames. Its node is not retained: whoever binds the track (the action
// timeline when it starts) keeps the node alive while the timeline runs. A track without a node
// animates nothing. Main thread only.

#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;

namespace timeline {

class ActionTimeline;
class Frame;

class Timeline : public Ref {
  public:
    ENGINE_CREATE_FUNC(Timeline)
    Timeline();
    ~Timeline() override;
    bool init() { return true; }

    // Inserts after the key frames whose index is not greater, so equal indices keep their order
    // of addition. A null frame, or one already in a track, is a programmer error.
    void addFrame(Frame* frame);
    // Removes and releases the frame; a frame of another track is ignored.
    void removeFrame(Frame* frame);
    const std::vector<Frame*>& getFrames() const { return _frames; }

    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // Retained while bound, so that a bound node removed from the tree while the timeline runs is
    // never reached after it was freed; stopping the timeline unbinds every track.
    void setNode(Node* node);
    Node* getNode() const { return _node; }

    // Set by the action timeline that holds the track (not retained).
    void setActionTimeline(ActionTimeline* owner) { _actionTimeline = owner; }
    ActionTimeline* getActionTimeline() const { return _actionTimeline; }

    // The same tag and clones of the key frames; no node, no owner. Autoreleased.
    virtual Timeline* clone() const;

    // Forgets what this pass has entered: the next stepToFrame enters the key frame in force there
    // (the first key frame when the frame lies before it) instead of the ones passed since.
    void startPass() { _passStarted = false; }
    // Moves this pass to `frameIndex` (not before the previous frame of the pass): enters, in
    // order, every key frame reached since the previous call, each at its own index, then applies
    // the segment progress. A key frame's callback may stop the timeline; entering then ends.
    void stepToFrame(int frameIndex);

  private:
    // The last key frame at or before `frameIndex`, or -1.
    int activeFrameAt(int frameIndex) const;
    // Calls onEnter on key frame k; false when the owning timeline was stopped or restarted.
    bool enter(int k, int currentFrameIndex);

    std::vector<Frame*> _frames;
    int _actionTag = 0;
    Node* _node = nullptr;
    ActionTimeline* _actionTimeline = nullptr;
    bool _passStarted = false;
    int _enteredFrame = -1;  // index into _frames of the last key frame entered this pass
    int _lastFrameIndex = 0;
};

}  // namespace timeline
}  // namespace engine
