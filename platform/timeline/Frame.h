#pragma once
// Base of the key frames of a timeline track (namespace engine::timeline).
//
// A key frame sits at a frame index of its track and describes the node's state there. While a
// timeline plays, the track calls onEnter(next, currentFrameIndex) when it reaches the key frame
// (once per pass; currentFrameIndex is the key frame's own index when the frame was reached by
// playing, or the frame sought when a play or a pause started inside or before this key frame's
// segment), then apply(percent) on every frame of the segment up to the next key frame.
// Interpolating kinds (position, scale, rotation skew, colour, alpha, anchor) move towards `next`
// only when tween is on; the others act in onEnter only.
// Key frames are owned (retained) by their track; a frame's track and node are not retained.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "timeline/Easing.h"

namespace engine {

class Node;

namespace timeline {

class ActionTimeline;
class Timeline;

class Frame : public Ref {
  public:
    // A fresh key frame with the same values and common properties, in no track. Autoreleased.
    virtual Frame* clone() = 0;

    // Reached while playing, or the state sought by a pause. `next` is the following key frame of
    // the track or null.
    virtual void onEnter(Frame* next, int currentFrameIndex);
    // Progress `percent` (0..1) through the segment to the next key frame; eases it with the
    // frame's tween type and calls onApply when tween is on.
    virtual void apply(float percent);

    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }
    void setTween(bool tween) { _tween = tween; }
    bool isTween() const { return _tween; }
    // The curve of the segment that starts here (see Easing.h); linear by default.
    void setTweenType(int type) { _tweenType = type; }
    int getTweenType() const { return _tweenType; }
    // Parameters of the custom curve: X0, Y0, X1, Y1, ...
    void setEasingParams(const std::vector<float>& params) { _easingParams = params; }
    const std::vector<float>& getEasingParams() const { return _easingParams; }
    // `percent` eased by this frame's curve.
    float tweenPercent(float percent) const;

    // Set by the track that holds the frame.
    void setTimeline(Timeline* timeline) { _timeline = timeline; }
    Timeline* getTimeline() const { return _timeline; }
    // The track's node, or null.
    Node* getNode() const;
    // The action timeline that owns the track, or null.
    ActionTimeline* getActionTimeline() const;

  protected:
    // An interpolated 0..255 channel, rounded and clamped so that overshooting curves stay in range.
    static uint8_t lerpChannel(uint8_t from, float delta, float eased);
    Frame() = default;
    // The eased progress of the segment; interpolating kinds override it.
    virtual void onApply(float /*eased*/) {}
    // Copies frame index, tween flag, tween type and easing parameters from `source`.
    void cloneProperty(const Frame& source);

    int _frameIndex = 0;
    bool _tween = true;
    int _tweenType = kTweenLinear;
    std::vector<float> _easingParams;
    Timeline* _timeline = nullptr;
};

}  // namespace timeline
}  // namespace engine
