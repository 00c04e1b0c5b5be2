#pragma once
// Calls a function at once. The function may stop this action or remove the target (both safe).
// The reverse is a copy.

#include <functional>

#include "engine/actions/Action.h"

namespace engine {

class CallFunc : public ActionInstant {
  public:
    // An empty function is allowed and does nothing.
    static CallFunc* create(const std::function<void()>& function);
    bool init(const std::function<void()>& function);

    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float time) override;

  protected:
    std::function<void()> _function;
};

}  // namespace engine
