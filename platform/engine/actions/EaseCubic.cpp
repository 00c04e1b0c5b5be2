/*
 * Ties each cubic easing to its curve and its reverse; In and Out swap, while InOut keeps itself.
 */
#include "engine/actions/EaseCubic.h"

#include "engine/actions/Tween.h"

namespace engine {

ENGINE_DEFINE_EASE(EaseCubicIn, EaseCubicOut, tween::cubicEaseIn)
ENGINE_DEFINE_EASE(EaseCubicOut, EaseCubicIn, tween::cubicEaseOut)
ENGINE_DEFINE_EASE(EaseCubicInOut, EaseCubicInOut, tween::cubicEaseInOut)

}  // namespace engine
