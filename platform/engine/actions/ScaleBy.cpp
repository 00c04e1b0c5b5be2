/*
 * Converts factors into scale deltas at start, then relies on ScaleTo's init and update.
 */
#include "engine/actions/ScaleBy.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

// ScaleTo's end scales hold the factors here.
ScaleBy* ScaleBy::create(float duration, float factor) {
    return createAndInit<ScaleBy>(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAndInit<ScaleBy>(duration, factorX, factorY);
}

ScaleBy* ScaleBy::clone() const {
    return create(_duration, _endScaleX, _endScaleY);
}

ScaleBy* ScaleBy::reverse() const {
    // Both factors are inverted below, so a zero in either would divide by zero.
    if (_endScaleX == 0 || _endScaleY == 0) {
        ENGINE_LOG("ScaleBy::reverse: a zero factor has no reverse");
        return nullptr;
    }
    return create(_duration, 1 / _endScaleX, 1 / _endScaleY);
}

void ScaleBy::startWithTarget(Node* target) {
    // Skips ScaleTo::startWithTarget, which would take the factors for absolute scales.
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    // A start scale of 2 with factor 3 gives a delta of 4, ending at 6.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
}

}  // namespace engine
