#pragma once
// Calls a function with the target at once. The function may stop this action or remove the
// target (both safe). The reverse is a copy.

#include <functional>

#include "engine/actions/Action.h"

namespace engine {

class CallFuncN : public ActionInstant {
  public:
    // An empty function is allowed and does nothing.
    static CallFuncN* create(const std::function<void(Node*)>& function);
    bool init(const std::function<void(Node*)>& function);

    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;
    void update(float time) override;

  protected:
    std::function<void(Node*)> _function;
};

}  // namespace engine
