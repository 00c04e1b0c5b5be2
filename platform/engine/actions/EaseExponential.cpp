/*
 * Ties each exponential easing to its curve and its reverse: In and Out swap, while InOut keeps
 * itself.
 */
#include "engine/actions/EaseExponential.h"

#include "engine/actions/Tween.h"

namespace engine {

ENGINE_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut, tween::expoEaseIn)
ENGINE_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn, tween::expoEaseOut)
ENGINE_DEFINE_EASE(EaseExponentialInOut, EaseExponentialInOut, tween::expoEaseInOut)

}  // namespace engine
