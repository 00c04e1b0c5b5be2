#pragma once
// Key frame: The node's anchor point (0..1 of its content size).
// Sets the value on entry and, with tween on, moves towards the next key frame of the same kind.

#include "engine/math/Vec2.h"
#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class AnchorPointFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(AnchorPointFrame)
    AnchorPointFrame() = default;
    bool init() { return true; }

    void setAnchorPoint(const Vec2& anchor) { _anchor = anchor; }
    const Vec2& getAnchorPoint() const { return _anchor; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  protected:
    void onApply(float eased) override;

  private:
    Vec2 _anchor;
    Vec2 _delta;
};

}  // namespace timeline
}  // namespace engine
