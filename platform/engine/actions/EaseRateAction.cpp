/*
 * Stores the rate, then leaves the result to ActionEase::init.
 */
#include "engine/actions/EaseRateAction.h"

namespace engine {

bool EaseRateAction::init(ActionInterval* action, float rate) {
    _rate = rate;
    return ActionEase::init(action);
}

}  // namespace engine
