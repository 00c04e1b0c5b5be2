/*
 * Detaches the target from its parent in one update, passing on the stored cleanup flag.
 */
#include "engine/actions/RemoveSelf.h"

#include "engine/core/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createAndInit<RemoveSelf>(cleanup);
}

bool RemoveSelf::init(bool cleanup) {
    _cleanup = cleanup;
    return true;
}

RemoveSelf* RemoveSelf::clone() const {
    return create(_cleanup);
}

RemoveSelf* RemoveSelf::reverse() const {
    return create(_cleanup);
}

void RemoveSelf::update(float) {
    // Nothing touches the target or this action's members after the call, which may stop this
    // action.
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

}  // namespace engine
