/*
 * Gives the inherited jump a fixed landing point: the delta is filled in at start and the hopping
 * itself is left to JumpBy.
 */
#include "engine/actions/JumpTo.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, unsigned int jumps) {
    return createAndInit<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, unsigned int jumps) {
    // A zero delta stands in until startWithTarget can measure the real one.
    JumpBy::init(duration, Vec2(), height, jumps);
    _endPosition = position;
    return true;
}

JumpTo* JumpTo::clone() const {
    return create(_duration, _endPosition, _height, _jumps);
}

JumpTo* JumpTo::reverse() const {
    ENGINE_LOG("JumpTo::reverse: an absolute jump has no reverse");
    return nullptr;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Starting at (10, 0) with an end of (50, 20) gives (40, 20).
    _delta = _endPosition - target->getPosition();
}

}  // namespace engine
