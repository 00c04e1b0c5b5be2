#pragma once
// Key frame: The node's opacity (0..255). Interpolated values round to whole values.
// Sets the value on entry and, with tween on, moves towards the next key frame of the same kind.

#include <cstdint>

#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class AlphaFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(AlphaFrame)
    AlphaFrame() = default;
    bool init() { return true; }

    void setAlpha(uint8_t alpha) { _alpha = alpha; }
    uint8_t getAlpha() const { return _alpha; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  protected:
    void onApply(float eased) override;

  private:
    uint8_t _alpha = 255;
    float _delta = 0;
};

}  // namespace timeline
}  // namespace engine
