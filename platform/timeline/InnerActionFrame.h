#pragma once
// Key frame: starts the animation of a nested timeline (a layout inside the animated layout).
//
// On entry while playing, and only when the key frame is reached at its own frame index, the
// inner timeline (findInnerTimeline) either pauses at the single frame index (type kSingleFrame)
// or plays a range: with enter-with-name, the name kAllAnimationsName gives 0 .. the inner
// duration and the name of one of the inner timeline's animations gives its range (another name
// keeps the start and end frame indices); then the range is shortened so that it lasts no longer
// than what remains of the outer timeline after this key frame. kLoopAction loops it,
// kNoLoopAction plays it once.
// How the inner timeline is found is replaceable: by default it is the ActionTimeline running on
// the key frame's node under the inner timeline tag (none is found while the tag is unset).
// Subclasses may replace onEnter altogether and reuse playInner.

#include <string>

#include "engine/actions/Action.h"
#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class InnerActionFrame : public Frame {
  public:
    enum InnerActionType : int { kLoopAction = 0, kNoLoopAction = 1, kSingleFrame = 2 };
    // The animation name meaning the whole inner timeline.
    static constexpr const char* kAllAnimationsName = "-- ALL --";

    ENGINE_CREATE_FUNC(InnerActionFrame)
    InnerActionFrame() = default;
    bool init() { return true; }

    void setInnerActionType(int type) { _innerActionType = type; }
    int getInnerActionType() const { return _innerActionType; }
    void setSingleFrameIndex(int index) { _singleFrameIndex = index; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }
    void setStartFrameIndex(int index) { _startFrameIndex = index; }
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setEndFrameIndex(int index) { _endFrameIndex = index; }
    int getEndFrameIndex() const { return _endFrameIndex; }
    // Sets the name and the enter-with-name flag.
    void setAnimationName(const std::string& name) {
        _animationName = name;
        _enterWithName = true;
    }
    const std::string& getAnimationName() const { return _animationName; }
    void setEnterWithName(bool withName) { _enterWithName = withName; }
    bool isEnterWithName() const { return _enterWithName; }
    // The action tag under which the default lookup finds the inner timeline on the node.
    void setInnerTimelineTag(int tag) { _innerTimelineTag = tag; }
    int getInnerTimelineTag() const { return _innerTimelineTag; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  protected:
    // The timeline to drive, or null (nothing happens).
    virtual ActionTimeline* findInnerTimeline() const;
    // Pauses `inner` at the single frame, or plays the range described above on it.
    void playInner(ActionTimeline* inner) const;
    // Copies this frame's own values (and the common properties) into `copy`.
    void copyInto(InnerActionFrame* copy) const;

    int _innerActionType = kSingleFrame;
    int _singleFrameIndex = 0;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    std::string _animationName;
    bool _enterWithName = false;
    int _innerTimelineTag = Action::INVALID_TAG;
};

}  // namespace timeline
}  // namespace engine
