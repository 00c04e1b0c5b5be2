/*
 * Inverts the target's visibility on each update, so unlike Show the number of updates matters:
 * two in a row cancel out.
 */
#include "engine/actions/ToggleVisibility.h"

#include "engine/core/Node.h"

namespace engine {

ToggleVisibility* ToggleVisibility::create() {
    return createAndInit<ToggleVisibility>();
}

ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}

ToggleVisibility* ToggleVisibility::reverse() const {
    return create();
}

void ToggleVisibility::update(float) {
    if (_target) _target->setVisible(!_target->isVisible());
}

}  // namespace engine
