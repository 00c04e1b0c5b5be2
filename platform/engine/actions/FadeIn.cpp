/*
 * Fixes FadeTo's goal at 255 and, unlike FadeTo, has a reverse, which keeps the duration.
 */
#include "engine/actions/FadeIn.h"

#include "engine/actions/FadeOut.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    return createAndInit<FadeIn>(duration, uint8_t(255));
}

FadeIn* FadeIn::clone() const {
    return create(_duration);
}

FadeTo* FadeIn::reverse() const {
    return FadeOut::create(_duration);
}

}  // namespace engine
