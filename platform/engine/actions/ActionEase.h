#pragma once
// Base of the easing wrappers: runs an inner interval action with its progress reshaped by a
// curve (engine::tween). Same duration as the inner action, which it retains.
//
// Reverses: the reverse of an eased action is the reversed inner action under the mirrored curve
// (In <-> Out, InOut stays), so that playing it back retraces the same motion.
// Game code can derive its own curve: override ease(t), clone() and reverse().

#include "engine/actions/ActionWrapper.h"

namespace engine {

class ActionEase : public ActionWrapper {
  public:
    // False (logged) for a null action.
    bool init(ActionInterval* action);

    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;
    void update(float t) override;

    // init() takes only interval actions.
    ActionInterval* getInnerAction() const { return static_cast<ActionInterval*>(_inner); }

  protected:
    // The curve: progress in, eased progress out.
    virtual float ease(float t) const = 0;
    // ActionWrapper's, typed: the copy and the reverse of an interval action are interval actions.
    ActionInterval* cloneInner(const char* who) const {
        return static_cast<ActionInterval*>(ActionWrapper::cloneInner(who));
    }
    ActionInterval* reverseInner(const char* who) const {
        return static_cast<ActionInterval*>(ActionWrapper::reverseInner(who));
    }
};

}  // namespace engine

// Declares an easing class `Name` with `static Name* create(ActionInterval*)` (null, logged, for a
// null action). Used by the curve-family headers (EaseSine.h, EaseQuad.h, ...).
#define ENGINE_DECLARE_EASE(Name)                              \
    class Name : public ::engine::ActionEase {                 \
      public:                                                  \
        static Name* create(::engine::ActionInterval* action); \
        Name* clone() const override;                          \
        ::engine::ActionEase* reverse() const override;        \
                                                               \
      protected:                                               \
        float ease(float t) const override;                    \
    };

// Defines the class declared above: `curve` is a tween function, `Mirror` the class of the reverse.
#define ENGINE_DEFINE_EASE(Name, Mirror, curve)            \
    Name* Name::create(::engine::ActionInterval* action) { \
        return ::engine::createAndInit<Name>(action);      \
    }                                                      \
    Name* Name::clone() const {                            \
        ::engine::ActionInterval* c = cloneInner(#Name);   \
        return c ? create(c) : nullptr;                    \
    }                                                      \
    ::engine::ActionEase* Name::reverse() const {          \
        ::engine::ActionInterval* r = reverseInner(#Name); \
        return r ? Mirror::create(r) : nullptr;            \
    }                                                      \
    float Name::ease(float t) const {                      \
        return curve(t);                                   \
    }
