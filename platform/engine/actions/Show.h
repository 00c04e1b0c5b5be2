#pragma once
// Makes the target visible. The reverse is Hide.

#include "engine/actions/Action.h"

namespace engine {

class Show : public ActionInstant {
  public:
    static Show* create();
    bool init() { return true; }

    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;
};

}  // namespace engine
