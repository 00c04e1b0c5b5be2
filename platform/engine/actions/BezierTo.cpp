/*
 * Converts absolute curve points into the offsets that BezierBy::update reads. The absolute points
 * stay in _absolute, so each start can compute _config afresh from the target's position.
 */
#include "engine/actions/BezierTo.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAndInit<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    BezierBy::init(duration, config);
    _absolute = config;
    return true;
}

BezierTo* BezierTo::clone() const {
    // Copies _absolute, because _config holds offsets from the last start position once the action
    // has started.
    return create(_duration, _absolute);
}

BezierTo* BezierTo::reverse() const {
    ENGINE_LOG("BezierTo::reverse: an absolute Bezier move has no reverse");
    return nullptr;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    const Vec2& start = target->getPosition();
    // With the target at 100, an absolute point at 130 becomes the offset 30.
    _config.controlPoint1 = _absolute.controlPoint1 - start;
    _config.controlPoint2 = _absolute.controlPoint2 - start;
    _config.endPosition = _absolute.endPosition - start;
}

}  // namespace engine
