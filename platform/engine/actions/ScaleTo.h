#pragma once
// Scales the target to absolute X and Y scales over a duration. Not reversible (null, logged).

#include "engine/actions/Action.h"

namespace engine {

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float _endScaleX = 1, _endScaleY = 1;
    float _startScaleX = 1, _startScaleY = 1;
    float _deltaX = 0, _deltaY = 0;
};

}  // namespace engine
