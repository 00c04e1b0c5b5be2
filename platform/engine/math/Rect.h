#pragma once

#include "engine/math/Size.h"

namespace engine {

// Axis-aligned rectangle: origin is the bottom-left corner (y up).
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // Edges included. Rectangles of negative size are normalised first.
    bool containsPoint(const Vec2& p) const;
    // True when the two rectangles overlap or touch.
    bool intersectsRect(const Rect& r) const;
    // Smallest rectangle holding both; an empty (zero-size) rectangle still counts as a point.
    Rect unionWithRect(const Rect& r) const;
    // Copy with non-negative width and height covering the same area.
    Rect normalized() const;

    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
    constexpr bool isZero() const { return origin == Vec2() && size.isZero(); }

    static constexpr Rect zero() { return {}; }
};

}  // namespace engine
