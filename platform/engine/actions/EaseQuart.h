#pragma once
// Quartic easing: EaseQuartIn, EaseQuartOut and EaseQuartInOut (curves engine::tween::quartEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"

namespace engine {

ENGINE_DECLARE_EASE(EaseQuartIn)
ENGINE_DECLARE_EASE(EaseQuartOut)
ENGINE_DECLARE_EASE(EaseQuartInOut)

}  // namespace engine
