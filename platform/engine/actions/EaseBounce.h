#pragma once
// Bounce easing: EaseBounceIn, EaseBounceOut and EaseBounceInOut (curves
// engine::tween::bounceEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"

namespace engine {

ENGINE_DECLARE_EASE(EaseBounceIn)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseBounceInOut)

}  // namespace engine
