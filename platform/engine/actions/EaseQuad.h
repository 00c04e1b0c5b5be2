#pragma once
// Quadratic easing: EaseQuadIn, EaseQuadOut and EaseQuadInOut (curves engine::tween::quadEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"

namespace engine {

ENGINE_DECLARE_EASE(EaseQuadIn)
ENGINE_DECLARE_EASE(EaseQuadOut)
ENGINE_DECLARE_EASE(EaseQuadInOut)

}  // namespace engine
