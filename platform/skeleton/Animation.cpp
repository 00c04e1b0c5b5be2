/*
 * Applies a set of timelines to a skeleton at one time and gathers the events passed between two
 * times. Both paths map unwrapped time into the duration on their own, so callers can let time run
 * on.
 */
#include "skeleton/Animation.h"

#include <algorithm>
#include <cmath>

namespace skel {

void Animation::addTimeline(std::unique_ptr<Timeline> timeline) {
    // The raw pointer has to be taken before the move empties `timeline`; it stays valid because
    // _timelines keeps the object itself.
    if (auto* events = dynamic_cast<const EventTimeline*>(timeline.get())) _eventTimelines.push_back(events);
    _timelines.push_back(std::move(timeline));
}

void Animation::apply(Skeleton& skeleton, float time, bool loop, float alpha) const {
    if (loop && _duration > 0) {
        time = std::fmod(time, _duration);
        // fmod keeps the sign: -0.5 in a duration of 2 gives -0.5, then 1.5.
        if (time < 0) time += _duration;
    } else {
        time = std::clamp(time, 0.0f, _duration);
    }
    for (auto& t : _timelines) t->apply(skeleton, time, alpha);
}

void Animation::collectEvents(float lastTime, float time, bool loop, bool fromStart,
                              std::vector<const Event*>& out) const {
    if (time == lastTime && !fromStart) return;
    bool forward = time >= lastTime;
    float d = _duration;
    for (const EventTimeline* events : _eventTimelines) {
        if (!loop || d <= 0) {
            float lo = std::clamp(std::min(lastTime, time), 0.0f, d),
                  hi = std::clamp(std::max(lastTime, time), 0.0f, d);
            // Clamping lifts a negative lastTime to 0, so a key at 0 was really passed and the
            // start must count.
            if (forward)
                events->collect(lo, hi, fromStart || lastTime < 0, out);
            else
                events->collectBackward(lo, hi, out);
            continue;
        }
        // Looping: compare laps so that a step of any length walks at most one wrap.
        double lastLap = std::floor(lastTime / d), lap = std::floor(time / d);
        // With d = 2, going from 1.5 to 8.5 means laps 0 and 4, from = 1.5 and to = 0.5. That
        // collects 1.5 to 2, then 0 to 0.5 including a key at 0, and skips the laps between.
        float from = lastTime - static_cast<float>(lastLap * d);
        float to = time - static_cast<float>(lap * d);
        if (forward) {
            if (lap == lastLap) {
                events->collect(from, to, fromStart, out);
            } else {
                events->collect(from, d, fromStart, out);
                events->collect(0, to, true, out);
            }
        } else {
            if (lap == lastLap) {
                events->collectBackward(to, from, out);
            } else {
                events->collectBackward(0, from, out);
                events->collectBackward(to, d, out);
            }
        }
    }
}

}  // namespace skel
