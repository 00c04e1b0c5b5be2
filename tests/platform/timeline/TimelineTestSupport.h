#pragma once
// Small builders for timeline tests.

#include "timeline/ActionTimeline.h"
#include "timeline/Frame.h"
#include "timeline/Timeline.h"

namespace timeline_test {

// A key frame of kind F at `index`, set up by `setUp(frame)`, added to `track`.
template <typename F, typename SetUp>
F* addKey(engine::timeline::Timeline* track, int index, SetUp setUp, bool tween = true,
          int tweenType = engine::timeline::kTweenLinear) {
    F* frame = F::create();
    frame->setFrameIndex(index);
    frame->setTween(tween);
    frame->setTweenType(tweenType);
    setUp(frame);
    track->addFrame(frame);
    return frame;
}

// A track with `tag`, added to `owner`.
inline engine::timeline::Timeline* addTrack(engine::timeline::ActionTimeline* owner, int tag) {
    auto* track = engine::timeline::Timeline::create();
    track->setActionTag(tag);
    owner->addTimeline(track);
    return track;
}

// A timeline of `frames` frames at speed 1.
inline engine::timeline::ActionTimeline* makeTimeline(int frames) {
    auto* timeline = engine::timeline::ActionTimeline::create();
    timeline->setDuration(frames);
    return timeline;
}

}  // namespace timeline_test
