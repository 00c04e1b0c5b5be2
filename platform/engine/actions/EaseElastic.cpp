/*
 * Generates the three elastic easings from one macro, so that they differ only in name, reverse
 * class and curve. The period is handed on to every clone and reverse.
 */
#include "engine/actions/EaseElastic.h"

namespace engine {

bool EaseElastic::init(ActionInterval* action, float period) {
    _period = period;
    // The period is already stored here, but the base init alone decides whether creation
    // succeeds.
    return ActionEase::init(action);
}

// Mirror is the class that reverse() creates, and #Name passes the class name as a string to the
// inner-action helpers. A null inner clone or reverse gives null.
#define ENGINE_DEFINE_ELASTIC(Name, Mirror, curve)             \
    Name* Name::create(ActionInterval* action, float period) { \
        return createAndInit<Name>(action, period);            \
    }                                                          \
    Name* Name::clone() const {                                \
        ActionInterval* c = cloneInner(#Name);                 \
        return c ? create(c, _period) : nullptr;               \
    }                                                          \
    ActionEase* Name::reverse() const {                        \
        ActionInterval* r = reverseInner(#Name);               \
        return r ? Mirror::create(r, _period) : nullptr;       \
    }                                                          \
    float Name::ease(float t) const {                          \
        return curve(t, _period);                              \
    }

// In and Out name each other as Mirror; InOut names itself.
ENGINE_DEFINE_ELASTIC(EaseElasticIn, EaseElasticOut, tween::elasticEaseIn)
ENGINE_DEFINE_ELASTIC(EaseElasticOut, EaseElasticIn, tween::elasticEaseOut)
ENGINE_DEFINE_ELASTIC(EaseElasticInOut, EaseElasticInOut, tween::elasticEaseInOut)

#undef ENGINE_DEFINE_ELASTIC

}  // namespace engine
