#pragma once
// Back (overshooting) easing: EaseBackIn, EaseBackOut and EaseBackInOut (curves
// engine::tween::backEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"

namespace engine {

ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)

}  // namespace engine
