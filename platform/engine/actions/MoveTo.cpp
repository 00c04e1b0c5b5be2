/*
 * Reuses MoveBy's update for an absolute destination by measuring the delta once the target is
 * known.
 */
#include "engine/actions/MoveTo.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAndInit<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _endPosition);
}

MoveTo* MoveTo::reverse() const {
    ENGINE_LOG("MoveTo::reverse: an absolute move has no reverse");
    return nullptr;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Measured afresh on each start, so a rerun from another place gets its own delta: from (30,
    // 0) to (100, 0) it is (70, 0).
    _delta = _endPosition - target->getPosition();
}

}  // namespace engine
