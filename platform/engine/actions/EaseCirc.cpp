/*
 * Ties each circular easing to its curve and its reverse: In and Out swap, InOut keeps itself.
 */
#include "engine/actions/EaseCirc.h"

#include "engine/actions/Tween.h"

namespace engine {

ENGINE_DEFINE_EASE(EaseCircIn, EaseCircOut, tween::circEaseIn)
ENGINE_DEFINE_EASE(EaseCircOut, EaseCircIn, tween::circEaseOut)
ENGINE_DEFINE_EASE(EaseCircInOut, EaseCircInOut, tween::circEaseInOut)

}  // namespace engine
