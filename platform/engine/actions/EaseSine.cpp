/*
 * Ties each sine easing to its curve and its reverse: In and Out swap, InOut keeps itself.
 */
#include "engine/actions/EaseSine.h"

#include "engine/actions/Tween.h"

namespace engine {

ENGINE_DEFINE_EASE(EaseSineIn, EaseSineOut, tween::sineEaseIn)
ENGINE_DEFINE_EASE(EaseSineOut, EaseSineIn, tween::sineEaseOut)
ENGINE_DEFINE_EASE(EaseSineInOut, EaseSineInOut, tween::sineEaseInOut)

}  // namespace engine
