/*
 * Creates keyboard listeners with no callbacks; set one before registering.
 */
#include "engine/input/EventListenerKeyboard.h"

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createAndInit<EventListenerKeyboard>();
}

}  // namespace engine
