/*
 * Shared behaviour of key frames: progress is clamped, eased and passed to the subclass, while
 * node and action timeline are looked up through the track on each call.
 */
#include "timeline/Frame.h"

#include <algorithm>
#include <cmath>

#include "timeline/Timeline.h"

namespace engine {
namespace timeline {

void Frame::onEnter(Frame*, int) {}

void Frame::apply(float percent) {
    if (!_tween) return;
    onApply(tweenPercent(percent));
}

float Frame::tweenPercent(float percent) const {
    // Only the input is clamped; the eased result may still overshoot 0..1.
    percent = std::min(1.0f, std::max(0.0f, percent));
    return ease(_tweenType, _easingParams, percent);
}

Node* Frame::getNode() const {
    return _timeline ? _timeline->getNode() : nullptr;
}

ActionTimeline* Frame::getActionTimeline() const {
    return _timeline ? _timeline->getActionTimeline() : nullptr;
}

void Frame::cloneProperty(const Frame& source) {
    _frameIndex = source._frameIndex;
    _tween = source._tween;
    _tweenType = source._tweenType;
    _easingParams = source._easingParams;
}

uint8_t Frame::lerpChannel(uint8_t from, float delta, float eased) {
    // From 100 with delta 155 and eased 1.1 the sum rounds to 271 and is clamped to 255 before the
    // narrowing cast.
    const float value = std::round(float(from) + delta * eased);
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)));
}

}  // namespace timeline
}  // namespace engine
