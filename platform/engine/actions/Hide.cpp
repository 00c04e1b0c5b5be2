/*
 * Makes the target invisible in one update; the reverse shows it, whatever its visibility was
 * before the action ran.
 */
#include "engine/actions/Hide.h"

#include "engine/actions/Show.h"
#include "engine/core/Node.h"

namespace engine {

Hide* Hide::create() {
    return createAndInit<Hide>();
}

Hide* Hide::clone() const {
    return create();
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

}  // namespace engine
