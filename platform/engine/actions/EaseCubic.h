#pragma once
// Cubic easing: EaseCubicIn, EaseCubicOut and EaseCubicInOut (curves engine::tween::cubicEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"

namespace engine {

ENGINE_DECLARE_EASE(EaseCubicIn)
ENGINE_DECLARE_EASE(EaseCubicOut)
ENGINE_DECLARE_EASE(EaseCubicInOut)

}  // namespace engine
