#pragma once
// Hides the target. The reverse is Show.

#include "engine/actions/Action.h"

namespace engine {

class Hide : public ActionInstant {
  public:
    static Hide* create();
    bool init() { return true; }

    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;
};

}  // namespace engine
