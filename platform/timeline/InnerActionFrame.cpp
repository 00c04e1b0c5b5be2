/*
 * Drives a nested timeline from a key frame of an outer one. Entry checks that the outer timeline
 * is playing and has arrived exactly here, looks up the inner timeline, then pauses it at one
 * frame or plays a range cut to the outer time left.
 */
#include "timeline/InnerActionFrame.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "timeline/ActionTimeline.h"

namespace engine {
namespace timeline {

// Separate from clone() so that a subclass can fill an instance of its own type; a new field must
// be added here or clones lose it.
void InnerActionFrame::copyInto(InnerActionFrame* copy) const {
    copy->cloneProperty(*this);
    copy->_innerActionType = _innerActionType;
    copy->_singleFrameIndex = _singleFrameIndex;
    copy->_startFrameIndex = _startFrameIndex;
    copy->_endFrameIndex = _endFrameIndex;
    copy->_animationName = _animationName;
    copy->_enterWithName = _enterWithName;
    copy->_innerTimelineTag = _innerTimelineTag;
}

Frame* InnerActionFrame::clone() {
    InnerActionFrame* copy = InnerActionFrame::create();
    copyInto(copy);
    return copy;
}

void InnerActionFrame::onEnter(Frame*, int currentFrameIndex) {
    ActionTimeline* owner = getActionTimeline();
    if (!owner || !owner->isPlaying() || currentFrameIndex != _frameIndex) return;
    if (ActionTimeline* inner = findInnerTimeline()) playInner(inner);
}

ActionTimeline* InnerActionFrame::findInnerTimeline() const {
    Node* node = getNode();
    if (!node || _innerTimelineTag == Action::INVALID_TAG) return nullptr;
    // An action of another type under this tag casts to null, and then nothing is played.
    return dynamic_cast<ActionTimeline*>(node->getActionByTag(_innerTimelineTag));
}

void InnerActionFrame::playInner(ActionTimeline* inner) const {
    if (_innerActionType == kSingleFrame) {
        inner->gotoFrameAndPause(_singleFrameIndex);
        return;
    }
    int start = _startFrameIndex;
    int end = _endFrameIndex;
    if (_enterWithName) {
        if (_animationName == kAllAnimationsName) {
            start = 0;
            end = inner->getDuration();
        } else if (const AnimationInfo* info = inner->getAnimationInfo(_animationName)) {
            start = info->startIndex;
            end = info->endIndex;
        }
    }
    // The inner animation must not outlast the outer one.
    if (ActionTimeline* outer = getActionTimeline()) {
        // With an outer duration of 100 and this key at 70, 30 frames remain, so an inner range
        // 10..60 becomes 10..40. A key past the outer end leaves 0, which reduces the range to its
        // start frame.
        int remaining = std::max(0, outer->getDuration() - _frameIndex);
        if (remaining < end - start) end = start + remaining;
    }
    inner->gotoFrameAndPlay(start, end, _innerActionType == kLoopAction);
}

}  // namespace timeline
}  // namespace engine
