#pragma once
// Sine easing: EaseSineIn, EaseSineOut and EaseSineInOut (curves engine::tween::sineEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"

namespace engine {

ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)

}  // namespace engine
