#pragma once
// Waits for a duration. Game code subclasses it: the duration may be changed (setDuration) in an
// override of startWithTarget before calling the base. clone() and reverse() give a plain
// DelayTime of the current duration.

#include "engine/actions/Action.h"

namespace engine {

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;
};

}  // namespace engine
