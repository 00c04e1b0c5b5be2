#pragma once
// Key frame: The node's rotation skews X and Y (degrees, clockwise); equal skews are a rotation.
// Sets the value on entry and, with tween on, moves towards the next key frame of the same kind.

#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class RotationSkewFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(RotationSkewFrame)
    RotationSkewFrame() = default;
    bool init() { return true; }

    void setSkewX(float degrees) { _skewX = degrees; }
    void setSkewY(float degrees) { _skewY = degrees; }
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  protected:
    void onApply(float eased) override;

  private:
    float _skewX = 0, _skewY = 0;
    float _deltaX = 0, _deltaY = 0;
};

}  // namespace timeline
}  // namespace engine
