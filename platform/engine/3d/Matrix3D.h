#pragma once
// Builders and helpers for 3D transforms on the engine's column-major Mat4 (which covers the
// 2D cases). Angles are in degrees; rotations are counter-clockwise about their axis when looked
// at from its positive end (right-handed).

#include "engine/math/Mat4.h"

namespace engine {

class Matrix3D {
  public:
    // GL-style perspective projection; fovY in degrees, near and far > 0.
    static Mat4 perspective(float fovY, float aspect, float nearPlane, float farPlane);
    static Mat4 rotationX(float degrees);
    static Mat4 rotationY(float degrees);
    static Mat4 rotationZ(float degrees);
    // The rotation of a unit quaternion (x, y, z, w).
    static Mat4 fromQuaternion(float x, float y, float z, float w);
    // The rotation that turns an eye looking down -z with +y up towards `direction`, with `up`
    // kept as close to its up axis as the direction allows. Identity for a zero direction.
    static Mat4 lookRotation(const Vec3& direction, const Vec3& up);
    // The direction `v` turned by the matrix (translation ignored).
    static Vec3 transformVector(const Mat4& m, const Vec3& v);
    // m * (v, 1) followed by the divide by w; false (out untouched) when w is 0.
    static bool transformProjected(const Mat4& m, const Vec3& v, Vec3* out);
};

}  // namespace engine
