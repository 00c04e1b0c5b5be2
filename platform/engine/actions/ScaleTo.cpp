/*
 * Interpolates both scales from their values at start, using deltas that startWithTarget computes.
 * ScaleBy shares the fields and update but fills in the deltas its own way.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) {
    return createAndInit<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAndInit<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    initWithDuration(duration);
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _endScaleX, _endScaleY);
}

ScaleTo* ScaleTo::reverse() const {
    ENGINE_LOG("ScaleTo::reverse: an absolute scale has no reverse");
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    // From 0.5 to 2 the delta is 1.5, so t = 0.5 sets 1.25.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    // Works from the stored start rather than the current scale, so a scale set by other code
    // during the run is replaced at the next update.
    _target->setScale(_startScaleX + _deltaX * t, _startScaleY + _deltaY * t);
}

}  // namespace engine
