#include "skeleton/Bone.h"

#include <cmath>

namespace skel {

namespace {
constexpr float kDegRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

void Bone::setToSetupPose() {
    x = data.x;
    y = data.y;
    rotation = data.rotation;
    scaleX = data.scaleX;
    scaleY = data.scaleY;
    shearX = data.shearX;
    shearY = data.shearY;
}

void Bone::updateWorldTransform(float originX, float originY) {
    float rx = (rotation + shearX) * kDegRad;
    float ry = (rotation + 90 + shearY) * kDegRad;
    float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
    float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;
    if (!parent) {
        a = la;
        b = lb;
        c = lc;
        d = ld;
        worldX = x + originX;
        worldY = y + originY;
        return;
    }
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    if (!data.inheritScale) {
        // Keep the parent's rotation (and shear) but not its scale: normalise its axes.
        float sx = std::sqrt(pa * pa + pc * pc), sy = std::sqrt(pb * pb + pd * pd);
        if (sx > 1e-5f) {
            pa /= sx;
            pc /= sx;
        }
        if (sy > 1e-5f) {
            pb /= sy;
            pd /= sy;
        }
    }
    if (!data.inheritRotation) {
        // Keep the parent's scale along the world axes but not its rotation.
        float sx = std::sqrt(pa * pa + pc * pc), sy = std::sqrt(pb * pb + pd * pd);
        pa = sx;
        pb = 0;
        pc = 0;
        pd = sy;
    }
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

float Bone::getWorldRotationX() const {
    return std::atan2(c, a) * kRadDeg;
}
float Bone::getWorldRotationY() const {
    return std::atan2(d, b) * kRadDeg;
}
float Bone::getWorldScaleX() const {
    return std::sqrt(a * a + c * c);
}
float Bone::getWorldScaleY() const {
    return std::sqrt(b * b + d * d);
}

void Bone::worldToLocal(float wx, float wy, float& lx, float& ly) const {
    float det = a * d - b * c;
    float invDet = det != 0 ? 1 / det : 0;
    float px = wx - worldX, py = wy - worldY;
    lx = (px * d - py * b) * invDet;
    ly = (py * a - px * c) * invDet;
}

void Bone::localToWorld(float lx, float ly, float& wx, float& wy) const {
    wx = lx * a + ly * b + worldX;
    wy = lx * c + ly * d + worldY;
}

}  // namespace skel
