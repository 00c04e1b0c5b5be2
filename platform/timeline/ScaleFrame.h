#pragma once
// Key frame: The node's X and Y scale.
// Sets the value on entry and, with tween on, moves towards the next key frame of the same kind.

#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class ScaleFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(ScaleFrame)
    ScaleFrame() = default;
    bool init() { return true; }

    void setScaleX(float scale) { _scaleX = scale; }
    void setScaleY(float scale) { _scaleY = scale; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  protected:
    void onApply(float eased) override;

  private:
    float _scaleX = 1, _scaleY = 1;
    float _deltaX = 0, _deltaY = 0;
};

}  // namespace timeline
}  // namespace engine
