/*
 * Applies a stored Y flip flag to the target in one update; it sets the flag and does not toggle
 * it.
 */
#include "engine/actions/FlipY.h"

#include "engine/actions/Flippable.h"
#include "engine/core/Node.h"

namespace engine {

FlipY* FlipY::create(bool flipped) {
    return createAndInit<FlipY>(flipped);
}

bool FlipY::init(bool flipped) {
    _flipped = flipped;
    return true;
}

FlipY* FlipY::clone() const {
    return create(_flipped);
}

FlipY* FlipY::reverse() const {
    return create(!_flipped);
}

void FlipY::update(float) {
    // The cast gives null for a null target too, so no separate check is needed.
    if (auto* flippable = dynamic_cast<Flippable*>(_target)) flippable->setFlippedY(_flipped);
}

}  // namespace engine
