/*
 * Sets a stored position on the target in a single update, ignoring the progress value.
 */
#include "engine/actions/Place.h"

#include "engine/core/Node.h"

namespace engine {

Place* Place::create(const Vec2& position) {
    return createAndInit<Place>(position);
}

bool Place::init(const Vec2& position) {
    _position = position;
    return true;
}

Place* Place::clone() const {
    return create(_position);
}

Place* Place::reverse() const {
    // The earlier position is not recorded, so there is none to restore.
    return create(_position);
}

void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

}  // namespace engine
