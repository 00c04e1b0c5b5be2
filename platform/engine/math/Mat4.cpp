/*
 * Implements the 4x4 matrix used for 2D content with optional depth. Element (row, col) lives at
 * m[col * 4 + row], and the factories start from the default identity and overwrite just the
 * entries they need. The 2D path goes through AffineTransform: fromAffine embeds one, toAffine
 * extracts it again, and transformRect relies on that extraction. Points are treated as having w =
 * 1, and the bottom row is not read when they are transformed.
 */
#include "engine/math/Mat4.h"

#include <cmath>
#include <cstring>

namespace engine {

// The x axis (a, b) goes to column 0, the y axis (c, d) to column 1 and the translation to column
// 3. The z column and m[15] keep their identity values, so depth passes through unchanged.
Mat4 Mat4::fromAffine(const AffineTransform& t) {
    Mat4 r;
    r.m[0] = t.a;
    r.m[1] = t.b;
    r.m[4] = t.c;
    r.m[5] = t.d;
    r.m[12] = t.tx;
    r.m[13] = t.ty;
    return r;
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::scaling(float sx, float sy, float sz) {
    Mat4 r;
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    return r;
}

// Maps the given box to -1..1 on each axis. With l = 0 and rt = 800, m[0] is 0.0025 and m[12] is
// -1, so x = 0 lands on -1 and x = 800 on 1. The z scale is negative because the view looks down
// -z: z = -n maps to -1 and z = -f to 1. Each pair of bounds must differ, since their difference
// is a divisor.
Mat4 Mat4::orthographic(float l, float rt, float b, float t, float n, float f) {
    Mat4 r;
    r.m[0] = 2 / (rt - l);
    r.m[5] = 2 / (t - b);
    r.m[10] = -2 / (f - n);
    r.m[12] = -(rt + l) / (rt - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

// Column col of the result is this matrix applied to column col of `o`. So translation(10, 0) *
// scaling(2, 2) doubles first and then shifts, taking x = 1 to 12. The result is built in a
// separate matrix, because both operands are still being read during the loop.
Mat4 Mat4::operator*(const Mat4& o) const {
    // Column by column, the four rows side by side: the compiler runs each column in one vector.
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        const float* b = o.m + col * 4;
        for (int row = 0; row < 4; ++row)
            r.m[col * 4 + row] = m[row] * b[0] + m[4 + row] * b[1] + m[8 + row] * b[2] + m[12 + row] * b[3];
    }
    return r;
}

// Compares bits, not numeric values: 0.0 and -0.0 count as different, and a NaN equals another
// with the same bits. There is no tolerance for rounding.
bool Mat4::operator==(const Mat4& o) const {
    return std::memcmp(m, o.m, sizeof(m)) == 0;
}

Vec2 Mat4::transformPoint(const Vec2& p) const {
    return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

// No perspective divide takes place, so a projection with a non-trivial bottom row needs w worked
// out separately.
Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Dropping z loses nothing here, as the rectangle lies at z = 0 and its bounds are taken in x and
// y.
Rect Mat4::transformRect(const Rect& r) const {
    return toAffine().applyToRect(r);
}

AffineTransform Mat4::toAffine() const {
    return {m[0], m[1], m[4], m[5], m[12], m[13]};
}

// Inherits the bitwise comparison, so a matrix that is identity except for a -0.0 entry reports
// false.
bool Mat4::isIdentity() const {
    return *this == Mat4();
}

// Uses the adjugate: each inv entry is a signed 3x3 determinant of the source, already transposed
// into place, and dividing by the full determinant gives the inverse. The signs and indices form
// one pattern, so an entry can't be altered on its own.
Mat4 Mat4::inverted() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Column 0 of the matrix times row 0 of the adjugate gives the determinant, reusing cofactors
    // computed above.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The cut-off is absolute, so very small scales fall under it too: 0.00001 on three axes gives
    // a determinant of 1e-15 and returns identity.
    if (std::fabs(det) < 1e-12f) return identity();
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

}  // namespace engine
