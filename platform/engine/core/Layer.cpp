/*
 * Runs the base setup first and, only if that succeeds, applies the layer's geometry defaults.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"

namespace engine {

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace engine
