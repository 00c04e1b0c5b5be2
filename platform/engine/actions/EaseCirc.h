#pragma once
// Circular easing: EaseCircIn, EaseCircOut and EaseCircInOut (curves engine::tween::circEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"

namespace engine {

ENGINE_DECLARE_EASE(EaseCircIn)
ENGINE_DECLARE_EASE(EaseCircOut)
ENGINE_DECLARE_EASE(EaseCircInOut)

}  // namespace engine
