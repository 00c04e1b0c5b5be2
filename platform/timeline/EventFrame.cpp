/*
 * Reports a named event to the owning action timeline when playback arrives at the key frame.
 */
#include "timeline/EventFrame.h"

#include "timeline/ActionTimeline.h"

namespace engine {
namespace timeline {

Frame* EventFrame::clone() {
    EventFrame* copy = EventFrame::create();
    copy->cloneProperty(*this);
    copy->_event = _event;
    return copy;
}

void EventFrame::onEnter(Frame*, int currentFrameIndex) {
    ActionTimeline* owner = getActionTimeline();
    // Seeking to 12 enters a key at 10 with index 12, so nothing is emitted.
    if (!owner || !owner->isPlaying() || currentFrameIndex != _frameIndex) return;
    owner->emitFrameEvent(this);
}

}  // namespace timeline
}  // namespace engine
