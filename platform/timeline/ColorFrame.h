#pragma once
// Key frame: The node's colour (RGB; its opacity is left alone). Channels interpolate and round to whole
// values. Sets the value on entry and, with tween on, moves towards the next key frame of the same kind.

#include "engine/math/Color.h"
#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class ColorFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(ColorFrame)
    ColorFrame() = default;
    bool init() { return true; }

    void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  protected:
    void onApply(float eased) override;

  private:
    Color3B _color = Color3B(255, 255, 255);
    float _deltaR = 0, _deltaG = 0, _deltaB = 0;
};

}  // namespace timeline
}  // namespace engine
