#pragma once
// Eases with a one-dimensional cubic Bezier through four values p0..p3 (0, 0, 1, 1 is a smooth
// S-curve start to end; values beyond 0..1 overshoot). The reverse uses the mirrored values.

#include "engine/actions/ActionEase.h"

namespace engine {

class EaseBezierAction : public ActionEase {
  public:
    // Null (logged) for a null action.
    static EaseBezierAction* create(ActionInterval* action, float p0, float p1, float p2, float p3);
    bool init(ActionInterval* action, float p0, float p1, float p2, float p3);
    void setBezierParameters(float p0, float p1, float p2, float p3);

    EaseBezierAction* clone() const override;
    ActionEase* reverse() const override;

  protected:
    float ease(float t) const override;

    float _p0 = 0, _p1 = 0, _p2 = 1, _p3 = 1;
};

}  // namespace engine
