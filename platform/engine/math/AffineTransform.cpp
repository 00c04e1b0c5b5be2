/*
 * Builds and combines 2D affine transforms held as six floats. The factories fill in the
 * coefficients directly, concat chains two transforms, inverted undoes one, and applyToRect pushes
 * the corners of a rectangle through apply to find its new bounds. Each function returns a new
 * value and leaves its operands unchanged.
 */
#include "engine/math/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

AffineTransform AffineTransform::translation(float x, float y) {
    return {1, 0, 0, 1, x, y};
}

AffineTransform AffineTransform::scaling(float sx, float sy) {
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::rotation(float radians) {
    float s = std::sin(radians), c = std::cos(radians);
    return {c, s, -s, c, 0, 0};
}

// All four corners are needed because a rotation or shear can make any of them the extreme one. A
// quarter turn of (0, 0, 2, 1) gives, up to rounding, (-1, 0, 1, 2).
Rect AffineTransform::applyToRect(const Rect& r) const {
    Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                 apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Order matters: translation(10, 0).concat(scaling(2, 2)) has tx = 20 and sends x = 1 to 22, while
// the reverse order sends it to 12. Mat4's operator* takes its operands the other way round.
AffineTransform AffineTransform::concat(const AffineTransform& t2) const {
    const AffineTransform& t1 = *this;
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse, so
    // callers get identity instead of a division by zero.
    if (det == 0) return identity();
    float inv = 1.0f / det;
    // With a = d = 2 and tx = 10, det is 4 and the result has a = 0.5 and tx = -5, so 16 maps back
    // to 3.
    return {inv * d, -inv * b, -inv * c, inv * a, inv * (c * ty - d * tx), inv * (b * tx - a * ty)};
}

}  // namespace engine
