/*
 * Provides a width and height pair with component-wise arithmetic, exact comparison and explicit
 * conversion to and from Vec2.
 */
#pragma once

#include "engine/math/Vec2.h"

namespace engine {

// Width and height in points (or pixels where a function says so).
struct Size {
    // Negative values are allowed here; Rect gives them a meaning and flips them in its
    // normalized().
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit, like the conversion back below, so a position can't silently be passed where a
    // size is expected.
    explicit constexpr Size(const Vec2& v) : width(v.x), height(v.y) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    // Exact float comparison, so sizes reached by different arithmetic may differ by rounding.
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr explicit operator Vec2() const { return {width, height}; }
    // Both sides must be 0: a 0 x 5 size is not zero, although its area is.
    constexpr bool isZero() const { return width == 0 && height == 0; }

    static constexpr Size zero() { return {0, 0}; }
};

}  // namespace engine
