/*
 * Builds rotation and perspective matrices by writing entries of a column-major Mat4, and applies
 * matrices to directions and points. Each builder starts from a default Mat4, the identity, and
 * overwrites just the entries its formula needs, so the rest stay 0 or 1. No state is kept, so
 * calls may come in any order.
 */
#include "engine/3d/Matrix3D.h"

#include <cmath>

#include "engine/3d/Vec3Math.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

Mat4 Matrix3D::perspective(float fovY, float aspect, float n, float f) {
    Mat4 r;
    const float t = 1.0f / std::tan(fovY * kDegToRad * 0.5f);
    r.m[0] = t / aspect;
    r.m[5] = t;
    // After the divide by w = -z, eye z = -n lands on -1 and z = -f on 1. With n = 1 and f = 3,
    // m[10] is -2 and m[14] is -3, so z = -3 gives (6 - 3) / 3 = 1.
    r.m[10] = (f + n) / (n - f);
    r.m[11] = -1;
    r.m[14] = 2 * f * n / (n - f);
    r.m[15] = 0;
    return r;
}

Mat4 Matrix3D::rotationX(float degrees) {
    const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    Mat4 r;
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

Mat4 Matrix3D::rotationY(float degrees) {
    const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    Mat4 r;
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

Mat4 Matrix3D::rotationZ(float degrees) {
    const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    Mat4 r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Mat4 Matrix3D::fromQuaternion(float x, float y, float z, float w) {
    Mat4 r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y + z * w);
    r.m[2] = 2 * (x * z - y * w);
    r.m[4] = 2 * (x * y - z * w);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z + x * w);
    r.m[8] = 2 * (x * z + y * w);
    r.m[9] = 2 * (y * z - x * w);
    r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}

Mat4 Matrix3D::lookRotation(const Vec3& direction, const Vec3& up) {
    const Vec3 back = normalized(direction * -1.0f);  // the eye's +z
    if (length(back) == 0) return Mat4();
    Vec3 side = normalized(cross(up, back));
    // An up parallel to the view gives no side vector; the z axis then takes its place, or x when
    // the view runs along z too.
    if (length(side) == 0) side = normalized(cross(Vec3{0, 0, 1}, back));
    if (length(side) == 0) side = Vec3{1, 0, 0};
    const Vec3 trueUp = cross(back, side);
    Mat4 r;
    r.m[0] = side.x;
    r.m[1] = side.y;
    r.m[2] = side.z;
    r.m[4] = trueUp.x;
    r.m[5] = trueUp.y;
    r.m[6] = trueUp.z;
    r.m[8] = back.x;
    r.m[9] = back.y;
    r.m[10] = back.z;
    return r;
}

Vec3 Matrix3D::transformVector(const Mat4& m, const Vec3& v) {
    return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
            m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

bool Matrix3D::transformProjected(const Mat4& m, const Vec3& v, Vec3* out) {
    const float w = m.m[3] * v.x + m.m[7] * v.y + m.m[11] * v.z + m.m[15];
    // A NaN or infinite w fails here like a zero one, before out is written.
    if (w == 0 || !std::isfinite(w)) return false;
    const Vec3 p = m.transformPoint(v);
    *out = p * (1 / w);
    return true;
}

}  // namespace engine
