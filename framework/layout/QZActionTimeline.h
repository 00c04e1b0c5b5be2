#pragma once
// The key-frame animation of a second-dialect layout: the timeline runtime's action timeline read
// from the layout's "Animation" and "AnimationList", bound to the layout's nodes by action tag.
//
// Binding (startWithTarget) walks the descendants of the node it starts on (foreachNodeDescendant:
// nested layouts are visited but not entered, so their nodes belong to their own timeline) and
// gives each track the last node visited whose action tag matches; a tag of 0 never binds. With an
// animation target set, every track animates that one node instead. A framework node's action tag
// is its QZBase animation action tag, any other node's is its engine user data.
// The layout keeps one template timeline (paused at frame 0) and plays clones of it; each clone is
// owned by the action manager through the node it runs on. Main thread only.

#include <functional>

#include "engine/math/Vec2.h"
#include "timeline/ActionTimeline.h"

namespace skel {
class Json;
}
namespace engine {
namespace timeline {
class Timeline;
}
}  // namespace engine

class QZActionTimeline : public engine::timeline::ActionTimeline {
  public:
    // Autoreleased, no animation target; null when initialisation fails.
    static QZActionTimeline* create();

    // --- reading (the content object of a second-dialect layout) ---
    // Autoreleased; null when "Animation"/"Duration" is below 1 frame (or absent). `file` names the
    // layout in log lines about damaged members.
    static QZActionTimeline* createActionTimeline(const skel::Json* content, const char* file = nullptr);
    // One track with its key frames; key frames of a property it does not know are skipped (the
    // track is still made, empty). Autoreleased.
    static engine::timeline::Timeline* readTimeline(const skel::Json* track, const char* file = nullptr);
    // Each: a new key frame of that kind with its own members (not the frame index, tween or
    // easing, which readTimeline sets). Autoreleased.
    static engine::timeline::Frame* readVisibleFrame(const skel::Json* frame);
    static engine::timeline::Frame* readPositionFrame(const skel::Json* frame);
    static engine::timeline::Frame* readScaleFrame(const skel::Json* frame);
    static engine::timeline::Frame* readRotationSkewFrame(const skel::Json* frame);
    static engine::timeline::Frame* readColorFrame(const skel::Json* frame);
    static engine::timeline::Frame* readTextureFrame(const skel::Json* frame);
    static engine::timeline::Frame* readEventFrame(const skel::Json* frame);
    static engine::timeline::Frame* readAlphaFrame(const skel::Json* frame);
    static engine::timeline::Frame* readAnchorPointFrame(const skel::Json* frame);
    static engine::timeline::Frame* readZOrderFrame(const skel::Json* frame);
    static engine::timeline::Frame* readInnerActionFrame(const skel::Json* frame);
    // "EasingData"/"Type" of the key-frame object, and its own "Points" (not those inside
    // "EasingData") as X0, Y0, X1, Y1, ...; nothing without "EasingData".
    static void readFrameEasingData(engine::timeline::Frame* frame, const skel::Json* object);

    // Calls `visit` for each child of `node` in child order, descending into each child after
    // visiting it, except into a child that is a layout (QZLayerJson).
    static void foreachNodeDescendant(engine::Node* node, const std::function<void(engine::Node*)>& visit);

    // Not retained. Null: bind by action tag.
    void setAnimationTarget(engine::Node* node) { _animationTarget = node; }
    engine::Node* getAnimationTarget() const { return _animationTarget; }

    // Runs this timeline on `node` (binding its tracks) and pauses it at `frame`.
    void gotoFrame(engine::Node* node, int frame);
    // Every descendant of `node` whose action tag has tracks here stops all its actions.
    void stopAllNodeAction(engine::Node* node);
    // Seconds of the named range, or of the whole timeline for a null or empty name; 0 for an
    // unknown name, and for a timeline whose speed holds it still (speed <= 0).
    float getAnimationDuration(const char* name) const;
    // Narrows the timeline to the named range [start, end]: a track whose key frames all lie
    // outside it is removed; with dropFrames, key frames outside it are removed from the others.
    // Tracks without key frames stay. Nothing changes for an unknown name.
    void removeOtherAnimationTimeline(const char* name, bool dropFrames);

    // Position key frames edited in place.
    void setPositionFrameRelative(engine::Node* node);
    void setPositionFrameOffset(const engine::Vec2& offset);
    // Only the key frames whose track's node has that engine name.
    void setPositionFrameOffset(const char* name, const engine::Vec2& offset);
    // In every track, the first position key frame whose track has a node takes that node's
    // current position.
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const engine::Vec2& position);
    // In every track, the position key frame at `index` among that track's position key frames.
    void setKeyframePosition(int index, const engine::Vec2& position);

    // --- action ---
    // isDone is the runtime's: false while playing; once stopped, true when the time reached the
    // end frame (so a timeline paused before its end stays attached).
    void startWithTarget(engine::Node* target) override;
    // Duration, speed, clones of the tracks (by action tag, then in their order within a tag) and
    // the named ranges; not the animation target. Autoreleased.
    QZActionTimeline* clone() const override;
    int actionTagOf(engine::Node* node) const override;

    QZActionTimeline() = default;

  private:
    template <class F>
    void forEachPositionFrame(F&& apply);

    engine::Node* _animationTarget = nullptr;
};
