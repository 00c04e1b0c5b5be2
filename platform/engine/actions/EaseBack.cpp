/*
 * Ties each back easing to its curve and its reverse: In and Out swap, InOut keeps itself.
 */
#include "engine/actions/EaseBack.h"

#include "engine/actions/Tween.h"

namespace engine {

ENGINE_DEFINE_EASE(EaseBackIn, EaseBackOut, tween::backEaseIn)
ENGINE_DEFINE_EASE(EaseBackOut, EaseBackIn, tween::backEaseOut)
ENGINE_DEFINE_EASE(EaseBackInOut, EaseBackInOut, tween::backEaseInOut)

}  // namespace engine
