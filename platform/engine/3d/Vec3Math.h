#pragma once
// Arithmetic on the engine's 3D vector (engine/math/Mat4.h): the few operations the 3D pieces
// share. Units are whatever the vectors hold (points in the scene).

#include <cmath>

#include "engine/math/Mat4.h"

namespace engine {

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(const Vec3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(const Vec3& v) {
    return std::sqrt(dot(v, v));
}
// The unit vector along v; the zero vector stays zero.
inline Vec3 normalized(const Vec3& v) {
    const float l = length(v);
    return l > 0 ? v * (1 / l) : Vec3{};
}

}  // namespace engine
