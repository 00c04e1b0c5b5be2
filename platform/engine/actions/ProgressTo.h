#pragma once
// Runs a progress timer's percentage from where it stands at the start to `percentage` over the
// duration. A target that is not a ProgressTimer is left alone. The reverse is not defined (null).

#include "engine/actions/Action.h"

namespace engine {

class ProgressTo : public ActionInterval {
  public:
    static ProgressTo* create(float duration, float percentage);
    bool init(float duration, float percentage);

    ProgressTo* clone() const override;
    ProgressTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float _from = 0;
    float _to = 0;
};

}  // namespace engine
