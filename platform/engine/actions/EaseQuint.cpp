/*
 * Ties each quintic easing to its curve and its reverse; In and Out swap, while InOut keeps
 * itself.
 */
#include "engine/actions/EaseQuint.h"

#include "engine/actions/Tween.h"

namespace engine {

ENGINE_DEFINE_EASE(EaseQuintIn, EaseQuintOut, tween::quintEaseIn)
ENGINE_DEFINE_EASE(EaseQuintOut, EaseQuintIn, tween::quintEaseOut)
ENGINE_DEFINE_EASE(EaseQuintInOut, EaseQuintInOut, tween::quintEaseInOut)

}  // namespace engine
