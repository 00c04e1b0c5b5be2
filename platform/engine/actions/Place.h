#pragma once
// Puts the target at a position at once. The reverse is a copy.

#include "engine/actions/Action.h"
#include "engine/math/Vec2.h"

namespace engine {

class Place : public ActionInstant {
  public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);

    Place* clone() const override;
    Place* reverse() const override;
    void update(float time) override;

  protected:
    Vec2 _position;
};

}  // namespace engine
