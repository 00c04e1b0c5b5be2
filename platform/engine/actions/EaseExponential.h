#pragma once
// Exponential easing: EaseExponentialIn, EaseExponentialOut and EaseExponentialInOut (curves
// engine::tween::expoEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"

namespace engine {

ENGINE_DECLARE_EASE(EaseExponentialIn)
ENGINE_DECLARE_EASE(EaseExponentialOut)
ENGINE_DECLARE_EASE(EaseExponentialInOut)

}  // namespace engine
