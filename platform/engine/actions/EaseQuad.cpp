/*
 * Ties each quadratic easing to its curve and its reverse: In and Out swap, InOut keeps itself.
 */
#include "engine/actions/EaseQuad.h"

#include "engine/actions/Tween.h"

namespace engine {

ENGINE_DEFINE_EASE(EaseQuadIn, EaseQuadOut, tween::quadEaseIn)
ENGINE_DEFINE_EASE(EaseQuadOut, EaseQuadIn, tween::quadEaseOut)
ENGINE_DEFINE_EASE(EaseQuadInOut, EaseQuadInOut, tween::quadEaseInOut)

}  // namespace engine
