/*
 * Fixes FadeTo's goal at 0 and, unlike FadeTo, has a reverse, which keeps the duration.
 */
#include "engine/actions/FadeOut.h"

#include "engine/actions/FadeIn.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    return createAndInit<FadeOut>(duration, uint8_t(0));
}

FadeOut* FadeOut::clone() const {
    return create(_duration);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(_duration);
}

}  // namespace engine
