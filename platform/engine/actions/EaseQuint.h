#pragma once
// Quintic easing: EaseQuintIn, EaseQuintOut and EaseQuintInOut (curves engine::tween::quintEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"

namespace engine {

ENGINE_DECLARE_EASE(EaseQuintIn)
ENGINE_DECLARE_EASE(EaseQuintOut)
ENGINE_DECLARE_EASE(EaseQuintInOut)

}  // namespace engine
