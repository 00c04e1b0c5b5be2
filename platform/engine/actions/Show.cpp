/*
 * Makes the target visible on every update whatever the progress value, so repeated updates change
 * nothing further.
 */
#include "engine/actions/Show.h"

#include "engine/actions/Hide.h"
#include "engine/core/Node.h"

namespace engine {

Show* Show::create() {
    return createAndInit<Show>();
}

Show* Show::clone() const {
    return create();
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

void Show::update(float) {
    if (_target) _target->setVisible(true);
}

}  // namespace engine
