/*
 * Supplies the 2D vector that the rectangle, size and transform code builds on. Operators work per
 * component and return new values, apart from the compound assignments, which change the vector in
 * place. The geometric helpers build on each other: distance uses length, and angleTo combines
 * cross and dot.
 */
#pragma once
// 2D point / vector in points. Y grows upwards (GL convention).

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison; use fuzzyEquals for computed values that may carry rounding.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, which suits comparing distances; the limit must then be squared as
    // well.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Positive when `o` lies counter-clockwise from this vector: (1, 0) cross (0, 1) is 1. That
    // sign gives angleTo its direction, so swapping the operands negates the angle.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    Vec2 normalized() const {
        float l = length();
        // A zero vector has no direction and comes back as zero, which avoids dividing by 0.
        return l > 0 ? Vec2(x / l, y / l) : Vec2();
    }
    // Angle of the vector in radians, counter-clockwise from +x.
    float angle() const { return std::atan2(y, x); }
    // Signed angle from this vector to `o`, radians.
    float angleTo(const Vec2& o) const { return std::atan2(cross(o), dot(o)); }
    // Counter-clockwise for positive angles: (1, 0) turned by pi / 2 becomes (0, 1), up to
    // rounding.
    Vec2 rotated(float radians) const {
        float c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    // `t` is not clamped: from (0, 0) to (10, 0), 0.5 gives x = 5 and 1.5 overshoots to 15.
    constexpr Vec2 lerp(const Vec2& to, float t) const { return *this + (to - *this) * t; }
    // Tests each axis separately, with the limit included. An offset of (1, 1) passes with eps = 1
    // although the distance is about 1.41.
    bool fuzzyEquals(const Vec2& o, float eps) const {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }

    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 anchorMiddle() { return {0.5f, 0.5f}; }
};

// Lets the scalar stand on the left, which a member operator can't do.
inline constexpr Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}

using Point = Vec2;

}  // namespace engine
