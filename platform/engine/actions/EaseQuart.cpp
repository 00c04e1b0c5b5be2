/*
 * Ties each quartic easing to its curve and its reverse; In and Out swap, while InOut keeps
 * itself.
 */
#include "engine/actions/EaseQuart.h"

#include "engine/actions/Tween.h"

namespace engine {

ENGINE_DEFINE_EASE(EaseQuartIn, EaseQuartOut, tween::quartEaseIn)
ENGINE_DEFINE_EASE(EaseQuartOut, EaseQuartIn, tween::quartEaseOut)
ENGINE_DEFINE_EASE(EaseQuartInOut, EaseQuartInOut, tween::quartEaseInOut)

}  // namespace engine
