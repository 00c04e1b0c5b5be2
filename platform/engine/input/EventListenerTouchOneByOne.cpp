/*
 * Creates one-by-one touch listeners; registration needs onTouchBegan to be set.
 */
#include "engine/input/EventListenerTouchOneByOne.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAndInit<EventListenerTouchOneByOne>();
}

}  // namespace engine
