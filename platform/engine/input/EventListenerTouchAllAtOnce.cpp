/*
 * Creates all-at-once touch listeners; registration needs at least one callback.
 */
#include "engine/input/EventListenerTouchAllAtOnce.h"

namespace engine {

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createAndInit<EventListenerTouchAllAtOnce>();
}

}  // namespace engine
