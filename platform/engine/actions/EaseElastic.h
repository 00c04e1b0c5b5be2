/*
 * Keeps the period in a common base class and declares the three easings on top of it with a macro
 * that is undefined again at the end.
 */
#pragma once
// Elastic easing with a period (in units of progress, 0.3 by default): EaseElasticIn,
// EaseElasticOut and EaseElasticInOut (curves engine::tween::elasticEaseIn/Out/InOut).

#include "engine/actions/ActionEase.h"
#include "engine/actions/Tween.h"

namespace engine {

// Holds what the elastic easings share; the curve itself comes from each subclass's ease().
class EaseElastic : public ActionEase {
  public:
    bool init(ActionInterval* action, float period);
    float getPeriod() const { return _period; }
    // Takes effect at the next ease() call even while the action runs, since the period is read on
    // every call.
    void setPeriod(float period) { _period = period; }

  protected:
    float _period = tween::kDefaultElasticPeriod;
};

// Declares only the members that depend on the concrete class. The names and signatures have to
// match the definitions generated by ENGINE_DEFINE_ELASTIC in the source file.
#define ENGINE_DECLARE_ELASTIC(Name)                                                              \
    class Name : public EaseElastic {                                                             \
      public:                                                                                     \
        static Name* create(ActionInterval* action, float period = tween::kDefaultElasticPeriod); \
        Name* clone() const override;                                                             \
        ActionEase* reverse() const override;                                                     \
                                                                                                  \
      protected:                                                                                  \
        float ease(float t) const override;                                                       \
    };

ENGINE_DECLARE_ELASTIC(EaseElasticIn)
ENGINE_DECLARE_ELASTIC(EaseElasticOut)
ENGINE_DECLARE_ELASTIC(EaseElasticInOut)

#undef ENGINE_DECLARE_ELASTIC

}  // namespace engine
