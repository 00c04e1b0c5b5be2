/*
 * Applies a stored X flip flag to the target in one update; it sets the flag and does not toggle
 * it.
 */
#include "engine/actions/FlipX.h"

#include "engine/actions/Flippable.h"
#include "engine/core/Node.h"

namespace engine {

FlipX* FlipX::create(bool flipped) {
    return createAndInit<FlipX>(flipped);
}

bool FlipX::init(bool flipped) {
    _flipped = flipped;
    return true;
}

FlipX* FlipX::clone() const {
    return create(_flipped);
}

FlipX* FlipX::reverse() const {
    return create(!_flipped);
}

void FlipX::update(float) {
    // The cast gives null for a null target too, so no separate check is needed.
    if (auto* flippable = dynamic_cast<Flippable*>(_target)) flippable->setFlippedX(_flipped);
}

}  // namespace engine
