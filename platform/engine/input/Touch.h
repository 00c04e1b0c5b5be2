#pragma once
// One finger on the screen. Locations are in GL points (y up, the Director's world space); the GL
// view owns the live touches and updates them as the finger moves. A plain value: listeners that
// need the touch later keep a copy.

#include "engine/math/Vec2.h"

namespace engine {

class Touch {
  public:
    Touch() = default;
    Touch(int id, const Vec2& location) { setTouchInfo(id, location); }

    int getID() const { return _id; }
    Vec2 getLocation() const { return _point; }
    Vec2 getPreviousLocation() const { return _prevPoint; }
    Vec2 getStartLocation() const { return _startPoint; }
    // Movement since the previous event.
    Vec2 getDelta() const { return _point - _prevPoint; }

    // First report of the finger: start, previous and current location all become `location`.
    void setTouchInfo(int id, const Vec2& location) {
        _id = id;
        _startPoint = _prevPoint = _point = location;
    }
    // A later report: the current location becomes the previous one.
    void moveTo(const Vec2& location) {
        _prevPoint = _point;
        _point = location;
    }

  private:
    int _id = 0;
    Vec2 _point;
    Vec2 _prevPoint;
    Vec2 _startPoint;
};

}  // namespace engine
