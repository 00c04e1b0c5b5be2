/*
 * Ties each bounce easing to its curve and its reverse; In and Out swap, while InOut keeps itself.
 */
#include "engine/actions/EaseBounce.h"

#include "engine/actions/Tween.h"

namespace engine {

ENGINE_DEFINE_EASE(EaseBounceIn, EaseBounceOut, tween::bounceEaseIn)
ENGINE_DEFINE_EASE(EaseBounceOut, EaseBounceIn, tween::bounceEaseOut)
ENGINE_DEFINE_EASE(EaseBounceInOut, EaseBounceInOut, tween::bounceEaseInOut)

}  // namespace engine
