#pragma once
// 4x4 matrix, column-major as GL expects (m[12], m[13], m[14] hold the translation).

#include "engine/math/AffineTransform.h"

namespace engine {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 fromAffine(const AffineTransform& t);
    static Mat4 translation(float x, float y, float z = 0);
    static Mat4 scaling(float sx, float sy, float sz = 1);
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

    // Matrix product this * o (o is applied first to a point).
    Mat4 operator*(const Mat4& o) const;
    bool operator==(const Mat4& o) const;

    Vec2 transformPoint(const Vec2& p) const;
    Vec3 transformPoint(const Vec3& p) const;
    // Axis-aligned bounds of the transformed rectangle (z = 0).
    Rect transformRect(const Rect& r) const;
    // The 2D part of the matrix (drops z).
    AffineTransform toAffine() const;
    // General inverse; returns identity when the matrix is singular.
    Mat4 inverted() const;
    bool isIdentity() const;
};

}  // namespace engine
