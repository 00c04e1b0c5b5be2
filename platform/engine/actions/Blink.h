#pragma once
// Blinks the target `times` times over a duration: each blink is hidden for the first half of its
// share of the time and visible for the second. stop() restores the visibility the target had at
// the start. The reverse is the same blink.

#include "engine/actions/Action.h"

namespace engine {

class Blink : public ActionInterval {
  public:
    static Blink* create(float duration, unsigned int times);
    bool init(float duration, unsigned int times);

    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

  protected:
    unsigned int _times = 1;
    bool _originalVisible = true;
};

}  // namespace engine
