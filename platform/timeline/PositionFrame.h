#pragma once
// Key frame: The node's position (points).
// Sets the value on entry and, with tween on, moves towards the next key frame of the same kind.

#include "engine/math/Vec2.h"
#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class PositionFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(PositionFrame)
    PositionFrame() = default;
    bool init() { return true; }

    void setPosition(const Vec2& position) { _position = position; }
    const Vec2& getPosition() const { return _position; }
    void setX(float x) { _position.x = x; }
    void setY(float y) { _position.y = y; }
    float getX() const { return _position.x; }
    float getY() const { return _position.y; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  protected:
    void onApply(float eased) override;

  private:
    Vec2 _position;
    Vec2 _delta;
};

}  // namespace timeline
}  // namespace engine
